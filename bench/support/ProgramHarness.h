#pragma once

// The program as main assembles it, driven by a benchmark: its home, its start, the paints it waits for, the keys it
// types.

#include "BenchSupport.h"

#include "shell/AppAssembly.h"
#include "shell/ContentView.h"
#include "shell/MervalonApp.h"

#include "account/AuthStore.h"
#include "account/SecretStore.h"
#include "platform/Settings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <memory>

namespace ProgramHarness {

using BenchSupport::print;

// No keyring in the bench's home: the local mode never reads one.
class EmptySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<Result<void, SecretStoreError>> save(QString, QString) override
    {
        co_return Result<void, SecretStoreError>();
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// Notes each paint of the watched widget or of anything inside it, and the first moment a ContentView is made.
class PaintWatch : public QObject {
public:
    QPointer<QWidget> watched;
    bool painted = false;
    std::function<void(ContentView*)> onContentView;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (widget == watched || watched->isAncestorOf(widget))
                painted = true;
        } else if (event->type() == QEvent::ChildAdded && onContentView && qobject_cast<ContentView*>(receiver)) {
            auto call = std::move(onContentView);
            onContentView = nullptr;
            call(static_cast<ContentView*>(receiver));
        }
        return false;
    }
};

inline PaintWatch* watch()
{
    static auto* shared = [] {
        auto* made = new PaintWatch;
        qApp->installEventFilter(made);
        return made;
    }();
    return shared;
}

// One turn of the events as the program's loop takes them; whether any was waiting. The objects let go with
// deleteLater() are deleted as the program's event loop deletes them once the event that let them go was handled: with
// no loop running here, they would all live on.
inline bool handleEvents()
{
    QCoreApplication::sendPostedEvents();
    const bool busy = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return busy;
}

// Handles the events until the watched widget (or a child of it) has been painted and nothing more is waiting; false
// when that did not happen within ten seconds.
inline bool settleUntilPainted()
{
    QElapsedTimer deadline;
    deadline.start();
    while (deadline.elapsed() < 10000) {
        const bool busy = handleEvents();
        if (watch()->painted && !busy)
            return true;
    }
    return false;
}

// Handles the events until the watched widget (or a child of it) has been painted, what the user sees answer an
// action, whatever still waits; false when that did not happen within ten seconds.
inline bool untilPainted()
{
    QElapsedTimer deadline;
    deadline.start();
    while (!watch()->painted && deadline.elapsed() < 10000)
        (void)handleEvents();
    return watch()->painted;
}

inline void expectPainted(const QString& what)
{
    if (!settleUntilPainted()) {
        print(QStringLiteral("%1 was not painted.").arg(what));
        std::exit(1);
    }
}

inline void home(const QString& folder)
{
    qputenv("HOME", folder.toLocal8Bit());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, path.toLocal8Bit());
    }
}

// The program as main makes it, in the local mode, with no network and no keyring; the edges outlive it.
struct Program {
    QNetworkAccessManager network;
    EmptySecretStore secrets;
    std::unique_ptr<AppAssembly> assembly;

    explicit Program(QApplication& application)
    {
        AppAssembly::Edges edges;
        edges.network = &network;
        edges.secrets = &secrets;
        edges.updateManifest = QUrl(QStringLiteral("http://127.0.0.1:9/manifest.json"));
        assembly = std::make_unique<AppAssembly>(application, std::move(edges));
        assembly->settings().setValue(AuthStore::modeKey, QStringLiteral("local"));
    }

    // Shows the window and waits until the library's main view has been painted and, when settle, until nothing more
    // is waiting.
    ContentView* start(bool settle = true)
    {
        assembly->show();
        QMainWindow* window = assembly->app().window();
        QElapsedTimer deadline;
        deadline.start();
        ContentView* content = nullptr;
        while (!content && deadline.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            content = window->findChild<ContentView*>();
        }
        if (!content) {
            print(QStringLiteral("The main view did not open."));
            std::exit(1);
        }
        watch()->watched = content;
        watch()->painted = false;
        if (settle) {
            expectPainted(QStringLiteral("The main view"));
            return content;
        }
        while (!watch()->painted && deadline.elapsed() < 60000)
            QCoreApplication::processEvents();
        if (!watch()->painted) {
            print(QStringLiteral("The main view was not painted."));
            std::exit(1);
        }
        return content;
    }
};

// One key pressed and released on the widget: a key code, or a character typed (code 0 with its text).
inline void pressKey(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

inline void typeKey(QWidget* field, QChar key)
{
    pressKey(field, 0, QString(key));
}

inline QString fieldText(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        return text->toPlainText();
    return {};
}

} // namespace ProgramHarness
