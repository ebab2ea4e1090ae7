/*
 * Checks how DesktopWorkspace opens links and files, fills the clipboard and reveals an item, with
 * the desktop's own programs replaced. Qt's URL handlers for three schemes are pointed at m_opened
 * for the whole run, and its list is emptied before each test. Revealing is tried twice: first
 * with a file manager answering on the session bus, then with none, where the enclosing folder
 * opens instead. The first of these must give up the service name, or the second would not reach
 * its fallback.
 */
#include "platform/DesktopWorkspace.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the desktop's handlers: what Qt would hand to xdg-open arrives here.
class Opened : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Qt calls the handler by its name, so it has to be a slot that takes a single QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// The file manager's D-Bus interface, answered on a connection of its own.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public slots:
    // The name and the two parameters are those of the D-Bus method: a caller finds the slot by
    // them, so renaming it breaks the call.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

const QString service = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

class TestDesktopWorkspace : public QObject {
    Q_OBJECT

private:
    Opened m_opened;
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void initTestCase()
    {
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
        QVERIFY(m_dir.isValid());
        // The item is itself a folder, so opening it by mistake instead of its parent would show.
        // The spaces in its name also have to survive the way to a URL.
        m_file = m_dir.filePath(QStringLiteral("MERVALON Sauvegarde 2025-03-07 14h05"));
        QVERIFY(QDir().mkpath(m_file));
    }

    void init() { m_opened.urls.clear(); }

    void cleanupTestCase()
    {
        // Qt keeps only a pointer to the handler object, so it is detached while m_opened still
        // exists.
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void linksAndFiles()
    {
        DesktopWorkspace workspace;
        const QUrl mail(QStringLiteral("mailto:atelier@example.com?subject=Devis%20D2026-0001"));
        QVERIFY(workspace.openUrl(mail));
        QVERIFY(workspace.openUrl(QUrl(QStringLiteral("https://example.com/devis"))));
        // The folder x does not exist: the path must be cleaned as text, giving facture.pdf
        // directly in the folder.
        QVERIFY(workspace.openFile(QDir(m_dir.path()).filePath(QStringLiteral("x/../facture.pdf"))));
        const QList<QUrl> expected{mail, QUrl(QStringLiteral("https://example.com/devis")),
            QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("facture.pdf")))};
        QCOMPARE(m_opened.urls, expected);
    }

    void clipboard()
    {
        DesktopWorkspace workspace;
        workspace.copyToClipboard(QStringLiteral("https://example.com/intake/ABC"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/intake/ABC"));
    }

    // The file manager shows the item selected; nothing else is opened.
    void revealThroughTheFileManager()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // A connection apart from the shared one, so that the request crosses the bus as it would
        // to another program.
        QDBusConnection connection
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
        FakeFileManager manager;
        QVERIFY(connection.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
        // The name is taken after the object is in place, so whoever finds the service also finds
        // its object.
        QVERIFY(connection.registerService(service));

        DesktopWorkspace workspace;
        workspace.reveal(m_file);
        QTRY_COMPARE(manager.shown, QList<QStringList>{{QUrl::fromLocalFile(m_file).toString()}});
        // Leaves time for a folder opened in addition to arrive before the list is checked as
        // empty.
        QTest::qWait(100);
        QVERIFY(m_opened.urls.isEmpty());

        connection.unregisterService(service);
        connection.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }

    // Without a file manager, or without a session bus, the folder that holds the item opens.
    void revealWithoutAFileManager()
    {
        // Waits until the bus has dropped the name given up by the test before. Without a
        // connection there is no bus interface to ask, hence the condition.
        if (QDBusConnection::sessionBus().isConnected())
            QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
        DesktopWorkspace workspace;
        workspace.reveal(m_file);
        QTRY_COMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
    }
};

QTEST_MAIN(TestDesktopWorkspace)
#include "tst_DesktopWorkspace.moc"
