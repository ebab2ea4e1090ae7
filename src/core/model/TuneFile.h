#pragma once

#include "FileKind.h"
#include "Record.h"
#include "store/ShortText.h"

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
    const QString& kindRaw() const;
    void setKindRaw(const QString& value);
    QString originalName() const { return m_originalName.text(); }
    void setOriginalName(const QString& value);
    // Relative to the library's "Files" folder: the file's own folder, "/", the file name.
    QString storedPath() const;
    void setStoredPath(const QString& value);
    qint64 size() const { return m_size; }
    void setSize(qint64 value) { assign(m_size, value); }
    QString sha256() const { return m_sha256.text(); }
    void setSha256(const QString& value);
    // The digest as it is held, to compare without making its text.
    const DigestText& digest() const { return m_sha256; }
    const QDateTime& addedAt() const { return localTime(m_addedAt); }
    void setAddedAt(const QDateTime& value) { assign(m_addedAt, value); }
    const QString& note() const;
    void setNote(const QString& value);
    QString uploadedSha() const { return uploadedDigest().text(); }
    void setUploadedSha(const QString& value);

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
    // What most files leave empty, or hold in another member, kept apart: such a file pays one pointer for it all.
    struct Uncommon {
        QString kindRaw; // when it is none of the kinds' own texts
        QString storedPath; // when the file does not lie in its own folder under its original name
        DigestText uploadedSha; // when it is not the content's digest
        QString note;
    };
    Uncommon& uncommon();
    static constexpr quint8 noKnownKind = 0xFF;

    DigestText uploadedDigest() const;
    void holdKind(const QString& raw);
    void holdNote(const QString& note);
    void holdUploadedSha(const DigestText& digest);
    void holdStoredPath(const QString& path);
    void spellOutStoredPath();
    void forEachLinked(const std::function<void(Record&)>& action) override;
    void collectCascade(std::vector<std::shared_ptr<Record>>& into) override;
    void detachLinks() override;

    // The digest and the small members first, on single bytes: they fill what the record's base leaves of its last
    // eight bytes. A busy library holds hundreds of thousands of files, so every eight bytes here weigh a megabyte.
    DigestText m_sha256;
    // The index of kindRaw among the kinds' own texts, or noKnownKind when the text is held in m_uncommon.
    quint8 m_knownKind = noKnownKind;
    // The file was uploaded with the content it has now: uploadedSha is the content's digest, not held twice.
    bool m_uploadedIsContent = false;
    // Most files lie in a folder named after their uuid, under their original name: their path is then made when
    // it is read, not held (a hundred bytes for each of a busy library's hundreds of thousands of files).
    bool m_pathInOwnFolder = false;
    // Most names fit in the record itself: no allocation for them.
    ShortText m_originalName;
    qint64 m_size = 0;
    mutable QDateTime m_addedAt;
    std::weak_ptr<Job> m_job;
    std::weak_ptr<Vehicle> m_vehicle;
    std::unique_ptr<Uncommon> m_uncommon;
};
