/*
 * Turns each entry into a short versioned byte string and keeps it in one named memory set of the
 * ModelContext, keyed by the record's uuid. No entry is held here, so a lookup decodes the stored
 * bytes afresh and an insert encodes them. encode and decode must go through the same fields in
 * the same order with the same stream version.
 */
#include "SyncChangedContents.h"

#include "model/ModelContext.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint8 format = 1;

} // namespace

qsizetype SyncChangedContents::size() const
{
    return m_context->memory(memorySet).size();
}

std::optional<SyncChangedContent> SyncChangedContents::find(const QString& uuid) const
{
    const StoreMemory::Set& stored = m_context->memory(memorySet);
    const auto found = stored.constFind(uuid);
    if (found == stored.cend())
        return std::nullopt;
    return decode(*found);
}

void SyncChangedContents::insert(const QString& uuid, const SyncChangedContent& content)
{
    m_context->remember(memorySet, uuid, encode(content));
}

void SyncChangedContents::remove(const QString& uuid)
{
    m_context->forget(memorySet, uuid);
}

QByteArray SyncChangedContents::encode(const SyncChangedContent& content)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // The flag written before the time tells an unset one, since -1 is also a real time, one
    // millisecond before the epoch.
    const qint64 modified = content.modified.isValid() ? content.modified.toMSecsSinceEpoch() : -1;
    out << format << content.path << content.digest << content.size << content.modified.isValid() << modified;
    return bytes;
}

std::optional<SyncChangedContent> SyncChangedContents::decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    SyncChangedContent content;
    bool timed = false;
    qint64 modified = 0;
    in >> version >> content.path >> content.digest >> content.size >> timed >> modified;
    // Bytes cut short or of another format number read as no entry.
    if (in.status() != QDataStream::Ok || version != format)
        return std::nullopt;
    if (timed)
        content.modified = QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC);
    return content;
}
