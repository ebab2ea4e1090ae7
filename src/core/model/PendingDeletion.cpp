/*
 * Builds a tombstone either from a kind and a uuid, stamped with the current time, or blank so
 * that visitFields can fill it.
 */
#include "PendingDeletion.h"

#include "store/FieldVisitor.h"

PendingDeletion::PendingDeletion(const QString& kind, const QString& uuid)
    : m_kind(kind), m_createdAt(QDateTime::currentDateTime())
{
    m_uuid = StoredUuid(uuid);
}

PendingDeletion::PendingDeletion(StoredRow)
{
}

void PendingDeletion::visitFields(FieldVisitor& visitor)
{
    visitor.field("kind", m_kind);
    visitor.field("uuid", m_uuid);
    visitor.field("createdAt", m_createdAt);
}
