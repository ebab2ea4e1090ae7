/*
 * Exercises FileStore on real files: copying in, digests, receipts, removal, export and backup of
 * a whole library. Before each test, init lays out a fresh temporary tree with a library and,
 * beside it, a folder of source files; the tests then pass the library's paths to FileStore
 * explicitly. Results are checked against a separately computed digest, the bytes read back, and
 * directory listings. Where an operation must fail or be refused, the tests look at the error code
 * and also at what is left on disk, often by comparing a snapshot of the tree taken before with
 * one taken after.
 */
#include "FileFixtures.h"
#include "library/FileStore.h"
#include "model/TuneFile.h"
#include "platform/SafePath.h"
#include "platform/UuidText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using FileFixtures::randomBytes;
using FileFixtures::readFile;
using FileFixtures::sha256sum;
using FileFixtures::tree;
using FileFixtures::writeFile;

// Qt Test calls initTestCase once, then init before each test function and again before each data
// row, so rows do not see each other's files.
class TestStoredFiles : public QObject {
    Q_OBJECT

private:
    // Owns the folder that the three paths below point into. Replacing it in init deletes the
    // previous test's tree, so no path may be kept from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sources; // files picked by the user, outside the library
    QString m_library;
    QString m_files; // the library's "Files"

private slots:
    // A failure here stops the whole run at once with a clear reason, rather than letting each
    // digest comparison fail on its own.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sha256sum")).isEmpty(), "sha256sum is missing");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The layout is asked of FileStore rather than spelled out, so the tests follow it if the
        // place of the local library changes.
        m_library = FileStore::libraryFolder(m_dir->filePath(QStringLiteral("Mervalon")), LibraryID::local());
        m_files = QDir(m_library).filePath(QStringLiteral("Files"));
        // mkpath also creates the missing parents, so the library folder itself exists from here
        // on.
        QVERIFY(QDir().mkpath(m_files));
        m_sources = m_dir->filePath(QStringLiteral("Sources"));
        QVERIFY(QDir().mkpath(m_sources));
    }

    // Known SHA-256 results, which tie the digest to the standard and not just to another run of
    // the same code.
    void digestVectors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // 56 bytes: with the padding byte and the 8-byte length they no longer fit one 64-byte
        // block, so the padding spills into a second.
        QTest::newRow("448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                  << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
        QTest::newRow("896 bits") << QByteArray("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                                                "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu")
                                  << "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1";
        // Long enough to need many hash blocks, yet below the 1 << 20 = 1048576 bytes around which
        // the next test chooses its sizes.
        QTest::newRow("million a") << QByteArray(1000000, 'a')
                                   << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    }

    // The same content goes through both ways to a digest, sha256 on a path and the one copyIn
    // reports. The empty row also shows that an empty file is accepted and stored with size 0.
    void digestVectors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        const QString path = QDir(m_sources).filePath(QStringLiteral("vector.bin"));
        QVERIFY(writeFile(path, content));
        QCOMPARE(*FileStore::sha256(path), digest);

        const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(path, m_files);
        QVERIFY(stored.ok());
        QCOMPARE(stored->sha256, digest);
        QCOMPARE(stored->size, content.size());
    }

    // Sizes around the block the digest is read in.
    void copyInAgreesWithSha256sum_data()
    {
        QTest::addColumn<qint64>("size");
        // 63, 64 and 65 surround the hash's own block of 64 bytes, and the next three surround 1
        // << 20. The last, 3145745, is three full reads and a remainder of 17. The casts give the
        // list a single type, which also suits the %lld below.
        for (const qint64 size : {qint64(1), qint64(63), qint64(64), qint64(65), qint64(1 << 20) - 1, qint64(1 << 20),
                 qint64(1 << 20) + 1, qint64(3 << 20) + 17})
            QTest::addRow("%lld bytes", size) << size;
    }

    void copyInAgreesWithSha256sum()
    {
        QFETCH(qint64, size);
        const QByteArray content = randomBytes(size, quint32(size));
        const QString source = QDir(m_sources).filePath(QStringLiteral("EDC17C74_ori.bin"));
        QVERIFY(writeFile(source, content));

        const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(source, m_files);
        QVERIFY(stored.ok());
        // The identifier must be canonical and already in upper case, hence the comparison with
        // its own upper-case form.
        QVERIFY(UuidText::parseCanonical(stored->uuid).has_value());
        QCOMPARE(stored->uuid, stored->uuid.toUpper());
        QCOMPARE(stored->name, QStringLiteral("EDC17C74_ori.bin"));
        // The stored path is relative to "Files": the identifier as folder, then the file name. It
        // stays valid if the library moves.
        QCOMPARE(stored->storedPath, stored->uuid + QStringLiteral("/EDC17C74_ori.bin"));
        QCOMPARE(stored->size, size);

        // storedFile turns the relative path into a full one and gives no value for a path it
        // refuses, as the hostile paths further down show.
        const std::optional<QString> copy = SafePath::storedFile(m_files, stored->storedPath);
        QCOMPARE(copy, m_files + QLatin1Char('/') + stored->storedPath);
        QCOMPARE(readFile(*copy), content);
        // The copy and the source are both digested, so the reported value must describe what was
        // written as well as what was read.
        QCOMPARE(stored->sha256, sha256sum(*copy));
        QCOMPARE(stored->sha256, sha256sum(source));
    }

    // Copies are told apart by identifier, not by content: equal files are not merged, so removing
    // one cannot take away the other.
    void sameFileTwiceGivesTwoCopies()
    {
        const QString source = QDir(m_sources).filePath(QStringLiteral("stage1.bin"));
        QVERIFY(writeFile(source, randomBytes(5000, 1)));
        const FileResult<FileStore::StoredFile> first = FileStore::copyIn(source, m_files);
        const FileResult<FileStore::StoredFile> second = FileStore::copyIn(source, m_files);
        QVERIFY(first.ok() && second.ok());
        QVERIFY(first->uuid != second->uuid);
        QCOMPARE(first->name, second->name);
        QCOMPARE(first->sha256, second->sha256);
        QCOMPARE(first->size, second->size);
        QCOMPARE(QDir(m_files).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }

    void unsafeSourceNamesAreCleaned()
    {
        const QString source = QDir(m_sources).filePath(QStringLiteral("ECU:1 <lu>.bin"));
        QVERIFY(writeFile(source, "x"));
        const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(source, m_files);
        QVERIFY(stored.ok());
        // The colon and both angle brackets each become a dash, while the space and the extension
        // stay. The stored path is built on the cleaned name and must still resolve.
        QCOMPARE(stored->name, QStringLiteral("ECU-1 -lu-.bin"));
        QVERIFY(SafePath::storedFile(m_files, stored->storedPath).has_value());
    }

    void unreadableSourceLeavesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing") << QStringLiteral("missing.bin");
        // The folder exists, as the test creates it before the call, so this row covers a source
        // that is there but is not a file.
        QTest::newRow("folder") << QStringLiteral("a folder");
    }

    void unreadableSourceLeavesNothing()
    {
        QFETCH(QString, source);
        QVERIFY(QDir(m_sources).mkdir(QStringLiteral("a folder")));
        const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(QDir(m_sources).filePath(source), m_files);
        QVERIFY(!stored.ok());
        QCOMPARE(stored.error().code, FileError::Code::cannotRead);
        // The message names the source by its file name, without the folder, between non-breaking
        // spaces so that a line break cannot separate the quotation marks from it.
        QCOMPARE(
            stored.error().message(), QStringLiteral("Impossible de lire le fichier «\u00A0%1\u00A0».").arg(source));
        // The identifier's folder must be gone too, or a failed copy would leave an empty folder
        // that no record points to.
        QVERIFY(QDir(m_files).isEmpty());
    }

    void pathsInAnotherLibrary()
    {
        const QString storedPath = UuidText::make() + QStringLiteral("/ori.bin");
        const QString account
            = FileStore::libraryFolder(m_dir->filePath(QStringLiteral("Mervalon")), LibraryID::account(42));
        // Only a string: the folder for account 42 is not created, and the check after url
        // confirms that working out a path creates nothing.
        const QString files = account + QStringLiteral("/Files");
        const TuneFile file(FileKind::original, QStringLiteral("ori.bin"), storedPath, 1, QString());
        QCOMPARE(FileStore::url(file, files), files + u'/' + storedPath);
        QVERIFY(!QFileInfo::exists(account));
        // A record can hold a path that climbs out of "Files"; url gives no value for it instead
        // of a path outside the library.
        const TuneFile hostile(
            FileKind::original, QStringLiteral("ori.bin"), QStringLiteral("../ori.bin"), 1, QString());
        QVERIFY(!FileStore::url(hostile, files).has_value());
    }

    void removingAStoredFile()
    {
        const QString source = QDir(m_sources).filePath(QStringLiteral("ori.bin"));
        QVERIFY(writeFile(source, "x"));
        const FileResult<FileStore::StoredFile> kept = FileStore::copyIn(source, m_files);
        const FileResult<FileStore::StoredFile> removed = FileStore::copyIn(source, m_files);
        QVERIFY(kept.ok() && removed.ok());

        // Takes away the whole identifier folder, not just the file in it. The second copy, of the
        // same source, must be untouched.
        FileStore::removeStoredFolder(removed->storedPath, m_files);
        QVERIFY(!QFileInfo::exists(m_files + QLatin1Char('/') + removed->uuid));
        QVERIFY(QFileInfo::exists(*SafePath::storedFile(m_files, kept->storedPath)));

        FileStore::removeStoredFolder(QStringLiteral("ori.bin"), m_files); // no folder part: "Files" stays
        QVERIFY(QFileInfo::exists(*SafePath::storedFile(m_files, kept->storedPath)));
    }

    // Identifiers and names that would lead out of "Files", or onto the receipts, touch nothing.
    void hostilePathsTouchNothing()
    {
        const QString library = m_library;
        const QString files = m_files;
        const QString expense = UuidText::make();
        const QString source = QDir(m_sources).filePath(QStringLiteral("receipt.pdf"));
        QVERIFY(writeFile(source, "receipt"));
        // These files stand outside "Files" as bait: a path that climbs too far would have
        // something to remove or to copy.
        QVERIFY(writeFile(QDir(library).filePath(QStringLiteral("Mervalon.store")), "store"));
        QVERIFY(writeFile(QDir(m_dir->path()).filePath(QStringLiteral("x")), "beside the application folder"));
        QVERIFY(FileStore::storeReceipt(source, expense, m_files).ok());
        QVERIFY(FileStore::copyIn(source, m_files).ok());
        // Taken once everything is in place, and over the whole temporary folder, so a change
        // outside the library is seen as well.
        const QMap<QString, QByteArray> before = tree(m_dir->path());

        // Under "depenses", where the receipts lie, ".." would mean "Files" itself and an empty
        // identifier the folder of all receipts. "depenses" taken as a stored file's folder would
        // remove the receipts together.
        const QStringList hostileIds{QStringLiteral(".."), QStringLiteral("depenses"), QStringLiteral("a/b"),
            QStringLiteral(""), QStringLiteral("."), QStringLiteral("../.."), QStringLiteral("/")};
        for (const QString& id : hostileIds) {
            // Neither removal reports anything, so the comparison of the trees at the end is what
            // checks them; only storeReceipt gives an error to look at.
            FileStore::removeReceiptFolder(id, m_files);
            FileStore::removeStoredFolder(id + QStringLiteral("/receipt.pdf"), m_files);
            const FileResult<FileStore::StoredReceipt> stored = FileStore::storeReceipt(source, id, m_files);
            QVERIFY(!stored.ok());
            QCOMPARE(stored.error().code, FileError::Code::invalidIdentifier);
        }
        // The last two begin with acceptable parts: one names a receipt folder that really exists,
        // the other starts with a valid identifier and then climbs two levels, out of "Files".
        // Checking the first part alone would let it through.
        for (const QString& storedPath : {QStringLiteral("../x"), QStringLiteral(""), QStringLiteral("../../x"),
                 QStringLiteral("depenses/") + expense, expense + QStringLiteral("/../../x")}) {
            FileStore::removeStoredFolder(storedPath, m_files);
            QVERIFY(!SafePath::storedFile(m_files, storedPath).has_value());
            // The target lies in the sources folder, which the snapshot covers, so an export that
            // went through by mistake would show up as a new file.
            const FileResult<void> exported
                = FileStore::exportCopy(storedPath, QDir(m_sources).filePath(QStringLiteral("out")), m_files);
            QVERIFY(!exported.ok());
            QCOMPARE(exported.error().code, FileError::Code::invalidName);
        }
        QCOMPARE(tree(m_dir->path()), before);
        QVERIFY(QFileInfo(files).isDir());
    }

    void receiptsAreReplacedWhole()
    {
        const QString expense = UuidText::make();
        const QString first = QDir(m_sources).filePath(QStringLiteral("ticket.jpg"));
        const QString second = QDir(m_sources).filePath(QStringLiteral("facture fournisseur.pdf"));
        QVERIFY(writeFile(first, randomBytes(3000, 3)));
        // Another name and a larger size than the first receipt, so a replacement that only wrote
        // over the old file, or added to its folder, would be noticed.
        QVERIFY(writeFile(second, randomBytes(2 << 20, 4)));
        const QString folder = m_files + QStringLiteral("/depenses/") + expense;

        const FileResult<FileStore::StoredReceipt> stored = FileStore::storeReceipt(first, expense, m_files);
        QVERIFY(stored.ok());
        QCOMPARE(stored->name, QStringLiteral("ticket.jpg"));
        QCOMPARE(stored->size, 3000);
        QCOMPARE(stored->sha256, sha256sum(first));
        // An expense has one receipt, so its folder must hold exactly one entry. Hidden entries
        // are listed too, as a leftover working file could begin with a dot.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("ticket.jpg")});

        const FileResult<FileStore::StoredReceipt> replaced = FileStore::storeReceipt(second, expense, m_files);
        QVERIFY(replaced.ok());
        QCOMPARE(replaced->name, QStringLiteral("facture fournisseur.pdf"));
        // 2 << 20 is 2097152 bytes.
        QCOMPARE(replaced->size, 2 << 20);
        QCOMPARE(replaced->sha256, sha256sum(second));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("facture fournisseur.pdf")});
        QCOMPARE(readFile(QDir(folder).filePath(replaced->name)), readFile(second));
        // Nothing is left of the swap beside the receipts.
        QCOMPARE(QDir(m_files + QStringLiteral("/depenses"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{expense});

        FileStore::removeReceiptFolder(expense, m_files);
        QVERIFY(!QFileInfo::exists(folder));
        FileStore::removeReceiptFolder(expense, m_files); // nothing left: no failure
    }

    // The same two ways for a source to be unreadable as for copyIn, this time with an older
    // receipt at stake.
    void failedReplacementKeepsTheOldReceipt_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing") << QStringLiteral("missing.pdf");
        QTest::newRow("folder") << QStringLiteral("a folder");
    }

    void failedReplacementKeepsTheOldReceipt()
    {
        QFETCH(QString, source);
        QVERIFY(QDir(m_sources).mkdir(QStringLiteral("a folder")));
        const QString expense = UuidText::make();
        const QString old = QDir(m_sources).filePath(QStringLiteral("ticket.jpg"));
        QVERIFY(writeFile(old, "old receipt"));
        QVERIFY(FileStore::storeReceipt(old, expense, m_files).ok());
        const QString receipts = m_files + QStringLiteral("/depenses");
        // Taken after the first receipt is stored, so that the later comparison covers its name
        // and content.
        const QMap<QString, QByteArray> before = tree(receipts);

        const FileResult<FileStore::StoredReceipt> replaced
            = FileStore::storeReceipt(QDir(m_sources).filePath(source), expense, m_files);
        QVERIFY(!replaced.ok());
        QCOMPARE(replaced.error().code, FileError::Code::cannotRead);
        // The old receipt may only go once the new one has been read in full; otherwise a wrong
        // choice of file would cost the user the receipt already kept.
        QCOMPARE(tree(receipts), before);
        // Lists the folders by name, so that even an empty one left by the attempt would show.
        QCOMPARE(
            QDir(receipts).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{expense});
    }

    void exportWritesACopy()
    {
        const QString source = QDir(m_sources).filePath(QStringLiteral("stage1.bin"));
        const QByteArray content = randomBytes(1500000, 5);
        QVERIFY(writeFile(source, content));
        const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(source, m_files);
        QVERIFY(stored.ok());

        const QString exports = m_dir->filePath(QStringLiteral("Exports"));
        QVERIFY(QDir().mkpath(exports));
        // The target's name is the caller's choice and need not match the stored name.
        const QString target = QDir(exports).filePath(QStringLiteral("copie.bin"));
        QVERIFY(FileStore::exportCopy(stored->storedPath, target, m_files).ok());
        QCOMPARE(readFile(target), content);

        // Over an existing file: replaced whole, no temporary file left beside it.
        QVERIFY(writeFile(target, "an older, shorter export"));
        QVERIFY(FileStore::exportCopy(stored->storedPath, target, m_files).ok());
        QCOMPARE(readFile(target), content);
        // The export must leave only the target itself, with nothing hidden beside it.
        QCOMPARE(QDir(exports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("copie.bin")});
    }

    void exportRefusals()
    {
        const QString source = QDir(m_sources).filePath(QStringLiteral("ori.bin"));
        QVERIFY(writeFile(source, "stock read"));
        const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(source, m_files);
        QVERIFY(stored.ok());
        const QString storedFile = *SafePath::storedFile(m_files, stored->storedPath);
        const QString link = m_dir->filePath(QStringLiteral("link.bin"));
        // A second way to reach the stored file: comparing path texts would not reveal that both
        // lead to the same place.
        QVERIFY(QFile::link(storedFile, link));

        // Two targets that are the stored file itself, one directly and one through the link, then
        // two that cannot be written: a file in a folder that does not exist, and a path that is a
        // folder.
        const struct {
            QString target;
            FileError::Code code;
        } cases[] = {
            {storedFile, FileError::Code::sameFile},
            {link, FileError::Code::sameFile},
            {m_dir->filePath(QStringLiteral("missing folder/copie.bin")), FileError::Code::cannotWrite},
            {m_sources, FileError::Code::cannotWrite},
        };
        for (const auto& refused : cases) {
            const FileResult<void> exported = FileStore::exportCopy(stored->storedPath, refused.target, m_files);
            QVERIFY2(!exported.ok(), qPrintable(refused.target));
            QCOMPARE(exported.error().code, refused.code);
        }
        QCOMPARE((FileError{FileError::Code::sameFile, QString()}).message(),
            QStringLiteral("Le fichier ne peut pas être exporté sur lui-même."));
        // Checked after the refusals: opening the target for writing before recognising it as the
        // source would have emptied the library's own copy.
        QCOMPARE(readFile(storedFile), QByteArray("stock read"));

        // The path is well formed but nothing lies there, so it passes the check of the name and
        // fails on reading: cannotRead, not invalidName. The target must not be created, not even
        // empty.
        const FileResult<void> missing = FileStore::exportCopy(
            UuidText::make() + QStringLiteral("/gone.bin"), m_dir->filePath(QStringLiteral("copie.bin")), m_files);
        QVERIFY(!missing.ok());
        QCOMPARE(missing.error().code, FileError::Code::cannotRead);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("copie.bin"))));
    }

    void backupFolderName()
    {
        // The seconds are dropped, not rounded: 14:05:59 still gives 14h05.
        QCOMPARE(FileStore::backupFolderName(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 59))),
            QStringLiteral("MERVALON Sauvegarde 2025-03-07 14h05"));
        // Local time, whatever the time given is expressed in.
        QCOMPARE(FileStore::backupFolderName(QDateTime(QDate(2025, 7, 1), QTime(22, 30), Qt::UTC)),
            QStringLiteral("MERVALON Sauvegarde 2025-07-02 00h30"));
    }

    // The copy holds the pending changes that the preparation saves, opens as a store and holds every file.
    void backupCopiesTheWholeLibrary()
    {
        const QString library = m_library;
        const QString storePath = QDir(library).filePath(QStringLiteral("Mervalon.store"));
        {
            // The inner scope lets the handle and the query go, as Qt requires before
            // removeDatabase, while the named connection stays open for the preparation to use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("library"));
            db.setDatabaseName(storePath);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            // With automatic checkpoints off, the 50 rows stay in the write-ahead log until
            // prepare moves them into the store file.
            QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE client (uuid TEXT)")));
            for (int i = 0; i < 50; ++i)
                QVERIFY(query.exec(QStringLiteral("INSERT INTO client VALUES ('%1')").arg(UuidText::make())));
        }
        const QString source = QDir(m_sources).filePath(QStringLiteral("ori.bin"));
        QVERIFY(writeFile(source, randomBytes(100000, 6)));
        QVERIFY(FileStore::copyIn(source, m_files).ok());
        QVERIFY(FileStore::storeReceipt(source, UuidText::make(), m_files).ok());
        QVERIFY(writeFile(QDir(library).filePath(QStringLiteral("branding.json")), "{}"));

        int prepared = 0;
        // Stands for the application's own saving step: it adds a 51st row, then empties the log
        // into the store. A returned text means failure, no value means that the copying may
        // start.
        const auto prepare = [&]() -> std::optional<QString> {
            ++prepared;
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("library")));
            if (!query.exec(QStringLiteral("INSERT INTO client VALUES ('pending')"))
                || !query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
                return query.lastError().text();
            return std::nullopt;
        };
        const QString destination = m_dir->filePath(QStringLiteral("Sauvegardes"));
        QVERIFY(QDir().mkpath(destination));
        const QDateTime now(QDate(2025, 3, 7), QTime(14, 5));
        const FileResult<QString> backup = FileStore::backup(destination, now, prepare, m_library);
        QVERIFY(backup.ok());
        QCOMPARE(prepared, 1);
        QCOMPARE(*backup, QDir(destination).filePath(QStringLiteral("MERVALON Sauvegarde 2025-03-07 14h05")));
        // Names and contents must match throughout, including the stored file, the receipt and
        // branding.json.
        QCOMPARE(tree(*backup), tree(library));
        // Closing the store would fold its log back and remove it: compare before.
        QSqlDatabase::removeDatabase(QStringLiteral("library"));
        {
            QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            copy.setDatabaseName(QDir(*backup).filePath(QStringLiteral("Mervalon.store")));
            QVERIFY(copy.open());
            QSqlQuery query(copy);
            QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM client")) && query.next());
            // 50 rows from the start and the one added by prepare. A copy taken before the
            // preparation would lack the last.
            QCOMPARE(query.value(0).toInt(), 51);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));

        // A second backup in the same minute is refused and leaves the first as it was.
        const QMap<QString, QByteArray> first = tree(*backup);
        // 14:05:30 gives the same folder name as 14:05. The "library" connection is gone by now,
        // so prepare would return an error if it ran; backupExists therefore shows that the name
        // is checked before the preparation.
        const FileResult<QString> again = FileStore::backup(destination, now.addSecs(30), prepare, m_library);
        QVERIFY(!again.ok());
        QCOMPARE(again.error().code, FileError::Code::backupExists);
        QCOMPARE(tree(*backup), first);
    }

    void failedBackupsLeaveNothing()
    {
        const QString library = m_library;
        QVERIFY(writeFile(QDir(library).filePath(QStringLiteral("Mervalon.store")), "store"));
        const QString destination = m_dir->filePath(QStringLiteral("Sauvegardes"));
        QVERIFY(QDir().mkpath(destination));
        const QDateTime now(QDate(2025, 3, 7), QTime(14, 5));

        // The preparation's text is passed on at the end of the message, and no backup folder has
        // been created by then.
        const FileResult<QString> notSaved = FileStore::backup(
            destination, now, [] { return std::optional<QString>(QStringLiteral("disque plein")); }, m_library);
        QVERIFY(!notSaved.ok());
        QCOMPARE(notSaved.error().code, FileError::Code::notSaved);
        QCOMPARE(notSaved.error().message(),
            QStringLiteral("Les modifications en cours n'ont pas pu être enregistrées avant la sauvegarde\u00A0: "
                           "disque plein"));
        QVERIFY(QDir(destination).isEmpty());

        // A backup within the library would end up copying itself. Both "Files" and the library
        // folder are refused, and {} stands for no preparation at all.
        const FileResult<QString> inside = FileStore::backup(m_files, now, {}, m_library);
        QVERIFY(!inside.ok());
        QCOMPARE(inside.error().code, FileError::Code::backupInsideLibrary);
        QVERIFY(QDir(m_files).isEmpty());
        QCOMPARE(FileStore::backup(library, now, {}, m_library).error().code, FileError::Code::backupInsideLibrary);

        // The destination has to exist already: backup creates its own folder in it but not the
        // missing parent.
        const FileResult<QString> noFolder
            = FileStore::backup(m_dir->filePath(QStringLiteral("missing")), now, {}, m_library);
        QVERIFY(!noFolder.ok());
        QCOMPARE(noFolder.error().code, FileError::Code::cannotCreateFolder);

        // A file that cannot be read half-way through: what was copied is removed.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone")), m_files + QStringLiteral("/zz dangling")));
        const FileResult<QString> halfway = FileStore::backup(destination, now, {}, m_library);
        QVERIFY(!halfway.ok());
        QCOMPARE(halfway.error().code, FileError::Code::cannotCopy);
        // The backup folder itself must be gone, since a partial one could pass for a complete
        // backup and would block another in the same minute.
        QVERIFY(QDir(destination).isEmpty());
    }
};

// No display is needed here either; each run of this program covers only the class named.
QTEST_GUILESS_MAIN(TestStoredFiles)
#include "tst_StoredFiles.moc"
