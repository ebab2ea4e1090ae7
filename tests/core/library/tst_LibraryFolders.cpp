/*
 * Checks where libraries live below a root folder and how an older library, lying directly in that
 * root, is moved into the folder of an account or of the local library. The tests lay out marked
 * items with makeItems(), call adoptOldLibrary() and look at which items are where and which copy
 * they are. The rule behind the cases is that a store and its log stay together: they move as a
 * whole or not at all, and nothing in the target is overwritten. init() gives each test a fresh
 * root that does not exist yet.
 */
#include "FileFixtures.h"
#include "library/FileStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
    // QVERIFY returns from this helper only; the calling test goes on, with the failure already
    // recorded.
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : names) {
        QString path = QDir(folder).filePath(name);
        // The folder is represented by one file two levels down, and writeFile() is relied on to
        // make the folders above it. The content still uses the item's name, so a copy made at the
        // root reads "root:Files".
        if (name == files)
            path += QStringLiteral("/0F8FAD5B-D9CB-469F-A165-70867728950E/ori.bin");
        QVERIFY(FileFixtures::writeFile(path, (origin + QLatin1Char(':') + name).toUtf8()));
    }
}

QStringList itemsIn(const QString& folder)
{
    // The result follows the order of libraryItems(), not that of the disk, so expected lists have
    // to be written in that order.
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
    void defaultRootFolder()
    {
        QCOMPARE(FileStore::defaultRootFolder(),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mervalon"));
    }

    // Qt Test calls init() before every test function and every data row. Replacing m_dir deletes
    // the previous folder. m_root is only a path here, so a test can check that the code does not
    // create it needlessly.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->filePath(QStringLiteral("Mervalon"));
    }

    void scopeFolders()
    {
        QCOMPARE(FileStore::libraryFolder(m_root, LibraryID::account(42)), m_root + QStringLiteral("/Comptes/42"));
        QCOMPARE(FileStore::libraryFolder(m_root, LibraryID::local()), m_root + QStringLiteral("/Local"));
        QVERIFY(!FileStore::libraryExists(m_root, LibraryID::account(42)));
        FileStore::adoptOldLibrary(m_root, LibraryID::account(42));
        QVERIFY(!QFileInfo::exists(m_root)); // with nothing to move, nothing is made

        // A store file alone is enough for the library to exist. The checks after it vary the
        // account, the kind of library and the root, and each must answer no.
        makeItems(FileStore::libraryFolder(m_root, LibraryID::account(42)), {store}, QStringLiteral("account"));
        QVERIFY(FileStore::libraryExists(m_root, LibraryID::account(42)));
        QVERIFY(!FileStore::libraryExists(m_root, LibraryID::account(43)));
        QVERIFY(!FileStore::libraryExists(m_root, LibraryID::local()));
        QVERIFY(!FileStore::libraryExists(m_dir->path(), LibraryID::account(42)));
    }

    void oldLibraryMoves_data()
    {
        QTest::addColumn<QStringList>("atRoot");
        QTest::addColumn<QStringList>("inTarget");
        QTest::addColumn<QStringList>("moved");

        QTest::newRow("store, log and files")
            << QStringList{store, wal, files} << QStringList{} << QStringList{store, wal, files};
        QTest::newRow("everything") << FileStore::libraryItems() << QStringList{} << FileStore::libraryItems();
        // A store already in the target blocks the whole move, the log and files included, since
        // mixing two libraries would pair one's store with the other's files.
        QTest::newRow("target has its store")
            << QStringList{store, wal, files, logo} << QStringList{store} << QStringList{};
        // Without a store there is no library to move, so the other items stay at the root.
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
        const QString target = FileStore::libraryFolder(m_root, LibraryID::local());
        makeItems(m_root, atRoot, QStringLiteral("root"));
        if (!inTarget.isEmpty())
            makeItems(target, inTarget, QStringLiteral("target"));

        FileStore::adoptOldLibrary(m_root, LibraryID::local());

        // Every known item is checked on both sides, including those the row never made. In
        // "target has files", the store leaves the root and reads "root:Mervalon.store" in the
        // target, while "Files" exists in both places. "Files" is a folder, so its content is
        // checked separately below.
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
            QVERIFY(!QFileInfo::exists(target)); // with nothing to move, no folder is made
    }

    void moveHappensOnce()
    {
        makeItems(m_root, {store, shm, files}, QStringLiteral("root"));
        FileStore::adoptOldLibrary(m_root, LibraryID::account(7));
        QCOMPARE(itemsIn(FileStore::libraryFolder(m_root, LibraryID::account(7))), (QStringList{store, shm, files}));

        // The first call emptied the root, so a second one for another library finds nothing to
        // take, and account 7 keeps what it received.
        FileStore::adoptOldLibrary(m_root, LibraryID::local());
        QVERIFY(itemsIn(FileStore::libraryFolder(m_root, LibraryID::local())).isEmpty());
        QCOMPARE(itemsIn(FileStore::libraryFolder(m_root, LibraryID::account(7))), (QStringList{store, shm, files}));
    }

    // The store moves, then its log cannot (its path in the target is too long for the system): the store is put
    // back, so the two stay together, and nothing else moves.
    void failedMovePutsTheStoreBack()
    {
        // Linux limits a path to 4096 bytes, the closing null included. "/Local/Mervalon.store"
        // has 21 characters, so wanted is 4096 - 21 - 2 = 4073. The store's target path is then
        // 4094 long and fits; the log's, with "-wal", is 4098 and does not. At the root, the log's
        // path is only 4092 long, so it can be created.
        constexpr int pathMax = 4096;
        QString deep = m_dir->path();
        const int wanted = pathMax - int(QStringLiteral("/Local/Mervalon.store").size()) - 2;
        while (deep.size() < wanted) {
            // Folder names are kept to 200 characters because common file systems allow 255 bytes
            // for one name. Each turn adds a slash and part characters: from 3900, part is 172 and
            // the length lands on 4073. At 4072 part would be 0, as a slash needs a name after it;
            // the loop then stops and the length check below fails.
            const int part = std::min(200, wanted - int(deep.size()) - 1);
            if (part <= 0)
                break;
            deep += QLatin1Char('/') + QString(part, QLatin1Char('d'));
        }
        QCOMPARE(deep.size(), wanted);
        makeItems(deep, {store, wal, branding}, QStringLiteral("root"));
        const QString target = FileStore::libraryFolder(deep, LibraryID::local());
        QVERIFY((target + QLatin1Char('/') + store).size() < pathMax);
        QVERIFY((target + QLatin1Char('/') + wal).size() >= pathMax);

        FileStore::adoptOldLibrary(deep, LibraryID::local());
        QCOMPARE(itemsIn(deep), (QStringList{store, wal, branding}));
        QVERIFY(itemsIn(target).isEmpty());
        // The content shows that the store at the root is the original one, not an empty file made
        // in its place.
        QCOMPARE(FileFixtures::readFile(QDir(deep).filePath(store)), QByteArray("root:Mervalon.store"));
    }
};

QTEST_GUILESS_MAIN(TestLibraryFolders)
#include "tst_LibraryFolders.moc"
