/*
 * Keeps one named cache per context, as a child object, and drops stale keys on the context's
 * signals. A changed record of the cached type loses its own keys; for another type, the readers
 * callback names the records that lose theirs.
 */
#include "RecordKeyCache.h"

#include "ModelContext.h"

RecordKeyCache& RecordKeyCache::of(ModelContext& context, const QString& name, RecordType type, const Readers& readers)
{
    const QString objectName = QStringLiteral("recordKeys:") + name;
    for (QObject* child : context.children()) {
        if (child->objectName() == objectName) {
            if (auto* cache = dynamic_cast<RecordKeyCache*>(child))
                return *cache;
        }
    }
    // The context owns the cache as its parent. A later call with the same name gets this object,
    // and its type and readers are ignored.
    auto* made = new RecordKeyCache(context, objectName, type, readers);
    return *made;
}

RecordKeyCache::RecordKeyCache(ModelContext& context, const QString& name, RecordType type, Readers readers)
    : QObject(&context), m_type(type), m_readers(std::move(readers))
{
    setObjectName(name);
    connect(&context, &ModelContext::recordChanged, this, [this](Record* record) {
        if (record->type() == m_type)
            m_keys.erase(record);
        else if (m_readers)
            m_readers(*record, [this](Record& reader) { m_keys.erase(&reader); });
    });
    // Keys are filed under the record's address, which a new record may reuse after this one is
    // freed.
    connect(&context, &ModelContext::recordRemoved, this, [this](Record* record) {
        if (record->type() == m_type)
            m_keys.erase(record);
    });
}
