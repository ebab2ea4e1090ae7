/*
 * Holds a library's records in memory and writes their changes back to the store file. Opening
 * reads every table, claims the records and starts a worker that indexes the file digests.
 * Inserts, edits and removals then fill m_pending or m_deletedRows, emit a signal at once, post a
 * grouped contentChanged and start the autosave timer. save() hands both collections and the
 * memory's changes to one write, and clears them only when it succeeds. After opening, the digest
 * index is reached through digests(), which waits for the worker.
 */
#include "ModelContext.h"

#include "TuneFile.h"
#include "store/LibraryLock.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>

Result<std::unique_ptr<ModelContext>, StoreError> ModelContext::open(
    const QString& folder, std::optional<LibraryID> identity)
{
    if (!QFileInfo(folder).isDir())
        return StoreError(StoreError::Code::folderMissing);
    auto lock = LibraryLock::acquire(folder);
    if (!lock)
        return lock.error();
    StoreFile::Tables tables;
    StoreMemory memory;
    auto file = StoreFile::open(QDir(folder).filePath(storeFileName), Record::storeSchema(), tables, memory);
    if (!file)
        return file.error();
    std::unique_ptr<ModelContext> context(new ModelContext(folder, std::move(lock).value(), std::move(file).value()));
    context->m_memory = std::move(memory);
    context->m_identity = identity;
    for (int i = 0; i < recordTypeCount; ++i) {
        auto& records = context->m_records[i];
        records.reserve(tables[i].size());
        for (auto& row : tables[i]) {
            records.push_back(std::static_pointer_cast<Record>(std::move(row)));
            records.back()->m_context = context.get();
        }
        tables[i] = {};
        // Relies on rows arriving in ascending id order: after a last id of 41 the next is 42, and
        // an empty table starts at 1.
        context->m_nextRowId[i] = records.empty() ? 1 : records.back()->m_rowId + 1;
    }
    std::vector<TuneFile*> files;
    files.reserve(context->m_records[index(RecordType::tuneFile)].size());
    for (const auto& record : context->m_records[index(RecordType::tuneFile)])
        files.push_back(static_cast<TuneFile*>(record.get()));
    // The worker gets its own list of pointers because m_records may grow on the owning thread
    // meanwhile. The pointers stay valid: remove() and the destructor both wait for the worker
    // before a record is let go.
    context->m_fileDigestsMade = QtConcurrent::run([digests = &context->m_fileDigests, files = std::move(files)] {
        digests->reserve(files.size());
        for (TuneFile* tuneFile : files)
            digests->add(*tuneFile);
    });
    return context;
}

ModelContext::ModelContext(const QString& folder, std::shared_ptr<LibraryLock> lock, std::unique_ptr<StoreFile> file)
    : m_folder(folder), m_lock(std::move(lock)), m_file(std::move(file))
{
    m_autosaveTimer.setSingleShot(true);
    m_autosaveTimer.setInterval(std::chrono::seconds(1));
    connect(&m_autosaveTimer, &QTimer::timeout, this, &ModelContext::autosave);
}

ModelContext::~ModelContext()
{
    m_fileDigestsMade.waitForFinished();
    m_autosaveTimer.stop();
    // Nobody is left to hear about this last save, so it announces nothing.
    if (hasChanges())
        (void)m_file->write(
            m_deletedRows, std::vector<TableRow*>(m_pending.begin(), m_pending.end()), m_memory.changes());
    for (auto& table : m_records) {
        for (const auto& record : table) {
            // Other holders may keep a record alive longer than the context, so its pointer back
            // is cleared.
            record->m_context = nullptr;
            record->m_pending = false;
        }
    }
}

QString ModelContext::filePath() const
{
    return QDir(m_folder).filePath(storeFileName);
}

void ModelContext::insert(const std::shared_ptr<Record>& record)
{
    if (!record || record->m_context == this || record->m_deleted)
        return;
    Q_ASSERT_X(!record->m_context, "ModelContext::insert", "the record belongs to another store");
    if (record->m_context)
        return;
    // Sets m_context before the links are walked, which ends the recursion when a linked record
    // leads back to this one.
    adopt(record);
    record->forEachLinked([this](Record& linked) {
        if (!linked.m_context)
            insert(linked.shared_from_this());
    });
}

void ModelContext::adopt(const std::shared_ptr<Record>& record)
{
    const int i = index(record->type());
    record->m_context = this;
    // The id is given at insertion, not at save, so a child can store its owner's id and the table
    // stays in id order.
    record->m_rowId = m_nextRowId[i]++;
    record->m_stored = false;
    record->m_pending = true;
    m_records[i].push_back(record);
    if (record->type() == RecordType::tuneFile)
        digests().add(static_cast<TuneFile&>(*record));
    m_pending.insert(record.get());
    emit recordInserted(record.get());
    postContentChange(record->type());
    scheduleAutosave();
}

void ModelContext::remove(const std::shared_ptr<Record>& record)
{
    if (!record || record->m_context != this)
        return;
    std::vector<std::shared_ptr<Record>> cascade;
    record->collectCascade(cascade);
    // Each dependent is removed with its own cascade. A file listed under both a vehicle and its
    // job is skipped the second time, as its m_context is already null.
    for (const auto& dependent : cascade)
        remove(dependent);
    // Must come before m_deleted is set, because Links::set ignores a deleted child and the owner
    // would keep it listed. It must also precede the erase from m_pending, since unlinking marks
    // the record changed.
    record->detachLinks();

    // A record that was never saved has no row to delete; leaving m_pending is enough.
    if (record->m_stored)
        m_deletedRows.emplace_back(index(record->type()), record->m_rowId);
    m_pending.erase(record.get());
    record->m_pending = false;
    record->m_deleted = true;
    record->m_context = nullptr;
    if (record->type() == RecordType::tuneFile)
        digests().remove(static_cast<const TuneFile&>(*record));
    auto& table = m_records[index(record->type())];
    auto& deletedInPlace = m_deletedInPlace[index(record->type())];
    // With 10 records, the fifth removal gives 10 > 10 and leaves the table alone; the sixth gives
    // 12 > 10 and compacts it, keeping the order.
    if (++deletedInPlace * 2 > table.size()) {
        std::erase_if(table, [](const auto& stored) { return stored->m_deleted; });
        deletedInPlace = 0;
    }
    emit recordRemoved(record.get());
    postContentChange(record->type());
    scheduleAutosave();
}

void ModelContext::remember(const QString& set, const QString& key, const QByteArray& value)
{
    m_memory.put(set, key, value);
    if (m_memory.hasChanges())
        scheduleAutosave();
}

void ModelContext::forget(const QString& set, const QString& key)
{
    m_memory.remove(set, key);
    if (m_memory.hasChanges())
        scheduleAutosave();
}

bool ModelContext::hasChanges() const
{
    return !m_pending.empty() || !m_deletedRows.empty() || m_memory.hasChanges();
}

Result<void, StoreError> ModelContext::save()
{
    if (!hasChanges())
        return {};
    std::vector<Record*> rows(m_pending.begin(), m_pending.end());
    // m_pending is a hash set of pointers without a useful order; sorting writes the rows type by
    // type in ascending id.
    std::sort(rows.begin(), rows.end(), [](const Record* a, const Record* b) {
        return std::pair(a->type(), a->m_rowId) < std::pair(b->type(), b->m_rowId);
    });
    auto written = m_file->write(m_deletedRows, std::vector<TableRow*>(rows.begin(), rows.end()), m_memory.changes());
    if (!written)
        return written;
    m_memory.written();
    for (Record* record : rows) {
        record->m_pending = false;
        record->m_stored = true;
    }
    m_pending.clear();
    m_deletedRows.clear();
    m_autosaveTimer.stop();
    // Emitted last, so that an edit made by a slot counts as new and its autosave timer is not
    // stopped here.
    emit saved();
    return {};
}

Result<void, StoreError> ModelContext::saveAndCheckpoint()
{
    if (auto saved = save(); !saved)
        return saved;
    return m_file->checkpoint();
}

void ModelContext::setAutosaveDelay(std::chrono::milliseconds delay)
{
    m_autosaveTimer.stop();
    // A negative delay becomes 0, which scheduleAutosave takes as off. Changes already waiting
    // start over with the full new delay.
    m_autosaveTimer.setInterval(std::max(delay, std::chrono::milliseconds(0)));
    if (hasChanges())
        scheduleAutosave();
}

// The first change starts the wait and later ones join it, so a burst of edits is written by one save.
void ModelContext::scheduleAutosave()
{
    if (m_autosaveTimer.interval() > 0 && !m_autosaveTimer.isActive())
        m_autosaveTimer.start();
}

void ModelContext::autosave()
{
    const auto result = save();
    if (!result)
        emit autosaveFailed(result.error());
}

// Without needsWrite, listeners are still told, but no row is queued and no save is scheduled.
void ModelContext::recordDidChange(Record& record, bool needsWrite)
{
    if (needsWrite && !record.m_pending) {
        record.m_pending = true;
        m_pending.insert(&record);
    }
    emit recordChanged(&record);
    postContentChange(record.type());
    if (needsWrite)
        scheduleAutosave();
}

void ModelContext::digestChanging(TuneFile& file, const DigestText& to)
{
    digests().move(file, to);
}

FileDigestIndex& ModelContext::digests() const
{
    // Blocks the owning thread while the worker runs, and returns at once when it has finished.
    m_fileDigestsMade.waitForFinished();
    return m_fileDigests;
}

void ModelContext::postContentChange(RecordType type)
{
    m_changedTypes[index(type)] = true;
    // With 500 inserts in one turn, the first posts the call and the others only mark their type.
    if (m_changePosted)
        return;
    m_changePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag and the types are reset before emitting, so a change made by a slot posts
            // another round instead of being lost.
            m_changePosted = false;
            const auto changed = std::exchange(m_changedTypes, {});
            for (int i = 0; i < recordTypeCount; ++i) {
                if (changed[i])
                    emit contentChanged(RecordType(i));
            }
        },
        Qt::QueuedConnection);
}
