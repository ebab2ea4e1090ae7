#pragma once

#include "FileKind.h"
#include "Record.h"

#include <QList>
#include <QString>

#include <memory>

class Job;
class Vehicle;

// The record of one file kept in the library for a job or a vehicle; the bytes are a copy under the library's
// "Files" folder.
class TuneFile final : public SyncedRecord {
public:
    static constexpr RecordType staticType = RecordType::tuneFile;

    TuneFile(FileKind kind, const QString& originalName, const QString& storedPath, qint64 size, const QString& sha256);
    explicit TuneFile(StoredRow);
    RecordType type() const override { return staticType; }

    // The raw text of the kind; read it through kind().
    const QString& kindRaw() const { return m_kindRaw; }
    void setKindRaw(const QString& value) { assign(m_kindRaw, value); }
    const QString& originalName() const { return m_originalName; }
    void setOriginalName(const QString& value);
    // Relative to the library's "Files" folder: the file's own folder, "/", the file name.
    QString storedPath() const { return m_pathInOwnFolder ? uuid() + u'/' + m_originalName : m_storedPath; }
    void setStoredPath(const QString& value);
    qint64 size() const { return m_size; }
    void setSize(qint64 value) { assign(m_size, value); }
    QString sha256() const { return m_sha256.text(); }
    void setSha256(const QString& value);
    // The digest as it is held, to compare without making its text.
    const DigestText& digest() const { return m_sha256; }
    const QDateTime& addedAt() const { return localTime(m_addedAt); }
    void setAddedAt(const QDateTime& value) { assign(m_addedAt, value); }
    const QString& note() const { return m_note; }
    void setNote(const QString& value) { assign(m_note, value); }
    QString uploadedSha() const { return m_uploadedSha.text(); }
    void setUploadedSha(const QString& value) { assign(m_uploadedSha, DigestText(value)); }

    // A file may hang on a job and on a vehicle at once; the screens link it to one of them.
    std::shared_ptr<Job> job() const;
    void setJob(const std::shared_ptr<Job>& job);
    std::shared_ptr<Vehicle> vehicle() const;
    void setVehicle(const std::shared_ptr<Vehicle>& vehicle);

    // The kind read from kindRaw; other for any text that is no kind.
    FileKind kind() const;
    // The file's vehicle, else its job's vehicle, else none.
    std::shared_ptr<Vehicle> ownerVehicle() const;
    // The files of the same owner, this one included: the vehicle's files when it has a vehicle, else the job's.
    QList<std::shared_ptr<TuneFile>> siblings() const;

    // The files of one kind, oldest first; files added at the same moment keep their order.
    static QList<std::shared_ptr<TuneFile>> ofKind(const QList<std::shared_ptr<TuneFile>>& files, FileKind kind);

private:
    friend struct JobFiles;
    friend struct VehicleFiles;

    void visitFields(FieldVisitor& visitor) override;
    void uuidChanging() override;
    void holdStoredPath(const QString& path);
    void spellOutStoredPath();
    void forEachLinked(const std::function<void(Record&)>& action) override;
    void collectCascade(std::vector<std::shared_ptr<Record>>& into) override;
    void detachLinks() override;

    QString m_kindRaw;
    QString m_originalName;
    QString m_storedPath;
    qint64 m_size = 0;
    DigestText m_sha256;
    mutable QDateTime m_addedAt;
    QString m_note;
    DigestText m_uploadedSha;
    std::weak_ptr<Job> m_job;
    std::weak_ptr<Vehicle> m_vehicle;
    // Most files lie in a folder named after their uuid, under their original name: their path is then made when
    // it is read, not held (a hundred bytes for each of a busy library's hundreds of thousands of files).
    bool m_pathInOwnFolder = false;
};
