#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class ModelContext;

// Where a file whose bytes differ from its record's lies, its digest in the record, and its size and time of
// change on disk then (size -1: missing).
struct SyncChangedContent {
    QString path;
    QString digest;
    qint64 size = -1;
    QDateTime modified;
    friend bool operator==(const SyncChangedContent&, const SyncChangedContent&) = default;
};

// The contents found to differ from their records, by the uuid of their record, kept in the library's store so that a
// restart does not read and send the same bytes again. Each is read from the store when asked for, and written
// through to it; the library's next save keeps them.
class SyncChangedContents {
public:
    static inline const QString memorySet = QStringLiteral("sync.changed");

    explicit SyncChangedContents(ModelContext* context) : m_context(context) { }

    qsizetype size() const;
    std::optional<SyncChangedContent> find(const QString& uuid) const;
    void insert(const QString& uuid, const SyncChangedContent& content);
    void remove(const QString& uuid);

    // The bytes an entry is kept as, and the entry they hold (nothing when they hold none).
    static QByteArray encode(const SyncChangedContent& content);
    static std::optional<SyncChangedContent> decode(const QByteArray& bytes);

private:
    ModelContext* m_context;
};
