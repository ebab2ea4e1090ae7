#pragma once

#include "FileDigestIndex.h"
#include "LibraryID.h"
#include "Record.h"
#include "store/FetchDescriptor.h"
#include "store/StoreError.h"
#include "store/StoreMemory.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class LibraryLock;
class StoreFile;

// The records of one open store ("Mervalon.store" in a library folder) and the only way to read and write them.
//
// The whole store is read when it opens; a fetch filters and sorts in memory and cannot fail. Changes are tracked
// per record: save() writes the inserted, changed and deleted rows, and only those, in one transaction. A failed
// save leaves everything pending and the next save tries again. A change also starts the automatic save, which
// runs shortly afterwards unless an explicit save came first.
//
// Links are kept consistent on both sides. Deleting a record applies the delete rules at once: a client takes its
// vehicles with it, a vehicle its jobs and files, a job its files; a client's documents stay and lose their
// client. A record linked to a record of the context joins the context without an explicit insert.
//
// Beside the records, the context keeps what the program must remember of the library from one run to the next (what
// the synchronisation learnt): named sets of entries, read with the store and written by the next save in the same
// transaction as the records, so that a fact never outlives or precedes the records it speaks of.
//
// Everything runs on the thread that owns the context.
class ModelContext final : public QObject {
    Q_OBJECT

public:
    static inline const QString storeFileName = QStringLiteral("Mervalon.store");

    // Opens the store of a library folder, creating it when the folder holds none. A file that cannot be used
    // (another program's file, a damaged one, another schema version, one that cannot be written or that another
    // program holds) gives an error and is left as it was. While the store is open no other process can open a
    // store of that folder. identity says whose library it is, as whoever opens it knows; none for a store opened as
    // neither (its deletions are kept for a server, and it has no account).
    static Result<std::unique_ptr<ModelContext>, StoreError> open(
        const QString& folder, std::optional<LibraryID> identity = std::nullopt);

    // A context closed with unsaved changes writes them first.
    ~ModelContext() override;

    QString folder() const { return m_folder; }
    const std::optional<LibraryID>& identity() const { return m_identity; }
    QString filePath() const;

    // Makes the record, and every record linked to it that is in no store yet, part of this context.
    void insert(const std::shared_ptr<Record>& record);
    // Deletes the record with its cascade; holders keep a valid object that says isDeleted().
    void remove(const std::shared_ptr<Record>& record);

    template <class T> QList<std::shared_ptr<T>> fetch(const FetchDescriptor<T>& descriptor = {}) const
    {
        QList<std::shared_ptr<T>> result;
        const auto& records = m_records[index(T::staticType)];
        if (!descriptor.filters())
            result.reserve(qsizetype(records.size()));
        for (const auto& record : records) {
            if (!record->m_deleted && descriptor.accepts(static_cast<const T&>(*record)))
                result.append(std::static_pointer_cast<T>(record));
        }
        descriptor.sort(result);
        return result;
    }

    // Calls the action with each live record of the type, in the store's order, without gathering them first.
    template <class T, class Action> void forEach(Action&& action) const
    {
        for (const auto& record : m_records[index(T::staticType)]) {
            if (!record->m_deleted)
                action(static_cast<const T&>(*record));
        }
    }

    // The same from a place in the store's order (counting the deleted records) until the action, handed each live
    // record and its place, returns false.
    template <class T, class Action> void forEachFrom(size_t place, Action&& action) const
    {
        const auto& stored = m_records[index(T::staticType)];
        for (; place < stored.size(); ++place) {
            const Record& record = *stored[place];
            if (!record.m_deleted && !action(static_cast<const T&>(record), place))
                return;
        }
    }

    // How many records of the type the store's order holds, the deleted ones too: at least the live ones.
    template <class T> size_t storedCount() const { return storedCount(T::staticType); }
    size_t storedCount(RecordType type) const { return m_records[index(type)].size(); }

    // forEach() and forEachFrom() for a type told at run time, each record handed as a Record.
    template <class Action> void forEach(RecordType type, Action&& action) const
    {
        for (const auto& record : m_records[index(type)]) {
            if (!record->m_deleted)
                action(std::as_const(*record));
        }
    }
    template <class Action> void forEachFrom(RecordType type, size_t place, Action&& action) const
    {
        const auto& stored = m_records[index(type)];
        for (; place < stored.size(); ++place) {
            const Record& record = *stored[place];
            if (!record.m_deleted && !action(record, place))
                return;
        }
    }

    // Every live record of the type, in the store's order.
    std::vector<std::shared_ptr<Record>> records(RecordType type) const
    {
        const auto& stored = m_records[index(type)];
        std::vector<std::shared_ptr<Record>> live;
        live.reserve(stored.size());
        for (const auto& record : stored) {
            if (!record->m_deleted)
                live.push_back(record);
        }
        return live;
    }

    // The same, not shared: each is valid until recordRemoved tells that it went.
    std::vector<const Record*> liveRecords(RecordType type) const
    {
        const auto& stored = m_records[index(type)];
        std::vector<const Record*> live;
        live.reserve(stored.size());
        // Without a deleted record in the order, the records themselves, all over the memory, are not looked at.
        if (m_deletedInPlace[index(type)] == 0) {
            for (const auto& record : stored)
                live.push_back(record.get());
            return live;
        }
        for (const auto& record : stored) {
            if (!record->m_deleted)
                live.push_back(record.get());
        }
        return live;
    }

    // Without a filter, the count is kept as records come and go: the screens count after every change.
    template <class T> qsizetype fetchCount(const FetchDescriptor<T>& descriptor = {}) const
    {
        if (!descriptor.filters())
            return liveCount(T::staticType);
        qsizetype count = 0;
        for (const auto& record : m_records[index(T::staticType)]) {
            if (!record->m_deleted && descriptor.accepts(static_cast<const T&>(*record)))
                ++count;
        }
        return count;
    }

    // The live tune files by digest.
    const FileDigestIndex& fileDigests() const { return digests(); }

    // The entries of a memory set, by key; empty when it holds none.
    const StoreMemory::Set& memory(const QString& set) const { return m_memory.set(set); }
    // Puts or removes an entry; the next save writes it.
    void remember(const QString& set, const QString& key, const QByteArray& value = {});
    void forget(const QString& set, const QString& key);

    bool hasChanges() const;
    Result<void, StoreError> save();
    // Saves, then moves everything the journal ("-wal") holds into "Mervalon.store" itself, so that a copy of the
    // library taken right after holds all the user sees (the full backup does this first).
    Result<void, StoreError> saveAndCheckpoint();

    // How long after a change the automatic save runs (a second unless set); zero or less turns it off.
    void setAutosaveDelay(std::chrono::milliseconds delay);

signals:
    // Emitted at once, while the record can be examined. A field or link of a record changed; a record was
    // inserted; a record was deleted (it already says isDeleted()).
    void recordChanged(Record* record);
    void recordInserted(Record* record);
    void recordRemoved(Record* record);
    // Posted once per turn of the event loop for each type whose records were inserted, changed or deleted:
    // what list models follow.
    void contentChanged(RecordType type);
    // A save of this context wrote its changes.
    void saved();
    // The automatic save failed; the changes stay pending and the next change or save tries again.
    void autosaveFailed(const StoreError& error);

private:
    friend class Record;
    friend class TuneFile;

    ModelContext(const QString& folder, std::shared_ptr<LibraryLock> lock, std::unique_ptr<StoreFile> file);

    static constexpr int index(RecordType type) { return static_cast<int>(type); }
    qsizetype liveCount(RecordType type) const
    {
        return qsizetype(m_records[index(type)].size() - m_deletedInPlace[index(type)]);
    }
    void adopt(const std::shared_ptr<Record>& record);
    void recordDidChange(Record& record, bool needsWrite);
    void digestChanging(TuneFile& file, const DigestText& to);
    // The index of digests, once the worker that makes it at the opening has finished.
    FileDigestIndex& digests() const;
    void postContentChange(RecordType type);
    void scheduleAutosave();
    void autosave();

    QString m_folder;
    std::optional<LibraryID> m_identity;
    std::shared_ptr<LibraryLock> m_lock; // released after the file is closed
    std::unique_ptr<StoreFile> m_file;
    StoreMemory m_memory;
    // Each type's records in the order of their row ids, which is also the order of insertion. Deleted ones stay
    // in place until they make up half of their table, so that deleting many records costs no more than a few.
    std::array<std::vector<std::shared_ptr<Record>>, recordTypeCount> m_records;
    std::array<size_t, recordTypeCount> m_deletedInPlace{};
    std::array<qint64, recordTypeCount> m_nextRowId{};
    std::unordered_set<Record*> m_pending; // inserted or changed, to write
    std::vector<std::pair<int, qint64>> m_deletedRows; // stored rows to delete, by table
    QTimer m_autosaveTimer;
    // Made by a worker thread while the opened library is put on screen: the worker reads the digests of the files
    // as they were opened, and every use of the index (a file inserted, deleted or given another digest, a lookup)
    // waits for it through digests().
    mutable FileDigestIndex m_fileDigests;
    mutable QFuture<void> m_fileDigestsMade;
    std::array<bool, recordTypeCount> m_changedTypes{};
    bool m_changePosted = false;
};
