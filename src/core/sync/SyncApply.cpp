#include "SyncApply.h"

#include "SyncRecordKinds.h"
#include "SyncState.h"

#include "billing/InvoiceCredits.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "platform/SafePath.h"

#include <QHash>
#include <QSet>

namespace SyncApply {

namespace {

using namespace SyncRecordKinds;

// A pulled record's envelope.
struct Envelope {
    const QJsonObject& record;
    QString uuid;
    bool deleted = false;
    std::optional<QString> parent;
    QJsonValue data;
};

// One pass over pulled records, knowing the library's records by uuid as it changes them.
class Pass {
public:
    Pass(ModelContext& context, QString files, QList<QJsonObject>* deferred, SyncDeletedRecords& deleted)
        : m_context(context), m_files(std::move(files)), m_deferred(deferred), m_deleted(deleted)
    {
        forEach([this]<class T>(std::type_identity<T>) { std::get<Index<T>>(m_known).fill(m_context.fetch<T>()); });
        for (const auto& tombstone : m_context.fetch<PendingDeletion>())
            m_pending.insert(tombstone->uuid());
    }

    // False when the record's new state cannot be encoded.
    bool apply(const QJsonObject& record)
    {
        const QJsonValue typeValue = record.value(QStringLiteral("type"));
        const QJsonValue uuidValue = record.value(QStringLiteral("uuid"));
        if (!typeValue.isString() || !uuidValue.isString())
            return true;
        Envelope in{record, uuidValue.toString(), false, std::nullopt, QJsonValue()};
        in.deleted = record.value(QStringLiteral("deleted")) == QJsonValue(true);
        const QJsonValue parentValue = record.value(QStringLiteral("parentUuid"));
        if (parentValue.isString())
            in.parent = parentValue.toString();
        in.data = record.value(QStringLiteral("data"));
        const Applier applier = appliers().value(typeValue.toString());
        return !applier || (this->*applier)(in);
    }

private:
    using Applier = bool (Pass::*)(const Envelope&);

    static const QHash<QString, Applier>& appliers()
    {
        static const QHash<QString, Applier> table = [] {
            QHash<QString, Applier> byType;
            forEach([&byType]<class T>(std::type_identity<T>) { byType.insert(Kind<T>::type, &Pass::applyAs<T>); });
            return byType;
        }();
        return table;
    }

    template <class T> bool applyAs(const Envelope& in)
    {
        using K = Kind<T>;
        if (K::namesFolder && !SafePath::isCanonicalUuid(in.uuid))
            return true;
        Index<T>& index = std::get<Index<T>>(m_known);
        std::shared_ptr<T> target = index.find(in.uuid);
        if (in.deleted) {
            applyDeletion(in.uuid, index, target);
            return true;
        }
        if (!keepsVersion<T>(in, target != nullptr))
            return true;
        if (!goesOn(K::beforeData(m_known, in.parent), in))
            return true;
        const auto payload = SyncCoding::decode<typename K::Payload>(in.data);
        if (!payload || !K::accepts(*payload))
            return true;
        const Placement<typename K::Owner> placed = K::owner(m_known, in.parent, *payload);
        if (!goesOn(placed.missing, in))
            return true;
        const auto update
            = [this, &in](T& record, const typename K::Payload& data) { K::update(record, data, in.uuid, m_files); };
        if (target) {
            if (holdsUnsentChange(*target))
                return true;
            update(*target, *payload);
        } else {
            target = make<T>(in.uuid, *payload, update);
            m_context.insert(target);
            index.add(in.uuid, target);
        }
        K::attach(*target, placed.owner);
        return stamp(*target, K::hasParent ? in.parent : std::nullopt);
    }

    // A deletion waiting here wins over the server's version, and a version of a record the account deleted comes
    // from a desk that edited it before it knew, and is deleted again; but a version that outlives deletions is
    // taken, and the deletion waiting here withdrawn.
    template <class T> bool keepsVersion(const Envelope& in, bool known)
    {
        const bool pending = m_pending.contains(in.uuid);
        if (!pending && (known || !m_deleted.contains(in.uuid)))
            return true;
        if (outlivesDeletion<T>(in)) {
            if (pending)
                withdrawDeletion(in.uuid);
            return true;
        }
        if (!pending)
            deleteAgain(Kind<T>::type, in.uuid);
        return false;
    }

    template <class T> static bool outlivesDeletion(const Envelope& in)
    {
        const auto payload = SyncCoding::decode<typename Kind<T>::Payload>(in.data);
        return payload && Kind<T>::outlivesDeletion(*payload);
    }

    // A deletion waiting here wins, and goes out with the next push; a record whose version outlives deletions
    // stays and goes out again, since the account lost it.
    template <class T> void applyDeletion(const QString& uuid, Index<T>& index, const std::shared_ptr<T>& target)
    {
        using K = Kind<T>;
        if (m_pending.contains(uuid))
            return;
        if (target && K::outlivesDeletion(*target)) {
            sendAgain(*target);
            return;
        }
        m_deleted.add(uuid);
        if (target && K::deletable(*target)) {
            K::removeContents(*target, m_files);
            index.drop(uuid);
            m_context.remove(target);
        }
    }

    // Sent by the next push as a record never exchanged; a version pulled before then is taken, the account holding
    // one again.
    template <class T> static void sendAgain(T& record) { record.setSyncedHash(QString()); }

    void deleteAgain(const QString& kind, const QString& uuid)
    {
        m_context.insert(std::make_shared<PendingDeletion>(kind, uuid));
        m_pending.insert(uuid);
    }

    void withdrawDeletion(const QString& uuid)
    {
        for (const auto& tombstone : m_context.fetch<PendingDeletion>()) {
            if (tombstone->uuid() == uuid)
                m_context.remove(tombstone);
        }
        m_pending.remove(uuid);
    }

    // Whether the pass goes on with a record whose owner may be missing; a record kept for later does not.
    bool goesOn(Missing missing, const Envelope& in)
    {
        switch (missing) {
        case Missing::none:
            return true;
        case Missing::skip:
            return false;
        case Missing::deferOrSkip:
            if (m_deferred)
                m_deferred->append(in.record);
            return false;
        case Missing::deferOrApply:
            if (!m_deferred)
                return true;
            m_deferred->append(in.record);
            return false;
        }
        return false;
    }

    // A record changed here since it was last exchanged keeps its change: the push sends it.
    template <class T> static bool holdsUnsentChange(const T& record)
    {
        if (record.syncedHash().isEmpty())
            return false;
        return stateOf(record) != std::optional<QString>(record.syncedHash());
    }

    // Stamps an applied record with the hash of its new state, so that the next push does not send it back.
    template <class T> static bool stamp(T& record, const std::optional<QString>& parent)
    {
        const auto bytes = SyncCoding::encode(payload(record));
        if (!bytes)
            return false;
        record.setSyncedHash(SyncCoding::hash(parent, *bytes));
        return true;
    }

    ModelContext& m_context;
    QString m_files;
    QList<QJsonObject>* m_deferred;
    Known m_known;
    QSet<QString> m_pending;
    SyncDeletedRecords& m_deleted;
};

// The invoices a pulled document may change the credit of: itself, and the invoice a credit note names.
void addCreditedInvoices(const QJsonObject& record, QSet<QString>& invoices)
{
    if (record.value(QStringLiteral("type")) != Kind<BillingDocument>::type
        || record.value(QStringLiteral("deleted")) == QJsonValue(true))
        return;
    for (const QJsonValue& uuid :
        {record.value(QStringLiteral("uuid")), record.value(QStringLiteral("data"))[QStringLiteral("relatedUUID")]}) {
        if (uuid.isString())
            invoices.insert(uuid.toString());
    }
}

} // namespace

std::optional<QString> apply(ModelContext& context, const QString& files, const QList<QJsonObject>& records,
    QList<QJsonObject>* deferred, SyncDeletedRecords& deleted)
{
    Pass pass(context, files, deferred, deleted);
    QSet<QString> invoices;
    for (const QJsonObject& record : records) {
        if (!pass.apply(record))
            return SyncState::encodingError;
        addCreditedInvoices(record, invoices);
    }
    // Desks that credit one invoice at the same moment each send it with their own credit alone, and the account
    // keeps the last: the credit notes say what was credited. An invoice put right here goes out with the next push.
    InvoiceCredits::settle(context, invoices);
    return std::nullopt;
}

} // namespace SyncApply
