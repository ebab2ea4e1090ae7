/*
 * Hands links, files and text to the desktop through Qt, and asks the file manager over D-Bus to
 * show an item. When that cannot be done, reveal opens the holding folder instead: at once without
 * a session bus, or later if the reply is an error.
 */
#include "DesktopWorkspace.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

void openHoldingFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

bool DesktopWorkspace::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopWorkspace::openFile(const QString& path)
{
    // A relative path is first resolved against the working directory, since a file URL needs the
    // whole path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void DesktopWorkspace::reveal(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openHoldingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // Asked without waiting: starting the file manager may take a moment, and the window must stay responsive.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The path is captured by value because the reply comes after reveal has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openHoldingFolder(path);
        // The watcher is still emitting its signal here, so it is deleted from the event loop.
        done->deleteLater();
    });
}

void DesktopWorkspace::copyToClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
