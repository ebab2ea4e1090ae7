/*
 * Checks the byte comparison of two files against the cmp program and against figures worked out
 * by hand. The test writes files into a temporary folder, has them compared, and looks at the
 * sizes, the count of changed bytes and the regions, which join differences lying close together
 * and carry a sample of the bytes from both sides. Other cases cover files that cannot be read, a
 * file shortened by another thread during the comparison, and the awaited form of the call, which
 * must give the same result as the direct one.
 */
#include "CmpReference.h"
#include "FileFixtures.h"
#include "library/FileStore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using CmpReference::CmpDifference;
using CmpReference::CmpReport;
using CmpReference::expectedFrom;
using CmpReference::runCmp;
using FileFixtures::randomBytes;
using FileFixtures::writeFile;
using FileStore::DiffRegion;
using FileStore::DiffResult;

namespace {

// A copy of a with the bytes at the given positions changed.
QByteArray changed(QByteArray a, const QList<qsizetype>& positions)
{
    // XOR with a value other than zero changes any byte, so each listed position really differs.
    // Positions must lie inside the array and be distinct, as a second XOR would restore the byte.
    for (const qsizetype i : positions)
        a[i] = char(a[i] ^ 0x5A);
    return a;
}

} // namespace

class TestByteComparison : public QObject {
    Q_OBJECT

private:
    // One folder serves all the slots and is removed with the test object. Names such as a.bin and
    // pair.bin are reused, so a slot writes its files before comparing them.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Runs before the other slots; if it fails, Qt Test does not run them.
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("cmp")).isEmpty(), "cmp is missing");
    }

    void agreesWithCmp_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");

        const QByteArray twoMiB = randomBytes(2 << 20, 1);
        QTest::newRow("equal 2 MiB") << twoMiB << twoMiB;
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("sizes 10 and 11") << QByteArray(10, 'a') << QByteArray(11, 'b');
        QTest::newRow("first byte") << twoMiB << changed(twoMiB, {0});
        QTest::newRow("last byte") << twoMiB << changed(twoMiB, {twoMiB.size() - 1});
        // 13 bytes are not a whole number of 4- or 8-byte words, so byte 12 is reached only by
        // code that handles the remainder.
        QTest::newRow("tail after the last word") << QByteArray(13, 'x') << changed(QByteArray(13, 'x'), {12});
        // This row and the next stand on both sides of the merge limit: positions 16 apart share a
        // region, positions 17 apart do not.
        QTest::newRow("16 apart") << QByteArray(100, 'x') << changed(QByteArray(100, 'x'), {10, 26});
        QTest::newRow("17 apart") << QByteArray(100, 'x') << changed(QByteArray(100, 'x'), {10, 27});

        QList<qsizetype> run;
        for (qsizetype i = 1000; i < 1100; ++i)
            run.append(i);
        QTest::newRow("run of 100") << twoMiB << changed(twoMiB, run);
        // The files are read a mebibyte at a time: a region, and its sample, may run over from one block to the next.
        const qsizetype mib = 1 << 20;
        // The steps between the first five positions are 10, 16, 9 and 7, none above 16, so they
        // form one region of 43 bytes across the boundary. The last byte of the file is a region
        // of its own.
        QTest::newRow("region over a block's end")
            << twoMiB << changed(twoMiB, {mib - 30, mib - 20, mib - 4, mib + 5, mib + 12, 2 * mib - 1});
        QTest::newRow("region starting at a block's last byte") << twoMiB << changed(twoMiB, {mib - 1, mib + 15});

        // Steps of 20 exceed the merge limit, so no two positions join. 6000 regions are more than
        // the 5000 whose details are kept.
        QList<qsizetype> isolated;
        for (qsizetype i = 0; i < 6000; ++i)
            isolated.append(7 + 20 * i);
        QTest::newRow("6000 regions") << twoMiB << changed(twoMiB, isolated);

        // Runs of changed bytes with gaps of every length around the merge gap, including equal changed values.
        QRandomGenerator generator(2);
        QByteArray scattered = randomBytes(1 << 20, 3);
        const QByteArray original = scattered;
        for (qsizetype i = generator.bounded(40); i < scattered.size();) {
            const int length = generator.bounded(1, 12);
            // Adding 1 to 255 never gives the same byte back, since the upper bound of bounded()
            // is excluded. Each run therefore consists of real differences.
            for (int k = 0; k < length && i < scattered.size(); ++k, ++i)
                scattered[i] = char(scattered[i] + generator.bounded(1, 256));
            i += generator.bounded(1, 40);
        }
        QTest::newRow("scattered runs") << original << scattered;
    }

    void agreesWithCmp()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QVERIFY(writeFile(path(QStringLiteral("a.bin")), a));
        QVERIFY(writeFile(path(QStringLiteral("b.bin")), b));

        const CmpReport report = runCmp(path(QStringLiteral("a.bin")), path(QStringLiteral("b.bin")));
        const std::optional<DiffResult> result
            = FileStore::compare(path(QStringLiteral("a.bin")), path(QStringLiteral("b.bin")));
        QVERIFY(result.has_value());
        // The expected result is built from cmp's report. The numbers are compared one by one
        // first, so a failure shows which one is off; the last check covers the contents of the
        // regions.
        const DiffResult expected = expectedFrom(report, a, b);
        QCOMPARE(result->sizeA, expected.sizeA);
        QCOMPARE(result->sizeB, expected.sizeB);
        QCOMPARE(result->changedBytes, expected.changedBytes);
        QCOMPARE(result->regionCount, expected.regionCount);
        QCOMPARE(result->regions.size(), expected.regions.size());
        QVERIFY(*result == expected);

        // cmp's bytes are those of the samples at every differing position they cover.
        qsizetype region = 0;
        for (const CmpDifference& d : report.differences) {
            // Differences and regions both go up by offset, so a single index moves forward
            // through the regions and never has to go back.
            while (region < result->regions.size()
                && d.offset >= result->regions[region].offset + result->regions[region].length)
                ++region;
            // Differences beyond the last kept region have no sample to be checked against.
            if (region == result->regions.size())
                break;
            const DiffRegion& r = result->regions[region];
            // A sample may be shorter than its region. In the run of 100 starting at 1000 it
            // covers 64 bytes, so offsets 1064 to 1099 are passed over.
            if (d.offset - r.offset < r.before.size()) {
                QCOMPARE(uchar(r.before[d.offset - r.offset]), d.a);
                QCOMPARE(uchar(r.after[d.offset - r.offset]), d.b);
            }
        }
    }

    void namedCases()
    {
        // A uniform base makes the expected figures easy to derive by hand, without relying on cmp
        // or on the code that reads its report.
        const QByteArray base(200000, 'x');
        QVERIFY(writeFile(path(QStringLiteral("base.bin")), base));

        QVERIFY(writeFile(path(QStringLiteral("pair.bin")), changed(base, {10, 26})));
        std::optional<DiffResult> result = FileStore::compare(path("base.bin"), path("pair.bin"));
        QVERIFY(result.has_value());
        QCOMPARE(result->regions.size(), 1);
        QCOMPARE(result->regions[0].offset, 10);
        // The length counts both ends and the unchanged bytes between them: 26 - 10 + 1 = 17, of
        // which 2 changed.
        QCOMPARE(result->regions[0].length, 17);
        QCOMPARE(result->regions[0].changedBytes, 2);
        QCOMPARE(result->regions[0].before.size(), 17);
        QCOMPARE(result->regions[0].after.size(), 17);

        QVERIFY(writeFile(path(QStringLiteral("pair.bin")), changed(base, {10, 27})));
        result = FileStore::compare(path("base.bin"), path("pair.bin"));
        QCOMPARE(result->regionCount, 2);
        QCOMPARE(result->changedBytes, 2);
        QCOMPARE(result->regions[1].offset, 27);
        QCOMPARE(result->regions[1].length, 1);

        QList<qsizetype> isolated;
        for (qsizetype i = 0; i < 6000; ++i)
            isolated.append(20 * i);
        QVERIFY(writeFile(path(QStringLiteral("pair.bin")), changed(base, isolated)));
        result = FileStore::compare(path("base.bin"), path("pair.bin"));
        // The list stops at 5000 regions, the last starting at 20 * 4999 = 99980, but the two
        // counts below still cover all 6000.
        QCOMPARE(result->regions.size(), 5000);
        QCOMPARE(result->regions.last().offset, 20 * 4999);
        QCOMPARE(result->regionCount, 6000);
        QCOMPARE(result->changedBytes, 6000);

        QList<qsizetype> run;
        for (qsizetype i = 500; i < 600; ++i)
            run.append(i);
        const QByteArray hundred = changed(base, run);
        QVERIFY(writeFile(path(QStringLiteral("pair.bin")), hundred));
        result = FileStore::compare(path("base.bin"), path("pair.bin"));
        QCOMPARE(result->regions.size(), 1);
        QCOMPARE(result->regions[0].length, 100);
        QCOMPARE(result->regions[0].changedBytes, 100);
        // Samples stop at 64 bytes even though the region has 100.
        QCOMPARE(result->regions[0].before, base.mid(500, 64));
        QCOMPARE(result->regions[0].after, hundred.mid(500, 64));
    }

    void unreadableFilesGiveNothing()
    {
        QVERIFY(writeFile(path(QStringLiteral("present.bin")), "abc"));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        QVERIFY(!FileStore::compare(path("present.bin"), path("missing.bin")).has_value());
        QVERIFY(!FileStore::compare(path("missing.bin"), path("present.bin")).has_value());
        QVERIFY(!FileStore::compare(path("present.bin"), path("folder")).has_value());
        QVERIFY(!QCoro::waitFor(FileStore::diff(path("present.bin"), path("missing.bin"))).has_value());
    }

    // A file cut short while it is compared ends the comparison as unreadable, or as files of different sizes when
    // it was cut before being opened, or whole when the comparison was over first; never a fault of the process.
    void fileCutShortWhileCompared()
    {
        const QByteArray a = randomBytes(32 << 20, 5);
        QVERIFY(writeFile(path(QStringLiteral("whole.bin")), a));
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Written anew each time because the attempt before has shortened it.
            QVERIFY(writeFile(path(QStringLiteral("cut.bin")), a));
            std::atomic<bool> started = false;
            std::optional<DiffResult> result;
            std::thread worker([&] {
                started = true;
                result = FileStore::compare(path(QStringLiteral("whole.bin")), path(QStringLiteral("cut.bin")));
            });
            // Waits until the worker is about to compare, so that the cut falls near the start of
            // its work. The exact moment stays open, which is why several outcomes are accepted
            // below.
            while (!started)
                std::this_thread::yield();
            // The new size differs per attempt, from half the file upwards in steps of 4099 bytes.
            QFile::resize(path(QStringLiteral("cut.bin")), a.size() / 2 + attempt * 4099);
            // The result is a plain variable written by the worker; it may be read only once the
            // thread has ended.
            worker.join();
            if (!result)
                continue;
            // A smaller size means the file was cut before it was opened, and files of different
            // sizes have no regions. With the full size the two contents were equal, so no change
            // may be reported.
            if (result->sizeB != a.size())
                QCOMPARE(result->regionCount, 0);
            else
                QVERIFY(*result == DiffResult({a.size(), a.size(), 0, {}, 0}));
        }
    }

    // The scan runs on a worker thread; the awaiting coroutine resumes on its own thread with the same result.
    void awaitedResultComesBackOnTheCallingThread()
    {
        QByteArray a = randomBytes(1 << 20, 4);
        QVERIFY(writeFile(path(QStringLiteral("a.bin")), a));
        QVERIFY(writeFile(path(QStringLiteral("b.bin")), changed(a, {5, 6, 100, 900000})));

        std::optional<DiffResult> awaited;
        QThread* resumedOn = nullptr;
        // The coroutine uses its captures through the lambda object, so the lambda is kept in a
        // variable that outlives the wait. A temporary would be gone when the coroutine resumes.
        auto comparison = [&]() -> QCoro::Task<void> {
            awaited = co_await FileStore::diff(path(QStringLiteral("a.bin")), path(QStringLiteral("b.bin")));
            resumedOn = QThread::currentThread();
        };
        // Runs an event loop until the task is done, which lets the coroutine resume on this
        // thread.
        QCoro::waitFor(comparison());
        QCOMPARE(resumedOn, QThread::currentThread());
        QVERIFY(awaited.has_value());
        // Positions 5 and 6 join, while 100 and 900000 stand alone.
        QCOMPARE(awaited->regionCount, 3);
        QVERIFY(awaited == FileStore::compare(path(QStringLiteral("a.bin")), path(QStringLiteral("b.bin"))));
    }
};

QTEST_GUILESS_MAIN(TestByteComparison)
#include "tst_ByteComparison.moc"
