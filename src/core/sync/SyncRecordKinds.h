#pragma once

#include "SyncCoding.h"
#include "SyncPayloads.h"

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QString>

#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>

// What differs between the record types that travel to the server, one entry per type, in the order a pull applies
// them (parents before their children) and a push sends them: the type's name on the wire, its payload, the uuid
// its hash is taken under, what a push passes over, how a record is made from a payload and hung on its owner, and
// what a pulled record needs before it is applied (its owner, its checks, the contents it names in the library).
// The steps themselves are written once: a push in SyncPush, a pull's applying in SyncApply, an import's copies
// in LocalImport.
namespace SyncRecordKinds {

using SyncPayloads::payload;

template <class T> std::optional<QString> uuidOf(const std::shared_ptr<T>& record)
{
    return record ? std::optional<QString>(record->uuid()) : std::nullopt;
}

// The records of one type already in the library, by uuid, as an applying pass knows them.
template <class T> class Index {
public:
    std::shared_ptr<T> find(const QString& uuid) const
    {
        const auto it = m_records.find(uuid);
        return it == m_records.end() ? nullptr : it->second;
    }
    void add(const QString& uuid, const std::shared_ptr<T>& record) { m_records.emplace(uuid, record); }
    void drop(const QString& uuid) { m_records.erase(uuid); }
    void fill(const QList<std::shared_ptr<T>>& records)
    {
        m_records.reserve(size_t(records.size()));
        for (const auto& record : records)
            m_records.emplace(record->uuid(), record);
    }

private:
    std::unordered_map<QString, std::shared_ptr<T>> m_records;
};

// An account has one billing profile, whatever its uuid.
template <> class Index<BillingSettings> {
public:
    std::shared_ptr<BillingSettings> find(const QString&) const { return m_settings; }
    void add(const QString&, const std::shared_ptr<BillingSettings>& settings) { m_settings = settings; }
    void drop(const QString&) { }
    void fill(const QList<std::shared_ptr<BillingSettings>>& all)
    {
        m_settings = all.isEmpty() ? nullptr : all.first();
    }

private:
    std::shared_ptr<BillingSettings> m_settings;
};

using Known = std::tuple<Index<Client>, Index<Vehicle>, Index<Job>, Index<TuneFile>, Index<BillingSettings>,
    Index<BillingDocument>, Index<Expense>>;

template <class T> std::shared_ptr<T> find(const Known& known, const QString& uuid)
{
    return std::get<Index<T>>(known).find(uuid);
}

// What a pulled record whose owner is not in the library yet becomes: passed over, kept for later in the pull
// (passed over when the pull keeps nothing more), or kept for later and else applied without its owner.
enum class Missing { none, skip, deferOrSkip, deferOrApply };

template <class Owner> struct Placement {
    Missing missing = Missing::none;
    Owner owner{};
};

struct NoOwner { };

// The defaults of a type without a parent and without contents.
template <class Payload_> struct Plain {
    using Payload = Payload_;
    using Owner = NoOwner;
    static constexpr bool hasParent = false;
    // Its uuid names a folder of the library.
    static constexpr bool namesFolder = false;

    static Missing beforeData(const Known&, const std::optional<QString>&) { return Missing::none; }
    static Placement<Owner> owner(const Known&, const std::optional<QString>&, const Payload&) { return {}; }
    static bool accepts(const Payload&) { return true; }
    static bool deletable(const auto&) { return true; }
    // A version, pulled or held here, that no deletion takes from the account: a desk holding it sends it again, one
    // that deleted the record takes it back.
    static bool outlivesDeletion(const auto&) { return false; }
    static void removeContents(auto&, const QString&) { }
    static void update(auto& record, const Payload& payload, const QString&, const QString&)
    {
        SyncPayloads::apply(record, payload);
    }
    static void attach(auto&, const Owner&) { }
};

// The defaults of a type that must hang on an owner of the Parent type: a record whose owner is missing waits for it
// in the pull, one without an owner is passed over.
template <class Payload_, class Parent> struct ChildOf : Plain<Payload_> {
    using Owner = std::shared_ptr<Parent>;
    static constexpr bool hasParent = true;

    static Missing beforeData(const Known& known, const std::optional<QString>& parent)
    {
        if (parent && find<Parent>(known, *parent))
            return Missing::none;
        return parent ? Missing::deferOrSkip : Missing::skip;
    }
    static Placement<Owner> owner(const Known& known, const std::optional<QString>& parent, const Payload_&)
    {
        return {Missing::none, find<Parent>(known, *parent)};
    }
};

// The contents kept under the library's "Files" folder (its path): a tune file's stored file, an expense's receipt
// (whose fields are emptied with it).
void removeStoredFile(const TuneFile& file, const QString& files);
void removeReceipt(Expense& expense, const QString& files);
// The stored name of a pulled file: one safe component made from its original name.
QString storedName(const QString& originalName);

template <class T> struct Kind;

template <> struct Kind<Client> : Plain<SyncPayloads::ClientPayload> {
    static inline const QString type = QStringLiteral("client");
    static std::optional<QString> parentOf(const Client&) { return std::nullopt; }
    static bool sendable(const Client&) { return true; }
    static std::shared_ptr<Client> create(const Payload&) { return std::make_shared<Client>(); }
    static void removeContents(Client& client, const QString& files)
    {
        for (const auto& vehicle : client.vehicles()) {
            for (const auto& file : vehicle->allFiles())
                removeStoredFile(*file, files);
        }
    }
};

template <> struct Kind<Vehicle> : ChildOf<SyncPayloads::VehiclePayload, Client> {
    static inline const QString type = QStringLiteral("vehicle");
    static std::optional<QString> parentOf(const Vehicle& vehicle) { return uuidOf(vehicle.client()); }
    static bool sendable(const Vehicle& vehicle) { return vehicle.client() != nullptr; }
    static std::shared_ptr<Vehicle> create(const Payload&) { return std::make_shared<Vehicle>(); }
    static void removeContents(Vehicle& vehicle, const QString& files)
    {
        for (const auto& file : vehicle.allFiles())
            removeStoredFile(*file, files);
    }
    static void attach(Vehicle& vehicle, const Owner& client)
    {
        if (vehicle.client() != client)
            vehicle.setClient(client);
    }
};

template <> struct Kind<Job> : ChildOf<SyncPayloads::JobPayload, Vehicle> {
    static inline const QString type = QStringLiteral("job");
    static std::optional<QString> parentOf(const Job& job) { return uuidOf(job.vehicle()); }
    static bool sendable(const Job& job) { return job.vehicle() != nullptr; }
    static std::shared_ptr<Job> create(const Payload&) { return std::make_shared<Job>(); }
    static void removeContents(Job& job, const QString& files)
    {
        for (const auto& file : job.files())
            removeStoredFile(*file, files);
    }
    static void attach(Job& job, const Owner& vehicle)
    {
        if (job.vehicle() != vehicle)
            job.setVehicle(vehicle);
    }
};

// A file hangs on a vehicle or on a job, as its payload says.
struct FileParent {
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;
};

template <> struct Kind<TuneFile> : Plain<SyncPayloads::TuneFilePayload> {
    using Owner = FileParent;
    static constexpr bool hasParent = true;
    static constexpr bool namesFolder = true;
    static inline const QString type = QStringLiteral("file");
    static std::optional<QString> parentOf(const TuneFile& file) { return SyncPayloads::parentUuid(file); }
    static bool sendable(const TuneFile& file) { return SyncPayloads::parentUuid(file).has_value(); }
    static std::shared_ptr<TuneFile> create(const Payload& payload)
    {
        return std::make_shared<TuneFile>(FileKind::other, payload.originalName, QString(), 0, QString());
    }
    static Missing beforeData(const Known&, const std::optional<QString>& parent)
    {
        return parent ? Missing::none : Missing::skip;
    }
    static Placement<Owner> owner(const Known& known, const std::optional<QString>& parent, const Payload& payload)
    {
        FileParent owner;
        if (payload.parentKind == u"vehicle")
            owner.vehicle = find<Vehicle>(known, *parent);
        else if (payload.parentKind == u"job")
            owner.job = find<Job>(known, *parent);
        if (owner.vehicle || owner.job)
            return {Missing::none, owner};
        const bool namedKind = payload.parentKind == u"vehicle" || payload.parentKind == u"job";
        return {namedKind ? Missing::deferOrSkip : Missing::skip, owner};
    }
    static void removeContents(TuneFile& file, const QString& files) { removeStoredFile(file, files); }
    static void update(TuneFile& file, const Payload& payload, const QString& uuid, const QString& files)
    {
        // The same content pulled back (this machine's own push, for one) says nothing of what the server holds:
        // an upload that failed must still be retried.
        const bool sameContent = file.sha256() == payload.sha256 && !file.storedPath().isEmpty();
        if (!sameContent) {
            if (!file.storedPath().isEmpty())
                removeStoredFile(file, files);
            file.setStoredPath(uuid + u'/' + storedName(payload.originalName));
        }
        SyncPayloads::apply(file, payload);
        if (!sameContent)
            file.setUploadedSha(payload.sha256);
    }
    static void attach(TuneFile& file, const Owner& owner)
    {
        if (owner.vehicle && file.vehicle() != owner.vehicle) {
            file.setJob(nullptr);
            file.setVehicle(owner.vehicle);
        } else if (owner.job && file.job() != owner.job) {
            file.setVehicle(nullptr);
            file.setJob(owner.job);
        }
    }
};

template <> struct Kind<BillingSettings> : Plain<SyncPayloads::BillingProfilePayload> {
    static inline const QString type = QStringLiteral("profile");
    static std::optional<QString> parentOf(const BillingSettings&) { return std::nullopt; }
    static bool sendable(const BillingSettings&) { return true; }
    static std::shared_ptr<BillingSettings> create(const Payload&) { return std::make_shared<BillingSettings>(); }
    // The profile is never deleted from the server's side.
    static bool deletable(const BillingSettings&) { return false; }
    static void update(BillingSettings& settings, const Payload& payload, const QString& uuid, const QString&)
    {
        settings.setUuid(uuid);
        SyncPayloads::apply(settings, payload);
    }
};

template <> struct Kind<BillingDocument> : Plain<SyncPayloads::DocumentPayload> {
    using Owner = std::shared_ptr<Client>;
    static constexpr bool hasParent = true;
    static inline const QString type = QStringLiteral("document");
    static std::optional<QString> parentOf(const BillingDocument& document) { return uuidOf(document.client()); }
    static bool sendable(const BillingDocument&) { return true; }
    static std::shared_ptr<BillingDocument> create(const Payload&)
    {
        return std::make_shared<BillingDocument>(DocumentKind::invoice);
    }
    // A client that has not come yet may still come: the document waits for it rather than lose it.
    static Missing beforeData(const Known& known, const std::optional<QString>& parent)
    {
        return parent && !find<Client>(known, *parent) ? Missing::deferOrApply : Missing::none;
    }
    static Placement<Owner> owner(const Known& known, const std::optional<QString>& parent, const Payload&)
    {
        return {Missing::none, parent ? find<Client>(known, *parent) : nullptr};
    }
    // A numbered document stays: its number belongs to the accounts, which allow no gap in a series.
    static bool deletable(const BillingDocument& document) { return !document.number(); }
    static bool outlivesDeletion(const Payload& payload) { return payload.number.has_value(); }
    static bool outlivesDeletion(const BillingDocument& document) { return document.number().has_value(); }
    static void attach(BillingDocument& document, const Owner& client)
    {
        if (document.client() != client)
            document.setClient(client);
    }
};

template <> struct Kind<Expense> : Plain<SyncPayloads::ExpensePayload> {
    static constexpr bool namesFolder = true;
    static inline const QString type = QStringLiteral("expense");
    static std::optional<QString> parentOf(const Expense&) { return std::nullopt; }
    static bool sendable(const Expense&) { return true; }
    static std::shared_ptr<Expense> create(const Payload&) { return std::make_shared<Expense>(); }
    // Its receipt would be written under that name.
    static bool accepts(const Payload& payload);
    static void removeContents(Expense& expense, const QString& files) { removeReceipt(expense, files); }
    static void update(Expense& expense, const Payload& payload, const QString&, const QString& files)
    {
        const bool sameReceipt = expense.receiptSha256() == payload.receiptSha256;
        if (!sameReceipt && !expense.receiptName().isEmpty())
            removeReceipt(expense, files);
        SyncPayloads::apply(expense, payload);
        if (!sameReceipt || expense.receiptSha256().isEmpty())
            expense.setUploadedSha(payload.receiptSha256);
    }
};

// Calls action(std::type_identity<T>()) for each record type, in the table's order.
template <class Action> void forEach(Action&& action)
{
    action(std::type_identity<Client>());
    action(std::type_identity<Vehicle>());
    action(std::type_identity<Job>());
    action(std::type_identity<TuneFile>());
    action(std::type_identity<BillingSettings>());
    action(std::type_identity<BillingDocument>());
    action(std::type_identity<Expense>());
}

// The rank of a type's name in the table's order; past the end for a name that is none.
int rank(const QString& type);

// The hash of the record's state as it is exchanged: the uuid its hash is taken under and its payload; none when
// it cannot be encoded.
template <class T> std::optional<QString> stateOf(const T& record)
{
    const auto bytes = SyncCoding::encode(payload(record));
    if (!bytes)
        return std::nullopt;
    return SyncCoding::hash(Kind<T>::parentOf(record), *bytes);
}

// A new record of the type, not in a context yet, holding the payload under the uuid; update writes the payload
// (the plain setters unless given).
template <class T, class Update>
std::shared_ptr<T> make(const QString& uuid, const typename Kind<T>::Payload& payload, Update&& update)
{
    std::shared_ptr<T> record = Kind<T>::create(payload);
    record->setUuid(uuid);
    update(*record, payload);
    return record;
}

template <class T> std::shared_ptr<T> make(const QString& uuid, const typename Kind<T>::Payload& payload)
{
    return make<T>(uuid, payload, [](T& record, const auto& data) { SyncPayloads::apply(record, data); });
}

} // namespace SyncRecordKinds
