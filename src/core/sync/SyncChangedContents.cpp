#include "SyncChangedContents.h"

#include "model/ModelContext.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint8 format = 1;

} // namespace

SyncChangedContents::SyncChangedContents(ModelContext* context) : m_context(context)
{
    const StoreMemory::Set& stored = context->memory(memorySet);
    m_contents.reserve(stored.size());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (const std::optional<SyncChangedContent> content = decode(it.value()))
            m_contents.insert(it.key(), *content);
    }
}

void SyncChangedContents::insert(const QString& uuid, const SyncChangedContent& content)
{
    m_contents.insert(uuid, content);
    m_context->remember(memorySet, uuid, encode(content));
}

qsizetype SyncChangedContents::remove(const QString& uuid)
{
    const qsizetype removed = m_contents.remove(uuid) ? 1 : 0;
    if (removed > 0)
        m_context->forget(memorySet, uuid);
    return removed;
}

QByteArray SyncChangedContents::encode(const SyncChangedContent& content)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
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
    if (in.status() != QDataStream::Ok || version != format)
        return std::nullopt;
    if (timed)
        content.modified = QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC);
    return content;
}
