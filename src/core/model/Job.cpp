/*
 * Implements a job's stored fields and its links to one vehicle and many files. Link edits go
 * through Links, which updates both sides; the vehicle is held weakly and the files strongly, so
 * no ownership cycle forms. Reading and writing share visitFields, where each stored column is
 * named once.
 */
#include "Job.h"

#include "LinkPairs.h"
#include "TuneFile.h"
#include "Vehicle.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

#include <algorithm>

Job::Job()
    : m_date(QDateTime::currentDateTime()), m_service(QStringLiteral("Reprogrammation moteur")),
      m_stage(QStringLiteral("Stage 1")), m_status(rawText(JobStatus::planned)), m_tool(QStringLiteral("—")),
      m_readMethod(QStringLiteral("OBD"))
{
    m_uuid = StoredUuid(UuidText::make());
}

// Sets no defaults and makes no uuid: the stored row brings its own values through visitFields.
Job::Job(StoredRow)
{
}

qint64 Job::moment() const
{
    // setDate and visitFields clear this flag, so the cached number cannot outlive the date it
    // came from.
    if (!m_hasMoment) {
        m_moment = m_date.toMSecsSinceEpoch();
        m_hasMoment = true;
    }
    return m_moment;
}

void Job::visitFields(FieldVisitor& visitor)
{
    // The visitor may read the date from the store or a pulled record, and the numbers held apart from their
    // presence are visited as optionals and held again.
    m_hasMoment = false;
    std::optional<qint64> mileage = this->mileage();
    std::optional<double> price = this->price();
    std::optional<qint64> tunedHP = this->tunedHP();
    std::optional<qint64> tunedNm = this->tunedNm();
    visitor.field("date", m_date);
    visitor.field("service", m_service);
    visitor.field("stage", m_stage);
    visitor.field("status", m_status);
    visitor.field("tool", m_tool);
    visitor.field("readMethod", m_readMethod);
    visitor.field("mileage", mileage);
    visitor.field("price", price);
    visitor.field("paid", m_paid);
    visitor.field("tunedHP", tunedHP);
    visitor.field("tunedNm", tunedNm);
    visitor.field("notes", m_notes);
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    visitLink<VehicleJobs>(visitor, "vehicle", *this);
    // Value and presence bit are written together: an absent price becomes 0 with its bit cleared,
    // while a real price of 0 keeps the bit set.
    hold(m_mileage, mileageHeld, mileage);
    hold(m_price, priceHeld, price);
    hold(m_tunedHP, tunedHPHeld, tunedHP);
    hold(m_tunedNm, tunedNmHeld, tunedNm);
}

// ModelContext::insert follows these links, so inserting a job also brings in its vehicle and
// files.
void Job::forEachLinked(const std::function<void(Record&)>& action)
{
    if (const auto owner = vehicle())
        action(*owner);
    for (const auto& file : files())
        action(*file);
}

void Job::collectCascade(std::vector<std::shared_ptr<Record>>& into)
{
    // Copies the pointers, so the caller's loop is not disturbed when removing files shrinks
    // m_files.
    appendAll(into, m_files);
}

void Job::detachLinks()
{
    // Only the vehicle is left to unlink: ModelContext::remove has already removed the files of
    // the cascade.
    Links::set<VehicleJobs>(*this, nullptr);
}

std::shared_ptr<Vehicle> Job::vehicle() const
{
    return m_vehicle.lock();
}

void Job::setVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    Links::set<VehicleJobs>(*this, vehicle);
}

void Job::appendFile(const std::shared_ptr<TuneFile>& file)
{
    Links::set<JobFiles>(*file, self<Job>());
}

void Job::removeFile(const std::shared_ptr<TuneFile>& file)
{
    Links::remove<JobFiles>(*this, *file);
}

JobStatus Job::jobStatus() const
{
    return fromRawText(m_status, JobStatus::planned);
}

QString Job::title() const
{
    if (m_stage == u"—")
        return m_service;
    return m_service + QStringLiteral(" · ") + m_stage;
}

QList<std::shared_ptr<TuneFile>> Job::files(FileKind kind) const
{
    return TuneFile::ofKind(m_files, kind);
}

bool Job::hasOriginal() const
{
    return std::any_of(
        m_files.begin(), m_files.end(), [](const auto& file) { return file->kind() == FileKind::original; });
}

bool Job::hasModified() const
{
    return std::any_of(
        m_files.begin(), m_files.end(), [](const auto& file) { return file->kind() == FileKind::modified; });
}
