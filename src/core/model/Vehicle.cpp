/*
 * Keeps a vehicle's links to its client, jobs and files in step and hands its stored fields to
 * visitors. Each link is changed through Links with the pair type that describes it, not by
 * editing the lists here. The methods that sort or merge work on copies, so m_jobs and m_files
 * keep their own order.
 */
#include "Vehicle.h"

#include "Client.h"
#include "Job.h"
#include "LinkPairs.h"
#include "TuneFile.h"
#include "platform/Text.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

#include <algorithm>

// Only a vehicle made anew gets a uuid, a date and default texts here; the StoredRow constructor
// below sets none of them.
Vehicle::Vehicle()
    : m_fuel(QStringLiteral("Diesel")), m_gearbox(QStringLiteral("Manuelle")), m_createdAt(QDateTime::currentDateTime())
{
    m_uuid = StoredUuid(UuidText::make());
}

Vehicle::Vehicle(StoredRow)
{
}

void Vehicle::visitFields(FieldVisitor& visitor)
{
    // The names are literals apart from the members, so renaming a member leaves what the visitor
    // sees unchanged.
    visitor.field("brand", m_brand);
    visitor.field("model", m_model);
    visitor.field("engine", m_engine);
    visitor.field("year", m_year);
    visitor.field("vin", m_vin);
    visitor.field("plate", m_plate);
    visitor.field("fuel", m_fuel);
    visitor.field("gearbox", m_gearbox);
    visitor.field("ecu", m_ecu);
    visitor.field("tcu", m_tcu);
    visitor.field("mileage", m_mileage);
    visitor.field("stockHP", m_stockHP);
    visitor.field("stockNm", m_stockNm);
    visitor.field("notes", m_notes);
    visitor.field("createdAt", m_createdAt);
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    visitLink<ClientVehicles>(visitor, "client", *this);
}

void Vehicle::forEachLinked(const std::function<void(Record&)>& action)
{
    if (const auto owner = client())
        action(*owner);
    for (const auto& job : jobs())
        action(*job);
    for (const auto& file : files())
        action(*file);
}

void Vehicle::collectCascade(std::vector<std::shared_ptr<Record>>& into)
{
    // Only direct children are added; the files of each job are not gathered here.
    appendAll(into, m_jobs);
    appendAll(into, m_files);
}

void Vehicle::detachLinks()
{
    Links::set<ClientVehicles>(*this, nullptr);
}

std::shared_ptr<Client> Vehicle::client() const
{
    return m_client.lock();
}

void Vehicle::setClient(const std::shared_ptr<Client>& client)
{
    Links::set<ClientVehicles>(*this, client);
}

void Vehicle::appendJob(const std::shared_ptr<Job>& job)
{
    // The job is the side that holds a single vehicle, so it comes first and the vehicle is the
    // value set.
    Links::set<VehicleJobs>(*job, self<Vehicle>());
}

void Vehicle::removeJob(const std::shared_ptr<Job>& job)
{
    Links::remove<VehicleJobs>(*this, *job);
}

void Vehicle::appendFile(const std::shared_ptr<TuneFile>& file)
{
    Links::set<VehicleFiles>(*file, self<Vehicle>());
}

void Vehicle::removeFile(const std::shared_ptr<TuneFile>& file)
{
    Links::remove<VehicleFiles>(*this, *file);
}

QString Vehicle::displayName() const
{
    // With no brand, " Golf" loses its leading space; with neither text, the lone space trims to
    // nothing and the placeholder is used.
    const QString name = Text::trimSpaces(m_brand + u' ' + m_model);
    return name.isEmpty() ? QStringLiteral("Nouveau véhicule") : name;
}

QList<std::shared_ptr<Job>> Vehicle::sortedJobs() const
{
    QList<std::shared_ptr<Job>> result = m_jobs;
    std::stable_sort(
        result.begin(), result.end(), [](const auto& a, const auto& b) { return a->moment() > b->moment(); });
    return result;
}

QList<std::shared_ptr<TuneFile>> Vehicle::files(FileKind kind) const
{
    return TuneFile::ofKind(m_files, kind);
}

QList<std::shared_ptr<TuneFile>> Vehicle::allFiles() const
{
    // Nothing removes duplicates: a file linked both to the vehicle and to one of its jobs would
    // be listed twice.
    QList<std::shared_ptr<TuneFile>> result = m_files;
    for (const auto& job : m_jobs)
        result.append(job->files());
    return result;
}
