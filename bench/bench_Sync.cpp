// The synchronisation against the test account server on this machine.
//
//   bench_Sync
//
// Prints (a) the cost per record of pushing a library of mixed records (tune files of 1 KB with their contents,
// documents of three lines) from library A and pulling it into an empty library B, at 1 000 and 10 000 records;
// (b) the time of a synchronisation with nothing new, after a full one, in libraries of 1 000 and 100 000 records;
// (c) the peak resident memory after (a).

#include "FakeServer.h"
#include "TestStore.h"
#include "support/ClientTree.h"

#include "account/APIClient.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Settings.h"
#include "platform/UuidText.h"
#include "sync/SyncEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct Library {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("library"));
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<SyncEngine> engine;

    Library(FakeServer& server, QNetworkAccessManager& network, qint64 account, const QString& token)
    {
        settings.setValue(APIClient::serverKey, server.baseUrl());
        QDir().mkpath(folder);
        context = TestStore::open(folder);
        engine = std::make_unique<SyncEngine>(context.get(), account, APIClient(&network, &settings), &settings, folder,
            [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
    }
    ~Library()
    {
        engine.reset();
        context.reset();
    }
    // Runs the event loop until the run ends, however long it takes.
    bool sync()
    {
        QEventLoop loop;
        bool finished = false;
        const auto run = [&]() -> QCoro::Task<void> {
            co_await engine->sync();
            finished = true;
            loop.quit();
        };
        auto task = run();
        if (!finished)
            loop.exec();
        return engine->status() == SyncEngine::Status::idle();
    }
};

// Six records per round: a client, its vehicle, a job, a tune file of 1 KB, a document of three lines, an expense.
void fill(Library& library, int records)
{
    ModelContext& context = *library.context;
    const QByteArray bytes(1024, 'x');
    for (int i = 0; i < records / 6; ++i) {
        const std::shared_ptr<Job> job = BenchSupport::addClientTree(context, i);
        const std::shared_ptr<Client> client = job->vehicle()->client();

        QByteArray content = bytes;
        content.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
        const QString uuid = UuidText::make();
        QDir().mkpath(library.folder + QStringLiteral("/Files/") + uuid);
        QFile out(library.folder + QStringLiteral("/Files/") + uuid + QStringLiteral("/ori.bin"));
        out.open(QIODevice::WriteOnly);
        out.write(content);
        out.close();
        auto file = std::make_shared<TuneFile>(FileKind::original, QStringLiteral("ori.bin"),
            uuid + QStringLiteral("/ori.bin"), content.size(),
            QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
        file->setUuid(uuid);
        FileOwner(job).append(file);

        auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
        QList<DocumentLine> lines;
        for (int line = 0; line < 3; ++line) {
            DocumentLine l;
            l.description = QStringLiteral("Ligne %1").arg(line);
            l.unitCents = 10000 + line;
            lines.append(l);
        }
        document->setLines(lines);
        document->setClient(client);
        context.insert(document);
        auto expense = std::make_shared<Expense>();
        expense->setSupplier(QStringLiteral("Fournisseur %1").arg(i));
        context.insert(expense);
    }
    (void)context.save();
}

long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

struct Account {
    qint64 id;
    QString token;
};

Account newAccount(FakeServer& server)
{
    static int count = 0;
    FakeServer::Account& account
        = server.addAccount(QStringLiteral("atelier%1@example.be").arg(++count), QStringLiteral("secret123"));
    return {account.id, server.issueToken(account.id)};
}

// Push of A then pull into an empty B, in seconds per record.
double pushThenPull(FakeServer& server, QNetworkAccessManager& network, int records)
{
    const Account account = newAccount(server);
    Library a(server, network, account.id, account.token);
    fill(a, records);
    Library b(server, network, account.id, account.token);
    QElapsedTimer timer;
    timer.start();
    const bool ok = a.sync() && b.sync();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ok || b.context->fetchCount<TuneFile>() != records / 6)
        std::printf("the synchronisation of %d records failed\n", records);
    std::printf("push and pull of %d records: %.3f s, %.1f µs per record\n", records, seconds, seconds / records * 1e6);
    return seconds / records;
}

// The mean time of a synchronisation with nothing new.
double idleSync(FakeServer& server, QNetworkAccessManager& network, int records)
{
    const Account account = newAccount(server);
    Library a(server, network, account.id, account.token);
    fill(a, records);
    a.sync();
    a.sync();
    constexpr int runs = 20;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        a.sync();
    const double seconds = double(timer.nsecsElapsed()) / 1e9 / runs;
    std::printf("sync with nothing new in %d records: %.2f ms\n", records, seconds * 1e3);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    FakeServer server;
    QNetworkAccessManager network;

    const double small = pushThenPull(server, network, 1000);
    const double large = pushThenPull(server, network, 10000);
    const long peak = peakMegabytes();
    const double linear = large / small;
    const double idleSmall = idleSync(server, network, 1000);
    const double idleLarge = idleSync(server, network, 100000);
    const double idle = idleLarge / idleSmall;

    std::printf("(a) per-record cost at 10 000 / at 1 000: ratio %.2f (goal <= 1.5)\n", linear);
    std::printf("(b) sync with nothing new, 100 000 / 1 000 records: ratio %.2f (goal <= 2)\n", idle);
    std::printf("(c) peak resident memory after (a): %ld MB (goal <= 300 MB)\n", peak);
    std::printf("linear ratio: %.2f\n", linear);
    std::printf("idle ratio: %.2f\n", idle);
    std::printf("peak memory: %ld MB\n", peak);
    return 0;
}
