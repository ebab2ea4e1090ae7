// The import of the local mode's data into an account's library.
//
//   bench_LocalImport
//
// Prints (a) the cost per record of importing a local library of 1 000 and of 10 000 client trees (a client, its
// vehicle, a job with a tune file of 4 KB, an invoice, an expense with a receipt of 1 KB), ratio of the larger to
// the smaller; (b) the import of 200 stored files of 1 MB against `cp` of the same files followed by `sha256sum` of
// the copies, which is the least an import that verifies its copies can do (one read, one write, one digest per
// file); (c) the peak resident memory of the process (VmHWM), files being streamed, never held whole.

#include "BenchSupport.h"
#include "support/ClientTree.h"

#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Sha256.h"
#include "platform/UuidText.h"
#include "sync/LocalImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace BenchSupport;

namespace {

constexpr qint64 accountNumber = 4242;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        print(QStringLiteral("Écriture impossible : ") + path);
        std::exit(1);
    }
}

// Bytes of that size, different for each seed.
QByteArray content(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2166136261u ^ quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

std::shared_ptr<TuneFile> storedFile(
    const QString& files, const FileOwner& owner, const QByteArray& bytes, const QString& name)
{
    const QString uuid = UuidText::make();
    const QString storedPath = uuid + u'/' + name;
    writeFile(files + u'/' + storedPath, bytes);
    auto file = std::make_shared<TuneFile>(FileKind::original, name, storedPath, bytes.size(), Sha256::hex(bytes));
    file->setUuid(uuid);
    owner.append(file);
    return file;
}

// An application folder with a local library and an empty account library.
struct Folders {
    QTemporaryDir dir;
    QString local;
    QString account;

    Folders()
    {
        const QString root = dir.filePath(QStringLiteral("Mervalon"));
        local = FileStore::libraryFolder(root, LibraryID::local());
        account = FileStore::libraryFolder(root, LibraryID::account(accountNumber));
        QDir().mkpath(local);
        QDir().mkpath(account);
    }
    QString localFiles() const { return local + QStringLiteral("/Files"); }
};

// Six records per tree.
void fillTrees(const Folders& folders, int trees)
{
    auto context = openOrDie(folders.local);
    const QByteArray tune = content(4096, 1);
    const QByteArray receipt = content(1024, 2);
    for (int i = 0; i < trees; ++i) {
        const std::shared_ptr<Job> job = BenchSupport::addClientTree(*context, i);
        const std::shared_ptr<Client> client = job->vehicle()->client();
        QByteArray bytes = tune;
        bytes.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
        storedFile(folders.localFiles(), FileOwner(job), bytes, QStringLiteral("lecture.bin"));

        auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation");
        line.unitCents = 45000;
        document->setLines({line});
        document->setNumber(QStringLiteral("F2025-%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        document->setCounter(i + 1);
        document->setPeriod(QStringLiteral("2025"));
        document->setStatus(DocumentStatus::issued);
        context->insert(document);
        document->setClient(client);

        auto expense = std::make_shared<Expense>();
        expense->setSupplier(QStringLiteral("Fournisseur %1").arg(i));
        expense->setNetCents(10000 + i);
        QByteArray receiptBytes = receipt;
        receiptBytes.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
        expense->setReceiptName(QStringLiteral("facture.pdf"));
        expense->setReceiptSize(receiptBytes.size());
        expense->setReceiptSha256(Sha256::hex(receiptBytes));
        writeFile(folders.localFiles() + u'/' + expense->receiptPath(), receiptBytes);
        context->insert(expense);
    }
    if (!context->save()) {
        print(QStringLiteral("Enregistrement impossible"));
        std::exit(1);
    }
}

// The import alone, in nanoseconds; checks that everything came and that the local library was emptied.
qint64 timeImport(const Folders& folders, int expectedClients, int expectedFiles)
{
    auto account = openOrDie(folders.account);
    QElapsedTimer timer;
    timer.start();
    const auto imported = LocalImport::importLocal(*account, accountNumber, folders.local);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!imported || imported->clients != expectedClients || imported->cleanupError
        || account->fetchCount<TuneFile>() != expectedFiles) {
        print(QStringLiteral("L'import n'a pas tout importé : ")
            + (imported ? QString::number(imported->clients) : imported.error().description()));
        std::exit(1);
    }
    return elapsed;
}

double perRecord(int trees, int runs)
{
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        Folders folders;
        fillTrees(folders, trees);
        times.append(timeImport(folders, trees, trees));
    }
    const qint64 median = BenchSupport::median(times);
    const double perRecordMicroseconds = double(median) / 1e3 / (trees * 6.0);
    print(QStringLiteral("import of %1 client trees (%2 records): %3 ms, %4 µs per record")
              .arg(trees)
              .arg(trees * 6)
              .arg(milliseconds(median), 0, 'f', 1)
              .arg(perRecordMicroseconds, 0, 'f', 2));
    return perRecordMicroseconds;
}

// The import of 200 files of 1 MB, then cp and sha256sum of the same files, each in milliseconds (medians).
std::pair<double, double> copyAgainstTools()
{
    constexpr int count = 200;
    QList<qint64> importTimes;
    QList<qint64> toolTimes;
    for (int run = 0; run < 3; ++run) {
        Folders folders;
        {
            auto context = openOrDie(folders.local);
            auto client = std::make_shared<Client>();
            client->setLastName(QStringLiteral("Lambert"));
            context->insert(client);
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->setClient(client);
            auto job = std::make_shared<Job>();
            job->setVehicle(vehicle);
            for (int i = 0; i < count; ++i)
                storedFile(folders.localFiles(), FileOwner(job), content(1 << 20, 100 + i),
                    QStringLiteral("lecture-%1.bin").arg(i));
            (void)context->save();
        }

        // The tools on the same files, which the page cache holds as it holds them for the import.
        QStringList sources;
        for (const QString& folder : QDir(folders.localFiles()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& name : QDir(folders.localFiles() + u'/' + folder).entryList(QDir::Files))
                sources.append(folders.localFiles() + u'/' + folder + u'/' + name);
        }
        const QString target = folders.dir.filePath(QStringLiteral("cp"));
        QDir().mkpath(target);
        QElapsedTimer timer;
        timer.start();
        QProcess cp;
        cp.start(QStringLiteral("cp"), QStringList(sources) << target);
        cp.waitForFinished(-1);
        QStringList copies;
        for (const QString& name : QDir(target).entryList(QDir::Files))
            copies.append(target + u'/' + name);
        QProcess sum;
        sum.start(QStringLiteral("sha256sum"), copies);
        sum.waitForFinished(-1);
        toolTimes.append(timer.nsecsElapsed());
        if (copies.size() != count || sum.readAllStandardOutput().count('\n') != count) {
            print(QStringLiteral("cp et sha256sum n'ont pas traité les %1 fichiers").arg(count));
            std::exit(1);
        }

        importTimes.append(timeImport(folders, 1, count));
    }
    return {milliseconds(median(importTimes)), milliseconds(median(toolTimes))};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    const double small = perRecord(1000, 3);
    const double large = perRecord(10000, 1);
    const double linear = large / small;
    const auto [importMs, toolsMs] = copyAgainstTools();
    print(QStringLiteral("import of 200 files of 1 MB: %1 ms; cp + sha256sum of the same files: %2 ms")
              .arg(importMs, 0, 'f', 0)
              .arg(toolsMs, 0, 'f', 0));
    const double copy = importMs / toolsMs;
    const qint64 peak = statusKilobytes("VmHWM:") / 1024;

    print(QStringLiteral("(a) per-record cost at 10 000 / at 1 000 client trees: ratio %1 (goal <= 1.5)")
              .arg(linear, 0, 'f', 2));
    print(QStringLiteral("(b) import of 200 files of 1 MB / cp + sha256sum: ratio %1 (goal <= 2.5)")
              .arg(copy, 0, 'f', 2));
    print(QStringLiteral("(c) peak resident memory (VmHWM): %1 MB (goal <= 300 MB)").arg(peak));
    print(QStringLiteral("linear ratio: %1").arg(linear, 0, 'f', 2));
    print(QStringLiteral("copy ratio: %1").arg(copy, 0, 'f', 2));
    print(QStringLiteral("peak memory: %1 MB").arg(peak));
    return 0;
}
