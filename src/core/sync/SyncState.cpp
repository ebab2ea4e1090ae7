/*
 * Keeps deleted uuids and pull progress as entries in named sets of the model context's memory.
 * The setters only remember a value and leave saving to the caller, so that it goes in with the
 * records it belongs to.
 */
#include "SyncState.h"

#include "library/FileStore.h"
#include "model/ModelContext.h"

namespace {

const QString cursorEntry = QStringLiteral("cursor");
const QString lastSyncEntry = QStringLiteral("last");

} // namespace

QString SyncState::filesFolder() const
{
    return FileStore::filesFolder(folder);
}

void SyncState::saveIgnoringFailure()
{
    // A failed save goes unreported, so this suits only changes whose loss the caller can bear.
    if (context->hasChanges())
        (void)context->save();
}

bool SyncDeletedRecords::contains(const QString& uuid) const
{
    return m_context->memory(memorySet).contains(uuid);
}

void SyncDeletedRecords::add(const QString& uuid)
{
    m_context->remember(memorySet, uuid);
}

std::optional<qint64> SyncProgress::number(const QString& key) const
{
    const StoreMemory::Set& entries = m_context->memory(memorySet);
    const auto found = entries.constFind(key);
    bool isNumber = false;
    // A missing entry and unreadable text both leave isNumber false and give none, while a stored
    // 0 stays a real value.
    const qint64 value = found == entries.cend() ? 0 : found->toLongLong(&isNumber);
    return isNumber ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> SyncProgress::cursor() const
{
    return number(cursorEntry);
}

void SyncProgress::setCursor(qint64 cursor)
{
    m_context->remember(memorySet, cursorEntry, QByteArray::number(cursor));
}

std::optional<QDateTime> SyncProgress::lastSync() const
{
    const std::optional<qint64> msecs = number(lastSyncEntry);
    return msecs ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(*msecs)) : std::nullopt;
}

void SyncProgress::setLastSync(const QDateTime& time)
{
    // Milliseconds keep the instant but not its time zone; lastSync() returns it in local time.
    m_context->remember(memorySet, lastSyncEntry, QByteArray::number(time.toMSecsSinceEpoch()));
}
