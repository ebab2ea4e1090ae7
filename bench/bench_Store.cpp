// Opening, loading and saving the store of a busy workshop's ten years.
//
//   bench_Store [folder]
//
// Generates the library in the folder (a temporary one by default), then prints (a) the open and load time and its
// ratio to the sqlite3 program reading every row, on all cores, then with both pinned to one core (taskset), and the
// load on all cores against the load on one, (b) the time to save one changed record in this library and in a
// library of 1 000 records, (c) the peak memory after the load. The load runs in a child process of its own, so
// that the memory of the generation does not count. Before each timed read, the store's files are synced to the disk
// and dropped from the page cache, so that the load and sqlite3 read the store from the disk, as the first open after
// the machine started does, and not what the generation has just left in memory.

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

using namespace BenchSupport;
using namespace TenYearLibrary;

// The child: opens the store, and answers with the time it took and its peak memory.
int loadOnly(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    auto context = openOrDie(folder);
    const qint64 elapsed = timer.nsecsElapsed();
    print(QStringLiteral("%1 %2 %3").arg(elapsed).arg(statusKilobytes("VmHWM:")).arg(context->fetchCount<TuneFile>()));
    return 0;
}

// Writes the folder's files out to the disk and drops them from the page cache.
void dropFromPageCache(const QString& folder)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        const int descriptor = ::open(QFile::encodeName(file.filePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        if (::fsync(descriptor) != 0 || ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            print(QStringLiteral("Le cache de %1 n’a pas pu être vidé.").arg(file.fileName()));
            std::exit(1);
        }
        ::close(descriptor);
    }
}

// The program and arguments of a child process, pinned to one core when a core is given.
std::pair<QString, QStringList> onCore(int core, const QString& program, const QStringList& arguments)
{
    if (core < 0)
        return {program, arguments};
    return {QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), QString::number(core), program} + arguments};
}

qint64 sqliteReadAll(const QString& path, int core)
{
    QStringList selects;
    for (const char* table :
        {"Client", "Vehicle", "Job", "TuneFile", "PendingDeletion", "BillingDocument", "BillingSettings", "Expense"})
        selects << QStringLiteral("SELECT * FROM \"%1\";").arg(QLatin1String(table));
    const auto [program, arguments] = onCore(core, QStringLiteral("sqlite3"), {path, selects.join(u' ')});
    QList<qint64> runs;
    for (int i = 0; i < 5; ++i) {
        dropFromPageCache(QFileInfo(path).absolutePath());
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        process.waitForFinished(-1);
        runs << timer.nsecsElapsed();
        if (process.exitCode() != 0) {
            print(QStringLiteral("sqlite3 a échoué."));
            std::exit(1);
        }
    }
    return median(runs);
}

qint64 loadInChild(const QString& folder, int core, qint64& peakKilobytes)
{
    const auto [program, arguments]
        = onCore(core, QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), folder});
    QList<qint64> runs;
    for (int i = 0; i < 5; ++i) {
        dropFromPageCache(folder);
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(-1);
        const QList<QByteArray> answer = process.readAllStandardOutput().trimmed().split(' ');
        if (answer.size() != 3) {
            print(QStringLiteral("Le chargement a échoué."));
            std::exit(1);
        }
        runs << answer.at(0).toLongLong();
        peakKilobytes = std::max(peakKilobytes, answer.at(1).toLongLong());
    }
    return median(runs);
}

// The last core this process may run on: the one both programs are pinned to.
int lastCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    for (int core = CPU_SETSIZE - 1; core > 0; --core) {
        if (CPU_ISSET(core, &allowed))
            return core;
    }
    return 0;
}

QString ratio(qint64 measured, qint64 reference)
{
    return QString::number(double(measured) / double(reference), 'f', 2);
}

// Median time of a save after one edit of one job.
qint64 saveOneEdit(const QString& folder)
{
    auto context = openOrDie(folder);
    const auto jobs = context->fetch<Job>();
    QList<qint64> runs;
    for (int i = 0; i < 21; ++i) {
        jobs.at((i * 7919) % jobs.size())->setNotes(QStringLiteral("Note %1").arg(i));
        QElapsedTimer timer;
        timer.start();
        if (!context->save()) {
            print(QStringLiteral("Enregistrement impossible."));
            std::exit(1);
        }
        runs << timer.nsecsElapsed();
    }
    return median(runs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--load")
        return loadOnly(arguments.at(2));

    QTemporaryDir temporary;
    const QString root = arguments.size() > 1 ? arguments.at(1) : temporary.path();
    const QString busy = QDir(root).filePath(QStringLiteral("busy"));
    const QString small = QDir(root).filePath(QStringLiteral("small"));
    QDir(busy).removeRecursively();
    QDir(small).removeRecursively();
    QDir().mkpath(busy);
    QDir().mkpath(small);

    QElapsedTimer timer;
    timer.start();
    generate(busy, busyWorkshop);
    const qint64 generation = timer.nsecsElapsed();
    generate(small, smallWorkshop);
    const QString busyFile = QDir(busy).filePath(ModelContext::storeFileName);
    print(QStringLiteral("Library: %1 clients, %2 vehicles, %3 jobs, %4 tune files, %5 documents of 3 lines, %6 "
                         "expenses; %7 MB on disk, written in one save in %8 s, read from the disk below")
              .arg(busyWorkshop.clients)
              .arg(busyWorkshop.vehicles)
              .arg(busyWorkshop.jobs)
              .arg(busyWorkshop.files)
              .arg(busyWorkshop.documents)
              .arg(busyWorkshop.expenses)
              .arg(double(QFileInfo(busyFile).size()) / 1e6, 0, 'f', 1)
              .arg(double(generation) / 1e9, 0, 'f', 1));

    qint64 peakKilobytes = 0;
    const qint64 load = loadInChild(busy, -1, peakKilobytes);
    const qint64 sqlite = sqliteReadAll(busyFile, -1);
    print(
        QStringLiteral("(a) open + load on all cores: %1 ms; sqlite3 reading every row: %2 ms; ratio %3 (goal <= 1.5)")
            .arg(milliseconds(load), 0, 'f', 0)
            .arg(milliseconds(sqlite), 0, 'f', 0)
            .arg(ratio(load, sqlite)));
    const int core = lastCore();
    qint64 pinnedPeakKilobytes = 0;
    const qint64 pinnedLoad = loadInChild(busy, core, pinnedPeakKilobytes);
    const qint64 pinnedSqlite = sqliteReadAll(busyFile, core);
    print(QStringLiteral("(a) open + load on core %1 alone: %2 ms; sqlite3 on that core: %3 ms; ratio %4 (goal <= 2.5)")
              .arg(core)
              .arg(milliseconds(pinnedLoad), 0, 'f', 0)
              .arg(milliseconds(pinnedSqlite), 0, 'f', 0)
              .arg(ratio(pinnedLoad, pinnedSqlite)));
    print(QStringLiteral("(a) open + load on all cores against one core: %1 ms against %2 ms; ratio %3 (goal <= 1)")
              .arg(milliseconds(load), 0, 'f', 0)
              .arg(milliseconds(pinnedLoad), 0, 'f', 0)
              .arg(ratio(load, pinnedLoad)));

    const qint64 saveBusy = saveOneEdit(busy);
    const qint64 saveSmall = saveOneEdit(small);
    print(QStringLiteral("(b) save of one changed record: %1 ms in this library, %2 ms in a library of 1 000 records; "
                         "ratio %3 (goal <= 2)")
              .arg(milliseconds(saveBusy), 0, 'f', 2)
              .arg(milliseconds(saveSmall), 0, 'f', 2)
              .arg(double(saveBusy) / double(saveSmall), 0, 'f', 2));

    print(QStringLiteral("(c) peak memory after load: %1 MB (goal <= 300 MB)")
              .arg(double(peakKilobytes) / 1024, 0, 'f', 0));
    return 0;
}
