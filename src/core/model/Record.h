#pragma once

#include "store/DigestText.h"
#include "store/StoredUuid.h"
#include "store/TableRow.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModelContext;
class RecordArena;
class StoreSchema;

// The eight kinds of stored records, in schema order.
enum class RecordType { client, vehicle, job, tuneFile, pendingDeletion, billingDocument, billingSettings, expense };

inline constexpr int recordTypeCount = 8;

// Only Record::makeRow makes this tag: a record built with it skips the defaults (no fresh uuid, no clock read)
// because its fields are about to be read from the file.
class StoredRow {
    StoredRow() = default;
    friend class Record;
};

// What the eight record classes share: their place in a context, their uuid and their change tracking.
//
// Records are always held by std::shared_ptr (make them with std::make_shared). A record that leaves its context,
// by deletion or because the context closed, stays valid for whoever still holds it; isDeleted() then tells a
// deleted one apart. Two references denote the same record when they point to the same object: within one
// context there is exactly one object per stored row, and uuid plays no part in identity.
//
// A record's lists of linked records come as const copies: they cost nothing, a loop over one never copies it, and
// the loop sees the whole list even when links change meanwhile (deleting the records it visits, for instance).
class Record : public TableRow, public std::enable_shared_from_this<Record> {
public:
    virtual RecordType type() const = 0;

    // An empty record of the type, ready to take the values of a stored row; made in the arena when one is given.
    static std::shared_ptr<Record> makeRow(RecordType type, RecordArena* arena = nullptr);
    // The tables of a store: one per record type, in schema order, named after it.
    static const StoreSchema& storeSchema();

    // The context the record lives in; none before insertion, after deletion and once the context is closed.
    ModelContext* modelContext() const { return m_context; }
    bool isDeleted() const { return m_deleted; }

    // The identity towards the server and across stores. Plain data: two records may share it.
    QString uuid() const { return m_uuid.text(); }
    void setUuid(const QString& value);

    template <class T> std::shared_ptr<T> as() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

protected:
    Record() = default;

    // Every setter goes through here: a real change marks the record as changed and tells the context.
    template <class V> void assign(V& member, const V& value)
    {
        if (member == value)
            return;
        member = value;
        markChanged();
    }
    void assign(QDateTime& member, const QDateTime& value);
    void assign(std::optional<QDateTime>& member, const std::optional<QDateTime>& value);

    // The store reads a date as the instant it keeps, in UTC, and the date takes local time when it is first read,
    // so that readers always see local time as after assign(). Opening a large library converts no date: each
    // conversion consults the system's time zone under a lock that every thread of the process shares.
    static const QDateTime& localTime(QDateTime& date)
    {
        if (date.timeSpec() == Qt::UTC)
            date = date.toLocalTime();
        return date;
    }
    static const std::optional<QDateTime>& localTime(std::optional<QDateTime>& date)
    {
        if (date)
            localTime(*date);
        return date;
    }

    // Called before the uuid takes another value, for what a record derives from it.
    virtual void uuidChanging() { }

    void markChanged(); // a stored column changed: written at the next save
    void notifyChanged(); // only a list of linked records changed: nothing to write, but observers refresh

    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }

    // Every record linked to this one, in either direction.
    virtual void forEachLinked(const std::function<void(Record&)>& action) = 0;
    // Records deleted with this one (the cascade), then the links it leaves (its owners' lists, the nullify).
    virtual void collectCascade(std::vector<std::shared_ptr<Record>>& into) = 0;
    virtual void detachLinks() = 0;

private:
    friend class ModelContext;
    friend struct Links;

    int table() const final { return static_cast<int>(type()); }

    ModelContext* m_context = nullptr;

protected:
    // Last, on single bytes: the members of the records below pack into what it leaves of its last eight bytes.
    StoredUuid m_uuid;
};

// A record that is exchanged with the server: every type but the tombstones.
class SyncedRecord : public Record {
public:
    // The hash of the state last exchanged with the server; empty until the first exchange.
    QString syncedHash() const { return m_syncedHash.text(); }
    void setSyncedHash(const QString& value) { assign(m_syncedHash, DigestText(value)); }

protected:
    SyncedRecord() = default;

    DigestText m_syncedHash;
};
