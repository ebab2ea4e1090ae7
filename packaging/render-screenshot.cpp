// Takes the screenshot that the software centres show: the program as main assembles it, in the local mode, on the
// dashboard of an example workshop, in a window of 1600 × 900 on a screen of that size, drawn offscreen in a home of
// its own. Run by scripts/screenshot when the screens change.
//
// Usage: mervalon_screenshot <image.png>

#include "ShowcaseWorkshop.h"

#include "dashboard/DashboardView.h"
#include "shell/AppAssembly.h"
#include "shell/MervalonApp.h"

#include "account/AuthStore.h"
#include "account/SecretStore.h"
#include "library/FileStore.h"
#include "model/LibraryID.h"
#include "platform/Settings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

constexpr QSize windowSize(1600, 900);

// The local mode reads no keyring; the user's own is left alone.
class NoKeyring final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<Result<void, SecretStoreError>> save(QString, QString) override
    {
        co_return Result<void, SecretStoreError>();
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// HOME and the XDG folders inside the folder, so that the user's settings and libraries are neither read nor touched;
// and the offscreen screen, of the window's size.
void makeHome(const QDir& home)
{
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.filePath(QString::fromLatin1(name).toLower());
        home.mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    }
    QFile screen(home.filePath(QStringLiteral("screen.json")));
    if (screen.open(QIODevice::WriteOnly)) {
        screen.write(QStringLiteral(R"({"screens": [{"name": "screenshot", "x": 0, "y": 0, "width": %1, "height": %2, )"
                                    R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(windowSize.width())
                         .arg(windowSize.height())
                         .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen.fileName()));
    // The example workshop is Belgian, and so are its hours.
    qputenv("TZ", "Europe/Brussels");
}

// Serves the events until the condition holds; false when a minute passed first.
bool await(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Serves the events until none has come for a moment: the library's figures, the chart and the icons are all drawn.
void settle()
{
    QElapsedTimer quiet;
    quiet.start();
    const QDeadlineTimer deadline(60000);
    while (quiet.elapsed() < 1000 && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        if (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            quiet.restart();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: mervalon_screenshot <image.png>\n";
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    makeHome(QDir(home.path()));
    QApplication application(argc, argv);

    const QString root = QDir(home.path()).filePath(QStringLiteral("xdg_data_home/Mervalon"));
    if (!ShowcaseWorkshop::fill(FileStore::libraryFolder(root, LibraryID::local()), QDateTime::currentDateTime()))
        return 1;
    QNetworkAccessManager network;
    NoKeyring keyring;
    AppAssembly::Edges edges;
    edges.applicationFolder = root;
    edges.network = &network;
    edges.secrets = &keyring;
    // Nothing answers there: no update is offered on the picture.
    edges.updateManifest = QUrl(QStringLiteral("http://127.0.0.1:9/manifest.json"));
    AppAssembly assembly(application, std::move(edges));
    assembly.settings().setValue(AuthStore::modeKey, QStringLiteral("local"));
    assembly.show();

    QMainWindow* window = assembly.app().window();
    window->resize(windowSize);
    const bool shown = await([window] {
        const auto* dashboard = window->findChild<DashboardView*>();
        return dashboard && dashboard->isVisible() && dashboard->refreshCount() > 0 && window->size() == windowSize;
    });
    if (!shown) {
        err << "the dashboard did not show\n";
        return 1;
    }
    settle();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.size() != windowSize) {
        err << "the window is " << image.width() << " × " << image.height() << ", not the screenshot's size\n";
        return 1;
    }
    // The strongest compression: the picture is kept in the repository and downloaded by every software centre.
    if (!image.save(output, "PNG", 0)) {
        err << "cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
