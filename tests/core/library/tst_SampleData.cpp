/*
 * Checks the demonstration data that SampleData::create puts into a library, from the client
 * record down to the bytes of its two files. One test follows the client to its vehicle, job,
 * power curve and stored files, then compares the files through FileStore::compare.
 * checkFiveBlocks holds the arithmetic of the expected differences, both for that pair and for a
 * pair built with SampleData::tuned at fixed lengths. TemporaryFolder sends working files to a
 * watched folder, so that leftovers show. No test relies on what another leaves behind.
 */
#include "FileFixtures.h"
#include "TempLibrary.h"
#include "library/FileStore.h"
#include "library/PowerCurve.h"
#include "library/SampleData.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Points the system's temporary folder somewhere else for the life of the object.
class TemporaryFolder {
public:
    // The old value is read in the initialiser, before the body overwrites it. On Unix Qt takes
    // its temporary path from TMPDIR, so the redirect reaches code that asks Qt for a temporary
    // folder while this object lives.
    explicit TemporaryFolder(const QString& path) : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    // Runs at the end of the scope, also when a failed check returns early from the test, so the
    // redirect does not leak into later tests.
    ~TemporaryFolder() { qputenv("TMPDIR", m_old); }
    // A copy would put the old value back at the end of its own life, while the first object still
    // counts on the redirect.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    QByteArray m_old;
};

// The five regions of a stock read and its tuned copy: each starts one byte into its block, and at two positions
// of every three the tuned byte is the stock byte plus 7.
void checkFiveBlocks(const FileStore::DiffResult& result, const std::array<qsizetype, 5>& lengths)
{
    // The counts come first: a failed QCOMPARE returns from this helper, so the loop never indexes
    // a list that is too short. It returns from the helper only; the calling test runs on, already
    // marked as failed.
    QCOMPARE(result.sizeA, SampleData::fileSize);
    QCOMPARE(result.sizeB, SampleData::fileSize);
    QCOMPARE(result.regionCount, 5);
    QCOMPARE(result.regions.size(), 5);
    qint64 changed = 0;
    for (int block = 0; block < 5; ++block) {
        const FileStore::DiffRegion& region = result.regions[block];
        const qsizetype length = lengths[size_t(block)];
        // Positions divisible by three keep the stock byte. A block of 96 ends on position 95,
        // which is changed; one of 97 ends on position 96, which is not, so its last change is at
        // 95 too.
        const qsizetype lastChanged = (length - 1) % 3 == 0 ? length - 2 : length - 1;
        QCOMPARE(region.offset, SampleData::blockOffsets[size_t(block)] + 1);
        // The region runs from position 1 to the last changed one, so its length equals that
        // position: 95 for a block of 96. The single unchanged bytes in between do not split it.
        QCOMPARE(region.length, lastChanged);
        // (length + 2) / 3 rounds up to the number of unchanged positions: 32 of 96 leave 64
        // changed, 171 of 512 leave 341.
        QCOMPARE(region.changedBytes, length - (length + 2) / 3);
        // The excerpt of a region stops at 64 bytes, however long the region is.
        QCOMPARE(region.before.size(), std::min<qsizetype>(lastChanged, 64));
        for (qsizetype i = 0; i < region.before.size(); ++i) {
            // Index i of the region is position i + 1 of the block: i = 0 and 1 are changed, i = 2
            // is position 3 and is not.
            const bool shifted = (i + 1) % 3 != 0;
            // The sum is cast back to a byte so that it wraps as the tuned byte does: 250 + 7
            // gives 1.
            QCOMPARE(quint8(region.after[i]), quint8(quint8(region.before[i]) + (shifted ? 7 : 0)));
        }
        changed += region.changedBytes;
    }
    QCOMPARE(result.changedBytes, changed);
}

} // namespace

class TestSampleData : public QObject {
    Q_OBJECT

private slots:
    void theDemonstrationClient()
    {
        TempLibrary library(LibraryID::account(3));
        QVERIFY(library.isValid());
        const FileResult<std::shared_ptr<Client>> created = SampleData::create(library.context());
        QVERIFY(created.ok());
        const std::shared_ptr<Client> client = *created;
        QCOMPARE(client->modelContext(), &library.context());
        QCOMPARE(client->phone(), QStringLiteral("+32 470 00 00 00"));
        QCOMPARE(client->street(), QStringLiteral("Rue de l'Exemple 1"));
        QCOMPARE(client->postalCode(), QStringLiteral("1000"));
        QCOMPARE(client->city(), QStringLiteral("Bruxelles"));
        QCOMPARE(client->country(), QStringLiteral("Belgique"));
        QCOMPARE(client->notes(), QStringLiteral("Client de démonstration — vous pouvez le supprimer."));
        // Only the form of these three is fixed, so their text can change without breaking the
        // test.
        QVERIFY(!client->firstName().isEmpty() && !client->lastName().isEmpty() && client->email().contains(u'@'));

        QCOMPARE(client->vehicles().size(), 1);
        const std::shared_ptr<Vehicle> vehicle = client->vehicles().first();
        QCOMPARE(vehicle->brand(), QStringLiteral("Volkswagen"));
        QCOMPARE(vehicle->model(), QStringLiteral("Golf 7 GTD"));
        QCOMPARE(vehicle->engine(), QStringLiteral("2.0 TDI 184"));
        QCOMPARE(vehicle->year(), 2018);
        QCOMPARE(vehicle->plate(), QStringLiteral("1-ABC-123"));
        QCOMPARE(vehicle->vin(), QStringLiteral("WVWZZZAUZJW000000"));
        QCOMPARE(vehicle->gearbox(), QStringLiteral("DSG / Double embrayage"));
        QCOMPARE(vehicle->ecu(), QStringLiteral("Bosch EDC17C74"));
        QCOMPARE(vehicle->tcu(), QStringLiteral("DQ250"));
        QCOMPARE(vehicle->mileage(), 98500);

        QCOMPARE(vehicle->jobs().size(), 1);
        const std::shared_ptr<Job> job = vehicle->jobs().first();
        QCOMPARE(job->service(), QStringLiteral("Pack All In"));
        QCOMPARE(job->stage(), QStringLiteral("Stage 1"));
        QCOMPARE(job->jobStatus(), JobStatus::done);
        QCOMPARE(job->tool(), QStringLiteral("KESS3"));
        QCOMPARE(job->readMethod(), QStringLiteral("OBD"));
        QCOMPARE(job->mileage(), 98500);
        QCOMPARE(job->price(), 499.0);
        QVERIFY(job->paid());
        QCOMPARE(job->notes(), QStringLiteral("Lecture OBD OK. Logs avant/après conformes."));
        // The files hang on the vehicle, where they are looked up below, and not on the job.
        QVERIFY(job->files().isEmpty());

        const std::optional<PowerCurve> curve = PowerCurve::make(*job);
        QVERIFY(curve.has_value());
        QCOMPARE(curve->minRPM, 1400);
        QCOMPARE(curve->stockHP, 184);
        QCOMPARE(curve->stockNm, 380);
        QCOMPARE(curve->tunedHP, 225);
        QCOMPARE(curve->tunedNm, 450);

        // The two files on the vehicle compare into one region per changed block.
        const auto originals = vehicle->files(FileKind::original);
        const auto tuned = vehicle->files(FileKind::modified);
        QCOMPARE(vehicle->files().size(), 2);
        QCOMPARE(originals.size(), 1);
        QCOMPARE(tuned.size(), 1);
        QCOMPARE(originals.first()->originalName(), QStringLiteral("GolfGTD_EDC17C74_ori.bin"));
        QCOMPARE(tuned.first()->originalName(), QStringLiteral("GolfGTD_EDC17C74_stage1.bin"));
        for (const auto& file : {originals.first(), tuned.first()}) {
            QCOMPARE(file->size(), SampleData::fileSize);
            // The digest is computed again from the file on disk, so stored bytes that differ from
            // their record fail here.
            QCOMPARE(FileFixtures::sha256sum(*FileStore::locate(*file)), file->sha256());
        }
        QVERIFY(originals.first()->sha256() != tuned.first()->sha256());

        const std::optional<FileStore::DiffResult> diff
            = FileStore::compare(*FileStore::locate(*originals.first()), *FileStore::locate(*tuned.first()));
        QVERIFY(diff.has_value());
        QCOMPARE(diff->regionCount, 5);
        // The lengths drawn by create are not known here, so they are worked back from the
        // regions. A region of 95 comes from a block of 96 or 97; 97 is taken, and both have 64
        // changed bytes. A region of 511 can only come from 512. The last changed position is
        // never a multiple of three, and checkFiveBlocks rejects a region of such a length.
        std::array<qsizetype, 5> lengths{};
        for (size_t block = 0; block < 5; ++block) {
            // A block's length shows in its region's, up to an unchanged last byte, which changes nothing below.
            const qint64 seen = diff->regions[qsizetype(block)].length;
            lengths[block] = seen % 3 == 1 ? seen + 1 : seen + 2;
            QVERIFY(lengths[block] >= SampleData::minBlockLength && lengths[block] <= SampleData::maxBlockLength);
        }
        checkFiveBlocks(*diff, lengths);
        // Five shortest blocks change 5 * 64 = 320 bytes, five longest 5 * 341 = 1705.
        QVERIFY(diff->changedBytes >= 320 && diff->changedBytes <= 1705);
    }

    // The shortest and the longest blocks, against the comparison: 64 and 341 changed bytes.
    void tunedCopyAtTheBounds()
    {
        QTemporaryDir dir;
        const QByteArray stock = FileFixtures::randomBytes(SampleData::fileSize, 21);
        // The lengths are given instead of inferred, so here the region lengths are checked
        // independently of the comparison's own result.
        const std::array<qsizetype, 5> lengths{96, 512, 96, 512, 96};
        const QString a = dir.filePath(QStringLiteral("a.bin"));
        const QString b = dir.filePath(QStringLiteral("b.bin"));
        QVERIFY(FileFixtures::writeFile(a, stock));
        QVERIFY(FileFixtures::writeFile(b, SampleData::tuned(stock, lengths)));
        const std::optional<FileStore::DiffResult> diff = FileStore::compare(a, b);
        QVERIFY(diff.has_value());
        checkFiveBlocks(*diff, lengths);
        QCOMPARE(diff->changedBytes, 3 * 64 + 2 * 341);
    }

    // Nothing is reused between calls: each adds one client and two files, and the stock content
    // itself differs, as the digests show.
    void twoCallsMakeTwoClients()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        QTemporaryDir temporary;
        // Made after the library and the watched folder, so that only what create leaves in the
        // temporary folder can show up there.
        const TemporaryFolder redirected(temporary.path());
        const auto first = SampleData::create(library.context());
        const auto second = SampleData::create(library.context());
        QVERIFY(first.ok() && second.ok());
        QVERIFY((*first)->uuid() != (*second)->uuid());
        QCOMPARE(library.context().fetchCount<Client>(), 2);
        QCOMPARE(library.context().fetchCount<TuneFile>(), 4);
        QVERIFY((*first)->vehicles().first()->files().first()->sha256()
            != (*second)->vehicles().first()->files().first()->sha256());
        QVERIFY(QDir(temporary.path()).isEmpty());
    }

    // A failure is given as it is; the records made so far stay and no working file is left.
    void failures()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        QTemporaryDir temporary;

        // The library cannot store files: a file stands where the "Files" folder would go.
        const QString files = library.files();
        // The folder has to go first, since a file cannot take the name of an existing folder.
        QVERIFY(QDir(files).removeRecursively());
        QVERIFY(FileFixtures::writeFile(files, "not a folder"));
        {
            const TemporaryFolder redirected(temporary.path());
            const FileResult<std::shared_ptr<Client>> blocked = SampleData::create(library.context());
            QVERIFY(!blocked.ok());
            QCOMPARE(blocked.error().code, FileError::Code::cannotCreateFolder);
        }
        QVERIFY(QDir(temporary.path()).isEmpty());
        // The client and its job are recorded before the first file is stored, so they outlive the
        // failure; no file record is made.
        QCOMPARE(library.context().fetchCount<Client>(), 1);
        QCOMPARE(library.context().fetchCount<Job>(), 1);
        QCOMPARE(library.context().fetchCount<TuneFile>(), 0);

        // No working folder can be made.
        const QString notAFolder = temporary.filePath(QStringLiteral("file"));
        // Written only after the check that the folder is empty, which this file would break.
        QVERIFY(FileFixtures::writeFile(notAFolder, "x"));
        {
            const TemporaryFolder redirected(notAFolder);
            const FileResult<std::shared_ptr<Client>> noFolder = SampleData::create(library.context());
            QVERIFY(!noFolder.ok());
            QCOMPARE(noFolder.error().code, FileError::Code::cannotCreateFolder);
        }
        // One more than before: the client is recorded before the working folder is asked for.
        QCOMPARE(library.context().fetchCount<Client>(), 2);
    }

    void notificationNames()
    {
        QCOMPARE(AppNotifications::mervNewClient, QStringLiteral("mervNewClient"));
        QCOMPARE(AppNotifications::mervSearch, QStringLiteral("mervSearch"));
        QCOMPARE(AppNotifications::mervCustomize, QStringLiteral("mervCustomize"));
        QCOMPARE(AppNotifications::mervSampleData, QStringLiteral("mervSampleData"));
        // The spy has to be connected before the post. The signal is counted straight afterwards
        // with no event loop running, so it must be emitted within post itself.
        QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);
        AppNotifications::shared().post(AppNotifications::mervSampleData);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), QStringLiteral("mervSampleData"));
    }
};

// Runs the private slots under a QCoreApplication, without a display. The moc include below it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_SampleData.moc"
