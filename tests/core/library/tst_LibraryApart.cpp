/*
 * Opens small libraries in temporary folders and checks that each stays apart from the others:
 * whose it is, which files it holds, which saves it signals and what its backup contains. The
 * storage calls work on an explicit library or "Files" folder, so the tests pass the folder of one
 * library, then of the other, and compare what lies on disk. TwoLibraries supplies the pair for
 * every test except the identity one, which opens a single library under a chosen path.
 */
#include "TestStore.h"

#include "library/FileStore.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A library of its own folder, beside another one.
struct TwoLibraries {
    // Members are built in this order and destroyed in reverse. The root folder has to exist
    // before make() runs for the two libraries, and both libraries are closed before the temporary
    // folder is deleted under them.
    QTemporaryDir root;
    std::unique_ptr<ModelContext> first = make(QStringLiteral("first"));
    std::unique_ptr<ModelContext> second = make(QStringLiteral("second"));
    QString source = root.filePath(QStringLiteral("lecture.bin"));

    TwoLibraries()
    {
        // The file is flushed and closed when out goes out of scope at the end of the constructor,
        // so tests can read the whole content from source.
        QFile out(source);
        out.open(QIODevice::WriteOnly);
        out.write("octets de la lecture");
    }

    std::unique_ptr<ModelContext> make(const QString& name)
    {
        const QString folder = root.filePath(name);
        QDir().mkpath(folder);
        return TestStore::open(folder);
    }

    // The files below a library's "Files" folder, relative to it.
    static QStringList filesOf(const QString& libraryFolder)
    {
        QStringList found;
        const QString files = libraryFolder + QStringLiteral("/Files");
        // Only files are listed, hidden ones included, so an emptied subfolder does not show. A
        // "Files" folder that was never made gives an empty list. The order in which the iterator
        // finds files is unspecified, hence the sort before any comparison.
        for (QDirIterator it(files, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            found.append(QDir(files).relativeFilePath(it.next()));
        found.sort();
        return found;
    }
};

} // namespace

class TestLibraryApart : public QObject {
    Q_OBJECT

private slots:
    void aLibraryIsWhoseItWasOpenedAs_data()
    {
        QTest::addColumn<QString>("folder"); // below the application folder
        QTest::addColumn<qint64>("opened"); // the account it is opened for; 0: the local one; -1: neither
        QTest::addColumn<qint64>("account"); // -1: none
        QTest::addColumn<bool>("local");

        QTest::newRow("an account's library") << QStringLiteral("Comptes/42") << qint64(42) << qint64(42) << false;
        QTest::newRow("the local library") << QStringLiteral("Local") << qint64(0) << qint64(-1) << true;
        // Whatever the folder's name says: the opener knows.
        QTest::newRow("an account's library elsewhere")
            << QStringLiteral("Autres/7") << qint64(7) << qint64(7) << false;
        QTest::newRow("the local library in an account's folder")
            << QStringLiteral("Comptes/42") << qint64(0) << qint64(-1) << true;
        QTest::newRow("an account's folder opened as neither")
            << QStringLiteral("Comptes/42") << qint64(-1) << qint64(-1) << false;
        QTest::newRow("the local folder opened as neither")
            << QStringLiteral("Local") << qint64(-1) << qint64(-1) << false;
    }

    // A library holds whose it is as it was opened, never read from its folder's name.
    void aLibraryIsWhoseItWasOpenedAs()
    {
        QFETCH(QString, folder);
        QFETCH(qint64, opened);
        QFETCH(qint64, account);
        QFETCH(bool, local);
        QTemporaryDir root;
        const QString path = QDir(root.filePath(QStringLiteral("Mervalon"))).filePath(folder);
        QVERIFY(QDir().mkpath(path));
        std::unique_ptr<ModelContext> library;
        // An account number or 0 goes through ModelContext::open with a LibraryID; -1 takes the
        // TestStore path, which passes none, and the last check then expects identity() to be
        // empty.
        if (opened >= 0) {
            auto made = ModelContext::open(path, opened == 0 ? LibraryID::local() : LibraryID::account(opened));
            QVERIFY(made);
            library = std::move(made).value();
        } else {
            library = TestStore::open(path);
        }
        const ModelContext& context = *library;
        QCOMPARE(FileStore::accountNumber(context), account < 0 ? std::nullopt : std::optional<qint64>(account));
        QCOMPARE(FileStore::isLocal(context), local);
        QCOMPARE(library->identity().has_value(), opened >= 0);
    }

    void storedFilesStayInTheirLibrary_data()
    {
        QTest::addColumn<bool>("inFirst");
        QTest::addRow("first") << true;
        QTest::addRow("second") << false;
    }

    // Each library keeps its own stored files and receipts.
    void storedFilesStayInTheirLibrary()
    {
        // Each test body runs once per library. Code that used the library opened first, or the
        // one opened last, whatever folder it was given, would pass one row and fail the other.
        QFETCH(bool, inFirst);
        TwoLibraries f;
        ModelContext& library = inFirst ? *f.first : *f.second;
        ModelContext& other = inFirst ? *f.second : *f.first;
        auto vehicle = std::make_shared<Vehicle>();
        library.insert(vehicle);
        const auto added
            = FileStore::add(f.source, FileKind::original, FileOwner(vehicle), FileStore::filesFolder(library));
        QVERIFY(added);
        auto expense = std::make_shared<Expense>();
        library.insert(expense);
        QVERIFY(FileStore::attachReceipt(f.source, *expense, FileStore::filesFolder(library)));

        // filesOf() sorts its result, so this list has to be in sorted order too: the stored path
        // comes before "depenses/".
        const QStringList expected{
            (*added)->storedPath(), QStringLiteral("depenses/") + expense->uuid() + QStringLiteral("/lecture.bin")};
        QCOMPARE(TwoLibraries::filesOf(library.folder()), expected);
        QCOMPARE(TwoLibraries::filesOf(other.folder()), QStringList());
        // locate() is given only the record, so it has to find the library's folder through the
        // record itself. An empty result becomes an empty string and fails the comparison instead
        // of being dereferenced.
        QCOMPARE(FileStore::locate(**added).value_or(QString()),
            library.folder() + QStringLiteral("/Files/") + (*added)->storedPath());

        const QString exported = f.root.filePath(QStringLiteral("copie.bin"));
        QVERIFY(FileStore::exportCopy((*added)->storedPath(), exported, FileStore::filesFolder(library)));
        QFile copy(exported);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("octets de la lecture"));
        QVERIFY(!FileStore::exportCopy((*added)->storedPath(), exported, FileStore::filesFolder(other)));

        // The same path and uuid are first removed from the other library, which must leave this
        // one's files untouched. Only then are they removed here, once with the folder found from
        // the record and once with the folder found from the library.
        FileStore::removeStoredFile(**added, FileStore::filesFolder(other));
        FileStore::removeReceiptFolder(expense->uuid(), FileStore::filesFolder(other));
        QCOMPARE(TwoLibraries::filesOf(library.folder()), expected);
        FileStore::removeStoredFile(**added, *FileStore::filesFolder(**added));
        FileStore::removeReceipt(*expense, FileStore::filesFolder(library));
        QCOMPARE(TwoLibraries::filesOf(library.folder()), QStringList());
    }

    void eachLibraryTellsOfItsOwnSaves()
    {
        TwoLibraries f;
        // Both spies are connected before the insert, so the count of 1 covers the insert and the
        // save together.
        QSignalSpy firstSaved(f.first.get(), &ModelContext::saved);
        QSignalSpy secondSaved(f.second.get(), &ModelContext::saved);
        f.first->insert(std::make_shared<Client>());
        QVERIFY(f.first->save());
        QCOMPARE(firstSaved.size(), 1);
        QCOMPARE(secondSaved.size(), 0);
    }

    // The backup is of the library's own folder, with what it remembers in its store.
    void aBackupHoldsTheLibraryAndWhatItRemembers()
    {
        TwoLibraries f;
        // The test calls no save() after these two changes, yet both must be found in the restored
        // copy.
        f.second->insert(std::make_shared<Client>());
        f.second->remember(QStringLiteral("sync.deleted"), QStringLiteral("UUID-SUPPRIME"));
        const auto made = FileStore::backup(f.root.path(), QDateTime(QDate(2026, 3, 2), QTime(9, 30)),
            FileStore::prepareBackup(*f.second), f.second->folder());
        QVERIFY(made);
        QCOMPARE(*made, f.root.filePath(QStringLiteral("MERVALON Sauvegarde 2026-03-02 09h30")));
        // The backup folder is opened directly as a library, which shows that it holds a usable
        // store and not just copied files.
        auto restored = TestStore::open(*made);
        QCOMPARE(restored->fetchCount<Client>(), 1);
        QVERIFY(restored->memory(QStringLiteral("sync.deleted")).contains(QStringLiteral("UUID-SUPPRIME")));
    }
};

QTEST_MAIN(TestLibraryApart)
#include "tst_LibraryApart.moc"
