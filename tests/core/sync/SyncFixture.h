#pragma once

#include "AccountFixture.h"
#include "Await.h"
#include "FixedClock.h"
#include "TestStore.h"

#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Settings.h"
#include "platform/UuidText.h"
#include "sync/SyncCoding.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPayloads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

// The settings keys where an earlier version kept what the engine now keeps in the library, as those versions
// wrote them.
namespace LegacyKeys {
inline QString cursor(qint64 account)
{
    return QStringLiteral("sync.cursor.") + QString::number(account);
}
inline QString lastSync(qint64 account)
{
    return QStringLiteral("sync.last.") + QString::number(account);
}
inline QString deletedRecords(qint64 account)
{
    return QStringLiteral("sync.deleted.") + QString::number(account);
}
inline QString changedContents(qint64 account)
{
    return QStringLiteral("sync.changed.") + QString::number(account);
}
} // namespace LegacyKeys

// One machine of the account: its own application folder, settings file, store and engine.
struct SyncSide {
    QTemporaryDir root;
    qint64 account;
    QString folder = LibraryID::account(account).folderName().prepend(root.path() + u'/');
    Settings settings{root.filePath(QStringLiteral("settings.ini"))};
    QNetworkAccessManager* network;
    double timeScale;
    QString token;
    std::unique_ptr<ModelContext> library;
    ModelContext* context = nullptr; // the library's
    std::unique_ptr<SyncEngine> engine;
    int unauthorized = 0;
    // Tells the time the server's dates are read against.
    FixedClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC)};
    // A run tried again after a refusal, and a check of the head, come only in the tests that shorten the plan: here
    // they wait hours.
    SyncPlan::Pace pace = distantPace();

    static SyncPlan::Pace distantPace()
    {
        SyncPlan::Pace distant;
        distant.timeScale = 1000;
        return distant;
    }

    // The program's own time-outs unless a test shortens them: a machine however busy never reaches them.
    SyncSide(AccountFixture& fixture, qint64 accountID, const QString& sessionToken, double scale = 1.0)
        : account(accountID), network(&fixture.network), timeScale(scale), token(sessionToken)
    {
        settings.setValue(APIClient::serverKey, fixture.server.baseUrl());
        QDir().mkpath(folder);
        open();
    }
    ~SyncSide() { close(); }

    void open()
    {
        library = TestStore::open(folder, LibraryID::account(account));
        context = library.get();
        makeEngine();
    }
    void makeEngine()
    {
        engine = std::make_unique<SyncEngine>(
            *library, account, APIClient(network, &settings, timeScale, &clock), &settings,
            [this]() -> QCoro::Task<std::optional<QString>> {
                co_return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
            },
            pace);
        engine->onUnauthorized = [this] { ++unauthorized; };
    }
    // A new engine on the same library, on another pace.
    void setPace(const SyncPlan::Pace& given)
    {
        pace = given;
        engine.reset();
        makeEngine();
    }
    void close()
    {
        engine.reset();
        context = nullptr;
        library.reset();
    }
    void sync() { Await::done(engine->sync()); }
    SyncEngine::Status status() const { return engine->status(); }
    QString files() const { return FileStore::filesFolder(folder); }
    template <class T> std::shared_ptr<T> find(const QString& uuid) const
    {
        for (const auto& record : context->fetch<T>()) {
            if (record->uuid() == uuid)
                return record;
        }
        return nullptr;
    }
    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> record)
    {
        context->insert(record);
        return record;
    }
    std::shared_ptr<Client> client(const QString& name)
    {
        auto client = add(std::make_shared<Client>());
        client->setLastName(name);
        return client;
    }
    std::shared_ptr<Vehicle> vehicle(const std::shared_ptr<Client>& owner, const QString& brand)
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(brand);
        vehicle->setClient(owner);
        return vehicle;
    }
    // A tune file whose bytes lie in this side's "Files" folder.
    std::shared_ptr<TuneFile> file(const FileOwner& owner, const QString& name, const QByteArray& bytes)
    {
        const QString uuid = UuidText::make();
        // Stored under a safe name, as copying a file in does; the original name stays as given.
        const QString stored = QString(name).replace(u':', u'_');
        QDir().mkpath(files() + u'/' + uuid);
        QFile out(files() + u'/' + uuid + u'/' + stored);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        auto file = std::make_shared<TuneFile>(FileKind::original, name, uuid + u'/' + stored, bytes.size(),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        file->setUuid(uuid);
        owner.append(file);
        return file;
    }
    std::shared_ptr<Expense> expense(const QString& supplier, const QByteArray& receipt = {})
    {
        auto expense = add(std::make_shared<Expense>());
        expense->setSupplier(supplier);
        if (!receipt.isEmpty()) {
            const QString name = QStringLiteral("facture.pdf");
            QDir().mkpath(files() + QStringLiteral("/depenses/") + expense->uuid());
            QFile out(files() + QStringLiteral("/depenses/") + expense->uuid() + u'/' + name);
            out.open(QIODevice::WriteOnly);
            out.write(receipt);
            out.close();
            expense->setReceiptName(name);
            expense->setReceiptSize(receipt.size());
            expense->setReceiptSha256(
                QString::fromLatin1(QCryptographicHash::hash(receipt, QCryptographicHash::Sha256).toHex()));
        }
        return expense;
    }

    // Every record as "kind uuid syncedHash payloadHash", the last recomputed from nothing but what the record
    // holds now, and every file under "Files" with its digest: what two machines must agree on.
    QStringList state() const
    {
        QStringList lines;
        const auto add = [&lines](const QString& kind, const auto& records) {
            for (const auto& record : records) {
                const auto bytes = SyncCoding::encode(SyncPayloads::payload(*record));
                lines.append(kind + u' ' + record->uuid() + u' ' + record->syncedHash() + u' '
                    + (bytes ? SyncCoding::hash(std::nullopt, *bytes) : QStringLiteral("(unencodable)")));
            }
        };
        add(QStringLiteral("client"), context->fetch<Client>());
        add(QStringLiteral("vehicle"), context->fetch<Vehicle>());
        add(QStringLiteral("job"), context->fetch<Job>());
        add(QStringLiteral("file"), context->fetch<TuneFile>());
        add(QStringLiteral("profile"), context->fetch<BillingSettings>());
        add(QStringLiteral("document"), context->fetch<BillingDocument>());
        add(QStringLiteral("expense"), context->fetch<Expense>());
        for (const auto& file : context->fetch<TuneFile>())
            lines.append(
                QStringLiteral("bytes ") + file->uuid() + u' ' + digestOf(files() + u'/' + file->storedPath()));
        for (const auto& expense : context->fetch<Expense>()) {
            if (!expense->receiptSha256().isEmpty())
                lines.append(QStringLiteral("receipt ") + expense->uuid() + u' '
                    + digestOf(files() + u'/' + expense->receiptPath()));
        }
        lines.sort();
        return lines;
    }
    static QString digestOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(missing)");
        return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    // Every path under the application folder, relative to it, outside "Files" included.
    QStringList tree() const
    {
        QStringList paths;
        QDirIterator it(
            root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(root.path()).relativeFilePath(it.next()));
        paths.sort();
        return paths;
    }
};

// The fake server with one signed-in account.
struct SyncServer {
    AccountFixture fixture;
    qint64 id = 0;
    QString token = fixture.signedInAccount(&id);

    FakeServer& server() { return fixture.server; }
    FakeServer::Account& account() { return *fixture.server.account(id); }
    std::unique_ptr<SyncSide> side(double timeScale = 1.0)
    {
        return std::make_unique<SyncSide>(fixture, id, token, timeScale);
    }
    int count(const QByteArray& method, const QString& path) const
    {
        return int(fixture.server.requests(method, path).size());
    }
};

// Bytes that no shortcut could pass for one another: the same size and seed give the same bytes.
inline QByteArray content(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2166136261u ^ quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        state = state * 16777619u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}
