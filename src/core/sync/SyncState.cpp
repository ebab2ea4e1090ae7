#include "SyncState.h"

#include "model/ModelContext.h"

void SyncState::saveIgnoringFailure()
{
    if (context->hasChanges())
        (void)context->save();
}

SyncDeletedRecords::SyncDeletedRecords(QStringList uuids) : m_uuids(std::move(uuids))
{
    if (m_uuids.size() > kept)
        m_uuids = m_uuids.last(kept);
    m_known = QSet<QString>(m_uuids.cbegin(), m_uuids.cend());
}

void SyncDeletedRecords::add(const QString& uuid)
{
    if (m_known.contains(uuid))
        return;
    m_uuids.append(uuid);
    m_known.insert(uuid);
    if (m_uuids.size() > kept)
        m_known.remove(m_uuids.takeFirst());
    m_changed = true;
}
