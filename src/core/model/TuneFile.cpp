#include "TuneFile.h"

#include "Job.h"
#include "LinkPairs.h"
#include "ModelContext.h"
#include "Vehicle.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

#include <algorithm>

TuneFile::TuneFile(
    FileKind kind, const QString& originalName, const QString& storedPath, qint64 size, const QString& sha256)
    : m_kindRaw(rawText(kind)), m_originalName(originalName), m_size(size), m_sha256(sha256),
      m_addedAt(QDateTime::currentDateTime())
{
    m_uuid = StoredUuid(UuidText::make());
    holdStoredPath(storedPath);
}

TuneFile::TuneFile(StoredRow)
{
}

void TuneFile::setSha256(const QString& value)
{
    const DigestText digest(value);
    if (digest == m_sha256)
        return;
    if (ModelContext* context = modelContext())
        context->digestChanging(*this, digest);
    assign(m_sha256, digest);
}

void TuneFile::setOriginalName(const QString& value)
{
    if (value == m_originalName)
        return;
    spellOutStoredPath();
    assign(m_originalName, value);
}

void TuneFile::setStoredPath(const QString& value)
{
    if (value == storedPath())
        return;
    holdStoredPath(value);
    markChanged();
}

void TuneFile::uuidChanging()
{
    spellOutStoredPath();
}

void TuneFile::holdStoredPath(const QString& path)
{
    const QString uuid = this->uuid();
    m_pathInOwnFolder = path.size() == uuid.size() + 1 + m_originalName.size() && path.startsWith(uuid)
        && path.at(uuid.size()) == u'/' && path.endsWith(m_originalName);
    m_storedPath = m_pathInOwnFolder ? QString() : path;
}

// The path stays as it is while the uuid or the name it was made of changes.
void TuneFile::spellOutStoredPath()
{
    if (!m_pathInOwnFolder)
        return;
    m_storedPath = storedPath();
    m_pathInOwnFolder = false;
}

void TuneFile::visitFields(FieldVisitor& visitor)
{
    // The path is read before the uuid and the name it may be made of: it is held once the row is read.
    const bool takesPath = visitor.takesValues();
    QString path = takesPath ? storedPath() : QString();
    visitor.field("kindRaw", m_kindRaw);
    visitor.field("originalName", m_originalName);
    visitor.field("storedPath", path);
    visitor.field("size", m_size);
    visitor.field("sha256", m_sha256);
    visitor.field("addedAt", m_addedAt);
    visitor.field("note", m_note);
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    visitor.field("uploadedSha", m_uploadedSha);
    visitLink<JobFiles>(visitor, "job", *this);
    visitLink<VehicleFiles>(visitor, "vehicle", *this);
    if (takesPath)
        holdStoredPath(path);
}

void TuneFile::forEachLinked(const std::function<void(Record&)>& action)
{
    if (const auto owner = job())
        action(*owner);
    if (const auto owner = vehicle())
        action(*owner);
}

void TuneFile::collectCascade(std::vector<std::shared_ptr<Record>>&)
{
}

void TuneFile::detachLinks()
{
    Links::set<JobFiles>(*this, nullptr);
    Links::set<VehicleFiles>(*this, nullptr);
}

std::shared_ptr<Job> TuneFile::job() const
{
    return m_job.lock();
}

void TuneFile::setJob(const std::shared_ptr<Job>& job)
{
    Links::set<JobFiles>(*this, job);
}

std::shared_ptr<Vehicle> TuneFile::vehicle() const
{
    return m_vehicle.lock();
}

void TuneFile::setVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    Links::set<VehicleFiles>(*this, vehicle);
}

FileKind TuneFile::kind() const
{
    return fromRawText(m_kindRaw, FileKind::other);
}

std::shared_ptr<Vehicle> TuneFile::ownerVehicle() const
{
    if (auto owner = vehicle())
        return owner;
    if (const auto owner = job())
        return owner->vehicle();
    return nullptr;
}

QList<std::shared_ptr<TuneFile>> TuneFile::siblings() const
{
    if (const auto owner = vehicle())
        return owner->files();
    if (const auto owner = job())
        return owner->files();
    return {};
}

QList<std::shared_ptr<TuneFile>> TuneFile::ofKind(const QList<std::shared_ptr<TuneFile>>& files, FileKind kind)
{
    QList<std::shared_ptr<TuneFile>> result;
    for (const auto& file : files) {
        if (file->kind() == kind)
            result.append(file);
    }
    std::stable_sort(
        result.begin(), result.end(), [](const auto& a, const auto& b) { return a->addedAt() < b->addedAt(); });
    return result;
}
