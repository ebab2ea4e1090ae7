#pragma once

#include "Record.h"

#include <QString>

// A tombstone: a record deleted on this machine that the next synchronisation must delete on the server too.
// kind is "client", "vehicle", "job", "file", "document" or "expense", stored as given.
class PendingDeletion final : public Record {
public:
    static constexpr RecordType staticType = RecordType::pendingDeletion;

    PendingDeletion(const QString& kind, const QString& uuid);
    explicit PendingDeletion(StoredRow);
    RecordType type() const override { return staticType; }

    const QString& kind() const { return m_kind; }
    void setKind(const QString& value) { assign(m_kind, value); }
    const QDateTime& createdAt() const { return localTime(m_createdAt); }
    void setCreatedAt(const QDateTime& value) { assign(m_createdAt, value); }

private:
    void visitFields(FieldVisitor& visitor) override;
    void forEachLinked(const std::function<void(Record&)>&) override { }
    void collectCascade(std::vector<std::shared_ptr<Record>>&) override { }
    void detachLinks() override { }

    QString m_kind;
    mutable QDateTime m_createdAt;
};
