// The synchronisation against the test account server on this machine.
//
//   bench_Sync
//
// Prints (a) the cost per record of pushing a library of mixed records (tune files of 1 KB with their contents,
// documents of three lines) from library A and pulling it into an empty library B, at 1 000 and 10 000 records;
// (b) the time of a synchronisation with nothing new, after a full one, in libraries of 1 000 and 100 000 records;
// (c) the peak resident memory after (a); (d) a tune file of 1 GiB uploaded from library A and downloaded into
// library B, against cp of the same file plus sha256sum of the copy, and (e) the memory that transfer adds to this
// process. For (d) and (e) the server runs in a process of its own (this program, started with --serve), so that
// what it holds is not counted here. (f) A pull of 40 pages of deletions into a library that remembers 100 000
// deletions and 100 000 changed contents, against the same pull remembering none, and (g) the size of the settings
// file after it. Started with --memories, it measures (f) and (g) alone.

#include "BenchSupport.h"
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
#include "platform/Sha256.h"
#include "platform/UuidText.h"
#include "sync/SyncChangedContents.h"
#include "sync/SyncEngine.h"
#include "sync/SyncState.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Library {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("library"));
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<ModelContext> library;
    ModelContext* context = nullptr; // the library's
    std::unique_ptr<SyncEngine> engine;

    Library(FakeServer& server, QNetworkAccessManager& network, qint64 account, const QString& token)
        : Library(server.baseUrl(), network, account, token)
    {
    }
    Library(const QString& baseUrl, QNetworkAccessManager& network, qint64 account, const QString& token)
    {
        settings.setValue(APIClient::serverKey, baseUrl);
        QDir().mkpath(folder);
        library = TestStore::open(folder);
        context = library.get();
        engine = std::make_unique<SyncEngine>(*library, account, APIClient(&network, &settings), &settings,
            [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
    }
    ~Library() { engine.reset(); }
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

// The account server alone, for another process: prints its address, account and token on one line, then serves
// until it is ended.
int serve()
{
    FakeServer server;
    const Account account = newAccount(server);
    std::printf(
        "%s %lld %s\n", qPrintable(server.baseUrl()), static_cast<long long>(account.id), qPrintable(account.token));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The peak memory reading starts again from what the process holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// (d) and (e): seconds of the transfer over seconds of cp + sha256sum, and the megabytes it added.
std::pair<double, double> largeFile(QNetworkAccessManager& network)
{
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForReadyRead(30000)) {
        std::printf("the server process did not start\n");
        return {-1, -1};
    }
    const QList<QByteArray> line = server.readLine().trimmed().split(' ');
    const QString baseUrl = QString::fromLatin1(line.value(0));
    const qint64 accountId = line.value(1).toLongLong();
    const QString token = QString::fromLatin1(line.value(2));

    constexpr qint64 size = qint64(1) << 30;
    Library a(baseUrl, network, accountId, token);
    const QString uuid = UuidText::make();
    const QString folder = a.folder + QStringLiteral("/Files/") + uuid;
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/lecture.bin");
    Sha256 hash;
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint64 state = 88172645463325252ull;
        for (qint64 written = 0; written < size; written += block.size()) {
            for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                std::memcpy(block.data() + i, &state, 8);
            }
            hash.add(block);
            out.write(block);
        }
    }
    const QString digest = hash.hex();

    // The same bytes copied and hashed by the system's tools.
    const QString copy = a.dir.filePath(QStringLiteral("copie.bin"));
    QElapsedTimer timer;
    timer.start();
    QProcess tools;
    tools.start(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sha256sum \"$1\""), path, copy});
    tools.waitForFinished(-1);
    const double baseline = double(timer.nsecsElapsed()) / 1e9;
    if (!tools.readAllStandardOutput().startsWith(digest.toLatin1()))
        std::printf("sha256sum disagrees with the digest written\n");
    QFile::remove(copy);

    auto owner = std::make_shared<Client>();
    owner->setLastName(QStringLiteral("Lenoir"));
    a.context->insert(owner);
    auto car = std::make_shared<Vehicle>();
    car->setClient(owner);
    auto file = std::make_shared<TuneFile>(
        FileKind::original, QStringLiteral("lecture.bin"), uuid + QStringLiteral("/lecture.bin"), size, digest);
    file->setUuid(uuid);
    FileOwner(car).append(file);
    (void)a.context->save();

    Library b(baseUrl, network, accountId, token);
    const qint64 idle = BenchSupport::statusKilobytes("VmRSS:");
    resetPeak();
    timer.restart();
    const bool up = a.sync() && file->uploadedSha() == digest;
    const double upload = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    const bool down = b.sync();
    const double download = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = BenchSupport::statusKilobytes("VmHWM:");
    QFile received(b.folder + QStringLiteral("/Files/") + uuid + QStringLiteral("/lecture.bin"));
    Sha256 check;
    if (received.open(QIODevice::ReadOnly)) {
        while (!received.atEnd())
            check.add(received.read(1 << 20));
    }
    if (!up || !down || check.hex() != digest)
        std::printf("the transfer of 1 GiB failed\n");
    std::printf("1 GiB: upload %.2f s, download %.2f s; cp + sha256sum %.2f s\n", upload, download, baseline);

    server.kill();
    server.waitForFinished();
    return {(upload + download) / baseline, double(peak - idle) / 1024};
}

// Remembered deletions and changed contents, as earlier runs would have left them.
void remember(ModelContext& context, int count)
{
    for (int i = 0; i < count; ++i) {
        context.remember(SyncDeletedRecords::memorySet, UuidText::make());
        const SyncChangedContent changed{QStringLiteral("/srv/atelier/Files/%1/ori.bin").arg(i), QString(64, u'a'),
            1024 + i, QDateTime::currentDateTimeUtc()};
        context.remember(SyncChangedContents::memorySet, UuidText::make(), SyncChangedContents::encode(changed));
    }
    (void)context.save();
}

struct PullRun {
    double seconds = 0;
    qint64 settingsBytes = 0;
};

// (f): a library of 1 200 clients learns of their deletion in 40 pages; the engine is made and runs once.
PullRun pullDeletions(FakeServer& server, QNetworkAccessManager& network, int remembered)
{
    constexpr int pages = 40;
    constexpr int perPage = 30;
    const Account account = newAccount(server);
    Library a(server, network, account.id, account.token);
    for (int i = 0; i < pages * perPage; ++i) {
        auto client = std::make_shared<Client>();
        client->setLastName(QStringLiteral("Client %1").arg(i));
        a.context->insert(client);
    }
    (void)a.context->save();
    if (!a.sync())
        std::printf("the first synchronisation failed\n");
    FakeServer::Account& stored = *server.account(account.id);
    for (const auto& client : a.context->fetch<Client>())
        stored.putRecord(QStringLiteral("client"), client->uuid(), {}, true);
    remember(*a.context, remembered);
    // What earlier runs wrote has long reached the store file itself.
    (void)a.context->saveAndCheckpoint();
    a.engine.reset();
    a.settings.sync();

    server.setPullPageSize(perPage);
    QElapsedTimer timer;
    timer.start();
    a.engine = std::make_unique<SyncEngine>(*a.library, account.id, APIClient(&network, &a.settings), &a.settings,
        [token = account.token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
    const bool ok = a.sync() && a.context->fetchCount<Client>() == 0;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    server.setPullPageSize(500);
    if (!ok)
        std::printf("the pull of deletions failed\n");
    a.settings.sync();
    return {seconds, QFileInfo(a.dir.filePath(QStringLiteral("settings.ini"))).size()};
}

// (f) and (g): seven rounds, each a run with memories beside one without, which goes first in every other round; the
// ratio is the median of the rounds' ratios, so that a slow spell of the disk weighs on both runs it compares.
std::pair<double, double> pullWithMemories(FakeServer& server, QNetworkAccessManager& network)
{
    constexpr int remembered = 100000;
    QList<qint64> none, many, ratios;
    qint64 settingsBytes = 0;
    for (int i = 0; i < 7; ++i) {
        const auto bare = [&] { none.append(qint64(pullDeletions(server, network, 0).seconds * 1e9)); };
        if (i % 2 == 0)
            bare();
        const PullRun run = pullDeletions(server, network, remembered);
        many.append(qint64(run.seconds * 1e9));
        settingsBytes = std::max(settingsBytes, run.settingsBytes);
        if (i % 2 == 1)
            bare();
        ratios.append(many.last() * 1000 / std::max<qint64>(none.last(), 1));
    }
    std::printf("pull of 40 pages: %.3f s remembering nothing, %.3f s remembering %d deletions and %d contents\n",
        double(BenchSupport::median(none)) / 1e9, double(BenchSupport::median(many)) / 1e9, remembered, remembered);
    return {double(BenchSupport::median(ratios)) / 1000, double(settingsBytes) / 1024};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve();
    FakeServer server;
    QNetworkAccessManager network;
    if (argc > 1 && qstrcmp(argv[1], "--memories") == 0) {
        const auto [ratio, kilobytes] = pullWithMemories(server, network);
        std::printf(
            "(f) pull remembering 100 000 deletions and contents / remembering none: ratio %.2f (goal <= 1.2)\n",
            ratio);
        std::printf("(g) settings file after (f): %.1f KB (goal <= 64 KB)\n", kilobytes);
        return 0;
    }

    const double small = pushThenPull(server, network, 1000);
    const double large = pushThenPull(server, network, 10000);
    const long peak = peakMegabytes();
    const double linear = large / small;
    const double idleSmall = idleSync(server, network, 1000);
    const double idleLarge = idleSync(server, network, 100000);
    const double idle = idleLarge / idleSmall;
    const auto [transfer, added] = largeFile(network);
    const auto [memories, settingsKilobytes] = pullWithMemories(server, network);

    std::printf("(a) per-record cost at 10 000 / at 1 000: ratio %.2f (goal <= 1.5)\n", linear);
    std::printf("(b) sync with nothing new, 100 000 / 1 000 records: ratio %.2f (goal <= 2)\n", idle);
    std::printf("(c) peak resident memory after (a): %ld MB (goal <= 300 MB)\n", peak);
    std::printf("(d) 1 GiB up and down / cp + sha256sum: ratio %.2f (goal <= 2)\n", transfer);
    std::printf("(e) memory added by the 1 GiB transfer: %.0f MB (goal <= 64 MB)\n", added);
    std::printf(
        "(f) pull remembering 100 000 deletions and contents / remembering none: ratio %.2f (goal <= 1.2)\n", memories);
    std::printf("(g) settings file after (f): %.1f KB (goal <= 64 KB)\n", settingsKilobytes);
    std::printf("linear ratio: %.2f\n", linear);
    std::printf("idle ratio: %.2f\n", idle);
    std::printf("peak memory: %ld MB\n", peak);
    return 0;
}
