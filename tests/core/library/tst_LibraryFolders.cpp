#include "FileFixtures.h"
#include "library/FileStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using FileStore::LibraryID;

namespace {

const QString store = QStringLiteral("Mervalon.store");
const QString wal = QStringLiteral("Mervalon.store-wal");
const QString shm = QStringLiteral("Mervalon.store-shm");
const QString files = QStringLiteral("Files");
const QString branding = QStringLiteral("branding.json");
const QString logo = QStringLiteral("logo.png");

// Writes each item named into folder: "Files" as a folder holding one stored file, the others as files whose
// content is their name and where they were made, so that a test can tell which copy it looks at.
void makeItems(const QString& folder, const QStringList& names, const QString& origin)
{
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : names) {
        QString path = QDir(folder).filePath(name);
        if (name == files)
            path += QStringLiteral("/0F8FAD5B-D9CB-469F-A165-70867728950E/ori.bin");
        QVERIFY(FileFixtures::writeFile(path, (origin + QLatin1Char(':') + name).toUtf8()));
    }
}

QStringList itemsIn(const QString& folder)
{
    QStringList found;
    for (const QString& name : FileStore::libraryItems()) {
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            found.append(name);
    }
    return found;
}

} // namespace

class TestLibraryFolders : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;

private slots:
    // Runs before any test moves the application folder.
    void initTestCase()
    {
        const QString expected
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mervalon");
        QCOMPARE(FileStore::rootFolder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(!FileStore::library().has_value());
        QCOMPARE(FileStore::appFolder(), expected);
        QCOMPARE(FileStore::filesFolder(), expected + QStringLiteral("/Files"));
        QVERIFY(QFileInfo(expected + QStringLiteral("/Files")).isDir());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->filePath(QStringLiteral("Mervalon"));
        FileStore::setRootFolder(m_root);
    }

    void scopeFolders()
    {
        QCOMPARE(FileStore::libraryFolder(LibraryID::account(42)), m_root + QStringLiteral("/Comptes/42"));
        QCOMPARE(FileStore::libraryFolder(LibraryID::local()), m_root + QStringLiteral("/Local"));
        QVERIFY(!FileStore::libraryExists(LibraryID::account(42)));
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/Comptes")));

        FileStore::activate(LibraryID::account(42));
        QCOMPARE(FileStore::library(), LibraryID::account(42));
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/Comptes"))); // created by the next read only
        QCOMPARE(FileStore::appFolder(), m_root + QStringLiteral("/Comptes/42"));
        QCOMPARE(FileStore::filesFolder(), m_root + QStringLiteral("/Comptes/42/Files"));
        QVERIFY(QFileInfo(m_root + QStringLiteral("/Comptes/42/Files")).isDir());

        // Reading the folder again brings it back after it was removed from disk.
        QVERIFY(QDir(m_root + QStringLiteral("/Comptes")).removeRecursively());
        QCOMPARE(FileStore::appFolder(), m_root + QStringLiteral("/Comptes/42"));
        QVERIFY(QFileInfo(m_root + QStringLiteral("/Comptes/42")).isDir());

        makeItems(FileStore::appFolder(), {store}, QStringLiteral("account"));
        QVERIFY(FileStore::libraryExists(LibraryID::account(42)));
        QVERIFY(!FileStore::libraryExists(LibraryID::account(43)));
        QVERIFY(!FileStore::libraryExists(LibraryID::local()));

        FileStore::activate(LibraryID::local());
        QCOMPARE(FileStore::filesFolder(), m_root + QStringLiteral("/Local/Files"));
    }

    void oldLibraryMoves_data()
    {
        QTest::addColumn<QStringList>("atRoot");
        QTest::addColumn<QStringList>("inTarget");
        QTest::addColumn<QStringList>("moved");

        QTest::newRow("store, log and files")
            << QStringList{store, wal, files} << QStringList{} << QStringList{store, wal, files};
        QTest::newRow("everything") << FileStore::libraryItems() << QStringList{} << FileStore::libraryItems();
        QTest::newRow("target has its store")
            << QStringList{store, wal, files, logo} << QStringList{store} << QStringList{};
        QTest::newRow("no store at the root") << QStringList{wal, files, branding} << QStringList{} << QStringList{};
        // A log left in the target would be applied to the moved store: the store stays whole where it is.
        QTest::newRow("stray log in the target")
            << QStringList{store, wal, shm, files} << QStringList{wal} << QStringList{};
        QTest::newRow("stray shared memory in the target")
            << QStringList{store, files} << QStringList{shm} << QStringList{};
        // Items already in the target stay; the root's copy stays where it was.
        QTest::newRow("target has files")
            << QStringList{store, files, branding} << QStringList{files} << QStringList{store, branding};
    }

    void oldLibraryMoves()
    {
        QFETCH(QStringList, atRoot);
        QFETCH(QStringList, inTarget);
        QFETCH(QStringList, moved);
        const QString target = FileStore::libraryFolder(LibraryID::local());
        makeItems(m_root, atRoot, QStringLiteral("root"));
        if (!inTarget.isEmpty())
            makeItems(target, inTarget, QStringLiteral("target"));

        FileStore::activate(LibraryID::local());
        QCOMPARE(FileStore::library(), LibraryID::local());

        for (const QString& name : FileStore::libraryItems()) {
            const bool wasAtRoot = atRoot.contains(name);
            const bool wasInTarget = inTarget.contains(name);
            const bool hasMoved = moved.contains(name);
            QCOMPARE(QFileInfo::exists(QDir(m_root).filePath(name)), wasAtRoot && !hasMoved);
            QCOMPARE(QFileInfo::exists(QDir(target).filePath(name)), wasInTarget || hasMoved);
            if (hasMoved && name != files)
                QCOMPARE(FileFixtures::readFile(QDir(target).filePath(name)), ("root:" + name).toUtf8());
            if (wasInTarget && name != files)
                QCOMPARE(FileFixtures::readFile(QDir(target).filePath(name)), ("target:" + name).toUtf8());
        }
        if (moved.contains(files))
            QCOMPARE(
                FileFixtures::readFile(target + QStringLiteral("/Files/0F8FAD5B-D9CB-469F-A165-70867728950E/ori.bin")),
                QByteArray("root:Files"));
        if (moved.isEmpty() && inTarget.isEmpty())
            QVERIFY(!QFileInfo::exists(target)); // activation alone creates no folder
    }

    void moveHappensOnce()
    {
        makeItems(m_root, {store, shm, files}, QStringLiteral("root"));
        FileStore::activate(LibraryID::account(7));
        QCOMPARE(itemsIn(FileStore::libraryFolder(LibraryID::account(7))), (QStringList{store, shm, files}));

        FileStore::activate(LibraryID::local());
        QCOMPARE(FileStore::library(), LibraryID::local());
        QVERIFY(itemsIn(FileStore::libraryFolder(LibraryID::local())).isEmpty());
        QCOMPARE(itemsIn(FileStore::libraryFolder(LibraryID::account(7))), (QStringList{store, shm, files}));
    }

    // The store moves, then its log cannot (its path in the target is too long for the system): the store is put
    // back, so the two stay together, and nothing else moves.
    void failedMovePutsTheStoreBack()
    {
        constexpr int pathMax = 4096;
        QString deep = m_dir->path();
        const int wanted = pathMax - int(QStringLiteral("/Local/Mervalon.store").size()) - 2;
        while (deep.size() < wanted) {
            const int part = std::min(200, wanted - int(deep.size()) - 1);
            if (part <= 0)
                break;
            deep += QLatin1Char('/') + QString(part, QLatin1Char('d'));
        }
        QCOMPARE(deep.size(), wanted);
        FileStore::setRootFolder(deep);
        makeItems(deep, {store, wal, branding}, QStringLiteral("root"));
        const QString target = FileStore::libraryFolder(LibraryID::local());
        QVERIFY((target + QLatin1Char('/') + store).size() < pathMax);
        QVERIFY((target + QLatin1Char('/') + wal).size() >= pathMax);

        FileStore::activate(LibraryID::local());
        QCOMPARE(FileStore::library(), LibraryID::local());
        QCOMPARE(itemsIn(deep), (QStringList{store, wal, branding}));
        QVERIFY(itemsIn(target).isEmpty());
        QCOMPARE(FileFixtures::readFile(QDir(deep).filePath(store)), QByteArray("root:Mervalon.store"));
    }
};

QTEST_GUILESS_MAIN(TestLibraryFolders)
#include "tst_LibraryFolders.moc"
