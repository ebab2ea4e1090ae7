#include "LocalImport.h"

#include "SyncCoding.h"
#include "SyncEngine.h"
#include "SyncPayloads.h"
#include "SyncRecordKinds.h"

#include "billing/PendingNumbering.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/SafePath.h"
#include "platform/Sha256.h"
#include "platform/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace LocalImport {

namespace {

constexpr qint64 blockSize = 1 << 20;

bool holdsStore(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Mervalon.store")));
}

bool itemExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// What the import writes into the account's "Files" folder: the folders it made, the files it made, and the files
// it replaced (kept aside until the account's store has saved the import), so that a failure takes them all back.
class Writes {
public:
    explicit Writes(QString files) : m_files(std::move(files)) { }

    // Copies source to target unless target already holds the expected bytes. True when target then holds bytes
    // whose digest is expected; false, with nothing left behind, when the source is missing or its bytes are not
    // those of its record. A failure to write is an error.
    FileResult<bool> copy(const QString& source, const QString& target, const QString& expected)
    {
        if (!QFileInfo(source).isFile())
            return false;
        const size_t mark = m_folders.size();
        const QString folder = QFileInfo(target).absolutePath();
        if (!makeFolders(folder))
            return FileError{FileError::Code::cannotCreateFolder, folder};
        const bool existed = itemExists(target);
        if (existed && QFileInfo(target).isFile() && !QFileInfo(target).isSymLink()) {
            // A copy left by an earlier import counts only for the bytes it holds.
            const FileResult<QString> digest = FileStore::sha256(target);
            if (digest && *digest == expected)
                return true;
        }

        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return FileError{FileError::Code::cannotRead, source};
        if (!existed) {
            // A new place is written in place, and taken back when its bytes are not the record's.
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return FileError{FileError::Code::cannotWrite, target};
            m_created.push_back(target);
            const FileResult<QString> digest = stream(in, source, out, target);
            if (!digest)
                return digest.error();
            if (*digest != expected) {
                out.remove();
                m_created.pop_back();
                dropFolders(mark);
                return false;
            }
            return true;
        }

        // Other bytes already there are replaced through a file beside them, and kept aside until the import is
        // saved.
        QTemporaryFile out(QDir(folder).filePath(QStringLiteral(".import-XXXXXX")));
        if (!out.open())
            return FileError{FileError::Code::cannotWrite, target};
        const FileResult<QString> digest = stream(in, source, out, target);
        if (!digest)
            return digest.error();
        if (*digest != expected)
            return false;
        const QString aside = QDir(folder).filePath(QStringLiteral(".replaced-") + UuidText::make());
        if (!QDir().rename(target, aside))
            return FileError{FileError::Code::cannotWrite, target};
        m_replaced.emplace_back(aside, target);
        out.close();
        out.setAutoRemove(false);
        if (!QFile::rename(out.fileName(), target)) {
            QFile::remove(out.fileName());
            return FileError{FileError::Code::cannotWrite, target};
        }
        return true;
    }

    // The import is saved: what was replaced goes for good.
    void commit()
    {
        for (const auto& [aside, target] : m_replaced)
            SafePath::remove(m_files, aside);
        m_replaced.clear();
        m_created.clear();
        m_folders.clear();
    }

    // Puts the "Files" folder back as it was before the import.
    void undo()
    {
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
            QFile::remove(*it);
        for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it) {
            SafePath::remove(m_files, it->second);
            QDir().rename(it->first, it->second);
        }
        dropFolders(0);
        m_created.clear();
        m_replaced.clear();
    }

private:
    // Copies in to out in blocks and gives the digest of the bytes written.
    FileResult<QString> stream(QFile& in, const QString& source, QFileDevice& out, const QString& target)
    {
        Sha256 hash;
        if (m_block.isEmpty())
            m_block = QByteArray(blockSize, Qt::Uninitialized);
        for (;;) {
            const qint64 read = in.read(m_block.data(), m_block.size());
            if (read < 0)
                return FileError{FileError::Code::cannotRead, source};
            if (read == 0)
                break;
            hash.add(QByteArrayView(m_block.constData(), read));
            if (out.write(m_block.constData(), read) != read)
                return FileError{FileError::Code::cannotWrite, target};
        }
        if (!out.flush())
            return FileError{FileError::Code::cannotWrite, target};
        return hash.hex();
    }

    // Creates the missing folders down to path, each remembered; a plain file in the way fails.
    bool makeFolders(const QString& path)
    {
        QStringList missing;
        QString at = QDir::cleanPath(path);
        while (!itemExists(at)) {
            missing.prepend(at);
            const QString up = QFileInfo(at).absolutePath();
            if (up == at)
                return false;
            at = up;
        }
        if (!QFileInfo(at).isDir())
            return false;
        for (const QString& folder : missing) {
            if (!QDir().mkdir(folder))
                return false;
            m_folders.push_back(folder);
        }
        return true;
    }

    // Removes the folders made since mark, deepest first, when they are empty again.
    void dropFolders(size_t mark)
    {
        while (m_folders.size() > mark) {
            QDir().rmdir(m_folders.back());
            m_folders.pop_back();
        }
    }

    QString m_files;
    std::vector<QString> m_folders;
    std::vector<QString> m_created;
    std::vector<std::pair<QString, QString>> m_replaced; // aside, target
    QByteArray m_block;
};

// The records of one kind that the account holds, by uuid and exchanged state, among the uuids asked about.
template <class T> class Holdings {
public:
    Holdings(const ModelContext& account, const QSet<QString>& uuids)
    {
        for (const auto& record : account.fetch<T>()) {
            if (uuids.contains(record->uuid()))
                m_records.insert(key(*record), record);
        }
    }

    // The account's record of the same uuid, parent and payload as the local one, if any.
    std::shared_ptr<T> sameAs(const T& local) const { return m_records.value(key(local)); }

private:
    static QString key(const T& record)
    {
        return record.uuid() + u'|' + SyncRecordKinds::stateOf(record).value_or(QString());
    }

    QHash<QString, std::shared_ptr<T>> m_records;
};

template <class T> QSet<QString> uuidsOf(const QList<std::shared_ptr<T>>& records)
{
    QSet<QString> uuids;
    uuids.reserve(records.size());
    for (const auto& record : records)
        uuids.insert(record->uuid());
    return uuids;
}

bool holdsBytes(const std::optional<QString>& path, const QString& expected)
{
    if (!path || !QFileInfo(*path).isFile())
        return false;
    const FileResult<QString> digest = FileStore::sha256(*path);
    return digest && *digest == expected;
}

// One import: the two stores, what it has put into the account so far, and what it has written.
class Run {
public:
    Run(ModelContext& account, ModelContext& local, qint64 accountNumber)
        : m_account(account), m_local(local), m_accountNumber(accountNumber),
          m_accountFiles(FileStore::filesFolder(account.folder())),
          m_localFiles(FileStore::filesFolder(local.folder())), m_writes(m_accountFiles)
    {
    }

    Result<Summary, Error> run()
    {
        takeAccountUuids();
        if (auto failed = importClients(); !failed)
            return abandon(failed.error());
        importSettings();
        importDocuments();
        if (auto failed = importExpenses(); !failed)
            return abandon(failed.error());
        if (const Result<void, StoreError> saved = m_account.save(); !saved)
            return abandon(saved.error());
        m_writes.commit();
        cleanLocal();
        return m_result;
    }

private:
    void takeAccountUuids()
    {
        const auto take = [this](const auto& records) {
            for (const auto& record : records)
                m_taken.insert(record->uuid());
        };
        take(m_account.fetch<Client>());
        take(m_account.fetch<Vehicle>());
        take(m_account.fetch<Job>());
        take(m_account.fetch<TuneFile>());
        // An import that is run again must not bring the same documents and expenses a second time.
        take(m_account.fetch<BillingDocument>());
        take(m_account.fetch<Expense>());
    }

    // A uuid is taken once: the account never receives two records of one uuid from the import.
    bool take(const QString& uuid)
    {
        if (m_taken.contains(uuid))
            return false;
        m_taken.insert(uuid);
        return true;
    }

    template <class T> void insert(const std::shared_ptr<T>& record)
    {
        m_account.insert(record);
        m_inserted.push_back(record);
    }

    // The account's new record of the local one's uuid and payload, hung on its owner in the account.
    template <class T, class Owner = SyncRecordKinds::NoOwner>
    std::shared_ptr<T> copy(const T& local, const Owner& owner = {})
    {
        auto record = SyncRecordKinds::make<T>(local.uuid(), SyncPayloads::payload(local));
        insert(record);
        SyncRecordKinds::Kind<T>::attach(*record, owner);
        return record;
    }

    FileResult<void> importClients()
    {
        for (const auto& localClient : m_local.fetch<Client>()) {
            if (!take(localClient->uuid()))
                continue;
            const auto client = copy(*localClient);
            ++m_result.clients;

            for (const auto& localVehicle : localClient->vehicles()) {
                if (!take(localVehicle->uuid()))
                    continue;
                const auto vehicle = copy(*localVehicle, client);
                for (const auto& localFile : localVehicle->files()) {
                    if (FileResult<void> copied = copyFile(*localFile, {vehicle, nullptr}); !copied)
                        return copied.error();
                }
                for (const auto& localJob : localVehicle->jobs()) {
                    if (!take(localJob->uuid()))
                        continue;
                    const auto job = copy(*localJob, vehicle);
                    for (const auto& localFile : localJob->files()) {
                        if (FileResult<void> copied = copyFile(*localFile, {nullptr, job}); !copied)
                            return copied.error();
                    }
                }
            }
        }
        return {};
    }

    // The account's copy of a local tune file under its owner, with its stored file copied and verified; none when
    // the uuid is taken or when the local stored file is missing or does not hold the record's bytes (the file stays
    // local).
    FileResult<void> copyFile(const TuneFile& local, const SyncRecordKinds::FileParent& owner)
    {
        if (m_taken.contains(local.uuid()))
            return {};
        const std::optional<QString> source = FileStore::url(local, m_localFiles);
        const QString name = local.storedPath().section(u'/', 1);
        const QString storedPath = local.uuid() + u'/' + name;
        const std::optional<QString> target = SafePath::storedFile(m_accountFiles, storedPath);
        if (!source || !target)
            return {};
        const FileResult<bool> copied = m_writes.copy(*source, *target, local.sha256());
        if (!copied)
            return copied.error();
        if (!*copied)
            return {};
        take(local.uuid());
        m_verifiedFiles.insert(local.uuid());

        const auto file = SyncRecordKinds::make<TuneFile>(
            local.uuid(), SyncPayloads::payload(local), [&storedPath](TuneFile& made, const auto& payload) {
                SyncPayloads::apply(made, payload);
                made.setStoredPath(storedPath);
            });
        insert(file);
        SyncRecordKinds::Kind<TuneFile>::attach(*file, owner);
        return {};
    }

    // The local settings come only into an account whose seller is still blank; their counters stay behind.
    void importSettings()
    {
        std::shared_ptr<BillingSettings> settings = BillingSettings::existing(m_account, m_accountNumber);
        const bool blank = !settings || (settings->seller().company.isEmpty() && settings->seller().name.isEmpty());
        const auto localSettings = m_local.fetch<BillingSettings>();
        if (!blank || localSettings.isEmpty())
            return;
        if (!settings) {
            settings = std::make_shared<BillingSettings>();
            settings->setUuid(BillingSettings::profileUUID(m_accountNumber));
            m_account.insert(settings);
            m_madeSettings = settings;
        } else {
            m_settingsBefore = SyncPayloads::payload(*settings);
            m_changedSettings = settings;
        }
        SyncPayloads::apply(*settings, SyncPayloads::payload(*localSettings.first()));
    }

    void importDocuments()
    {
        QHash<QString, std::shared_ptr<Client>> clients;
        for (const auto& client : m_account.fetch<Client>()) {
            if (!clients.contains(client->uuid()))
                clients.insert(client->uuid(), client);
        }
        QSet<QString> numbers;
        for (const auto& document : m_account.fetch<BillingDocument>()) {
            if (document->number())
                numbers.insert(*document->number());
        }
        for (const auto& localDocument : m_local.fetch<BillingDocument>()) {
            if (m_taken.contains(localDocument->uuid()))
                continue;
            if (localDocument->number() && numbers.contains(*localDocument->number())) {
                m_result.skippedDocuments.append(*localDocument->number());
                continue;
            }
            take(localDocument->uuid());
            if (localDocument->number())
                numbers.insert(*localDocument->number());
            const auto localClient = localDocument->client();
            copy(*localDocument, localClient ? clients.value(localClient->uuid()) : nullptr);
            ++m_result.documents;

            if (localDocument->counter() && localDocument->period()) {
                const QString key = rawText(localDocument->kind()) + u'|' + *localDocument->period();
                m_result.counters.insert(key, std::max(m_result.counters.value(key, 0), *localDocument->counter()));
            }
        }
    }

    FileResult<void> importExpenses()
    {
        for (const auto& localExpense : m_local.fetch<Expense>()) {
            if (!take(localExpense->uuid()))
                continue;
            if (localExpense->hasReceipt()) {
                // A receipt that is missing or not the one recorded stays local; the expense comes without it.
                const auto source
                    = SafePath::receiptFile(m_localFiles, localExpense->uuid(), localExpense->receiptName());
                const auto target
                    = SafePath::receiptFile(m_accountFiles, localExpense->uuid(), localExpense->receiptName());
                if (source && target) {
                    const FileResult<bool> copied = m_writes.copy(*source, *target, localExpense->receiptSha256());
                    if (!copied)
                        return copied.error();
                    if (*copied)
                        m_verifiedReceipts.insert(localExpense->uuid());
                }
            }
            copy(*localExpense);
        }
        return {};
    }

    // Before the account's save, a failure leaves both libraries as they were: the account's context loses what
    // the import inserted and gets its settings' values back (its other pending changes stay pending), and the
    // files written go. The local library was not touched.
    template <class E> Result<Summary, Error> abandon(const E& error)
    {
        for (auto it = m_inserted.rbegin(); it != m_inserted.rend(); ++it) {
            if (!(*it)->isDeleted())
                m_account.remove(*it);
        }
        if (m_madeSettings)
            m_account.remove(m_madeSettings);
        if (m_changedSettings && m_settingsBefore)
            SyncPayloads::apply(*m_changedSettings, *m_settingsBefore);
        m_writes.undo();
        return Error{error};
    }

    // Removes from the local library what the account verifiably holds, leaving whatever still hangs on a record
    // that stays. Also finishes the clean-up of an earlier import.
    void cleanLocal()
    {
        const auto clients = m_local.fetch<Client>();
        const auto vehicles = m_local.fetch<Vehicle>();
        const auto jobs = m_local.fetch<Job>();
        const auto files = m_local.fetch<TuneFile>();
        const auto documents = m_local.fetch<BillingDocument>();
        const auto expenses = m_local.fetch<Expense>();

        const Holdings<Client> heldClients(m_account, uuidsOf(clients));
        const Holdings<Vehicle> heldVehicles(m_account, uuidsOf(vehicles));
        const Holdings<Job> heldJobs(m_account, uuidsOf(jobs));
        const Holdings<TuneFile> heldFiles(m_account, uuidsOf(files));
        const Holdings<BillingDocument> heldDocuments(m_account, uuidsOf(documents));
        const Holdings<Expense> heldExpenses(m_account, uuidsOf(expenses));

        QSet<const Record*> leaving;
        const auto allLeave = [&leaving](const auto& records) {
            return std::all_of(records.begin(), records.end(),
                [&leaving](const auto& record) { return leaving.contains(record.get()); });
        };
        QList<std::shared_ptr<TuneFile>> leavingFiles;
        for (const auto& file : files) {
            const auto held = heldFiles.sameAs(*file);
            if (!held)
                continue;
            const bool verified = m_verifiedFiles.contains(file->uuid())
                || holdsBytes(SafePath::storedFile(m_accountFiles, held->storedPath()), file->sha256());
            if (verified) {
                leaving.insert(file.get());
                leavingFiles.append(file);
            }
        }
        for (const auto& job : jobs) {
            if (heldJobs.sameAs(*job) && allLeave(job->files()))
                leaving.insert(job.get());
        }
        for (const auto& vehicle : vehicles) {
            if (heldVehicles.sameAs(*vehicle) && allLeave(vehicle->files()) && allLeave(vehicle->jobs()))
                leaving.insert(vehicle.get());
        }
        for (const auto& document : documents) {
            if (heldDocuments.sameAs(*document))
                leaving.insert(document.get());
        }
        QList<std::shared_ptr<Expense>> leavingReceipts;
        for (const auto& expense : expenses) {
            if (!heldExpenses.sameAs(*expense))
                continue;
            if (expense->hasReceipt()) {
                const bool verified = m_verifiedReceipts.contains(expense->uuid())
                    || holdsBytes(SafePath::receiptFile(m_accountFiles, expense->uuid(), expense->receiptName()),
                        expense->receiptSha256());
                if (!verified)
                    continue;
                leavingReceipts.append(expense);
            }
            leaving.insert(expense.get());
        }
        for (const auto& client : clients) {
            if (heldClients.sameAs(*client) && allLeave(client->vehicles()) && allLeave(client->documents()))
                leaving.insert(client.get());
        }
        if (leaving.isEmpty())
            return;

        const auto removeLeaving = [this, &leaving](const auto& records) {
            for (const auto& record : records) {
                if (leaving.contains(record.get()) && !record->isDeleted())
                    m_local.remove(record);
            }
        };
        removeLeaving(documents);
        removeLeaving(expenses);
        removeLeaving(files);
        removeLeaving(jobs);
        removeLeaving(vehicles);
        removeLeaving(clients);
        if (const Result<void, StoreError> saved = m_local.save(); !saved) {
            m_result.cleanupError = saved.error().message();
            return;
        }

        // The contents go once their records are gone for good; a folder that a remaining record still names stays.
        QSet<QString> named;
        for (const auto& file : m_local.fetch<TuneFile>())
            named.insert(file->storedPath().section(u'/', 0, 0));
        for (const auto& file : leavingFiles) {
            const QString folderName = file->storedPath().section(u'/', 0, 0);
            if (named.contains(folderName))
                continue;
            if (const auto folder = SafePath::fileFolder(m_localFiles, folderName))
                SafePath::remove(m_localFiles, *folder);
        }
        for (const auto& expense : leavingReceipts) {
            if (const auto folder = SafePath::receiptFolder(m_localFiles, expense->uuid()))
                SafePath::remove(m_localFiles, *folder);
        }
    }

    ModelContext& m_account;
    ModelContext& m_local;
    qint64 m_accountNumber;
    QString m_accountFiles;
    QString m_localFiles;
    Writes m_writes;
    Summary m_result;
    QSet<QString> m_taken;
    std::vector<std::shared_ptr<Record>> m_inserted;
    std::shared_ptr<BillingSettings> m_madeSettings;
    std::shared_ptr<BillingSettings> m_changedSettings;
    std::optional<SyncPayloads::BillingProfilePayload> m_settingsBefore;
    QSet<QString> m_verifiedFiles; // local tune files whose copy in the account was checked in this run
    QSet<QString> m_verifiedReceipts; // local expenses, likewise
};

} // namespace

QString Error::description() const
{
    return std::visit([](const auto& error) { return error.message(); }, cause);
}

int pendingClients(const QString& localFolder)
{
    if (!holdsStore(localFolder))
        return 0;
    auto opened = ModelContext::open(localFolder, LibraryID::local());
    if (!opened)
        return 0;
    return int(opened.value()->fetchCount<Client>());
}

Result<Summary, Error> importLocal(ModelContext& account, qint64 accountNumber, const QString& localFolder)
{
    if (!holdsStore(localFolder))
        return Summary{};
    // The local library cannot be imported into itself.
    if (QFileInfo(account.folder()).canonicalFilePath() == QFileInfo(localFolder).canonicalFilePath())
        return Summary{};
    auto opened = ModelContext::open(localFolder, LibraryID::local());
    if (!opened)
        return Error{opened.error()};
    std::unique_ptr<ModelContext> local = std::move(opened).value();
    local->setAutosaveDelay(std::chrono::milliseconds(0));
    return Run(account, *local, accountNumber).run();
}

QCoro::Task<void> announce(
    APIClient api, Settings* settings, qint64 accountNumber, std::optional<QString> token, QPointer<SyncEngine> engine)
{
    // A run of the engine announces the pending numbering before anything else: sending it here too would race
    // with the run that is perhaps already going.
    if (engine) {
        co_await engine->sync();
        co_return;
    }
    if (token && settings && APIClient::isSendableToken(*token))
        (void)co_await PendingNumbering::send(api, settings, accountNumber, *token);
}

} // namespace LocalImport
