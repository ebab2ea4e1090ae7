/*
 * Holds one vehicle as a synced record: plain fields, a weak link up to its client, and strong
 * lists of its jobs and files. Setters pass the member and the new value to the inherited assign
 * instead of writing the member themselves. Links are changed by setClient and the append and
 * remove methods, which go through the pair structs befriended below.
 */
#pragma once

#include "FileKind.h"
#include "Record.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Client;
class Job;
class TuneFile;

// A car of a client. It owns its jobs and its own stored files (photos and other files of the vehicle itself),
// all deleted with it.
class Vehicle final : public SyncedRecord {
public:
    // Gives the record type without an object at hand; type() returns the same value for an
    // object.
    static constexpr RecordType staticType = RecordType::vehicle;

    Vehicle();
    // Sets no uuid, date, fuel or gearbox, unlike the default constructor, so that nothing
    // invented here stands in for stored values.
    explicit Vehicle(StoredRow);
    RecordType type() const override { return staticType; }

    const QString& brand() const { return m_brand; }
    void setBrand(const QString& value) { assign(m_brand, value); }
    const QString& model() const { return m_model; }
    void setModel(const QString& value) { assign(m_model, value); }
    const QString& engine() const { return m_engine; }
    void setEngine(const QString& value) { assign(m_engine, value); }
    // No value means the year is not given, which is distinct from 0; mileage and the stock
    // figures work the same way.
    const std::optional<qint64>& year() const { return m_year; }
    void setYear(const std::optional<qint64>& value) { assign(m_year, value); }
    const QString& vin() const { return m_vin; }
    void setVin(const QString& value) { assign(m_vin, value); }
    const QString& plate() const { return m_plate; }
    void setPlate(const QString& value) { assign(m_plate, value); }
    const QString& fuel() const { return m_fuel; }
    void setFuel(const QString& value) { assign(m_fuel, value); }
    const QString& gearbox() const { return m_gearbox; }
    void setGearbox(const QString& value) { assign(m_gearbox, value); }
    const QString& ecu() const { return m_ecu; }
    void setEcu(const QString& value) { assign(m_ecu, value); }
    const QString& tcu() const { return m_tcu; }
    void setTcu(const QString& value) { assign(m_tcu, value); }
    const std::optional<qint64>& mileage() const { return m_mileage; }
    void setMileage(const std::optional<qint64>& value) { assign(m_mileage, value); }
    const std::optional<qint64>& stockHP() const { return m_stockHP; }
    void setStockHP(const std::optional<qint64>& value) { assign(m_stockHP, value); }
    const std::optional<qint64>& stockNm() const { return m_stockNm; }
    void setStockNm(const std::optional<qint64>& value) { assign(m_stockNm, value); }
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& value) { assign(m_notes, value); }
    const QDateTime& createdAt() const { return localTime(m_createdAt); }
    void setCreatedAt(const QDateTime& value) { assign(m_createdAt, value); }

    // Null when the vehicle has no client or the client no longer exists. The returned pointer
    // keeps the client alive while the caller holds it.
    std::shared_ptr<Client> client() const;
    // Null takes the vehicle off its client, which is what detachLinks does.
    void setClient(const std::shared_ptr<Client>& client);
    // In no particular order; readers that need one sort.
    const QList<std::shared_ptr<Job>> jobs() const { return m_jobs; }
    // Sets the job's link to this vehicle. The job must not be null, as it is dereferenced at
    // once; the same holds for the three methods like it below.
    void appendJob(const std::shared_ptr<Job>& job);
    void removeJob(const std::shared_ptr<Job>& job);
    // Returned by value, like jobs(): a loop runs on its own snapshot even if files are added or
    // removed meanwhile, and const keeps a range-for from detaching the shared list.
    const QList<std::shared_ptr<TuneFile>> files() const { return m_files; }
    void appendFile(const std::shared_ptr<TuneFile>& file);
    void removeFile(const std::shared_ptr<TuneFile>& file);

    // "Brand Model" trimmed, else "Nouveau véhicule".
    QString displayName() const;
    // The jobs, latest date first; equal dates keep the list's order.
    QList<std::shared_ptr<Job>> sortedJobs() const;
    // The vehicle's own files of one kind (not its jobs' files), oldest first.
    QList<std::shared_ptr<TuneFile>> files(FileKind kind) const;
    // The vehicle's own files, then each job's files.
    QList<std::shared_ptr<TuneFile>> allFiles() const;

private:
    // Each pair struct describes one kind of link and needs the private members that hold this
    // vehicle's end of it.
    friend struct ClientVehicles;
    friend struct VehicleJobs;
    friend struct VehicleFiles;

    void visitFields(FieldVisitor& visitor) override;
    // Reaches the client too, unlike collectCascade, which gives just the records that are deleted
    // with the vehicle.
    void forEachLinked(const std::function<void(Record&)>& action) override;
    void collectCascade(std::vector<std::shared_ptr<Record>>& into) override;
    // Unlinks the vehicle from its client only; the links to jobs and files are not touched.
    void detachLinks() override;

    QString m_brand;
    QString m_model;
    QString m_engine;
    std::optional<qint64> m_year;
    QString m_vin;
    QString m_plate;
    QString m_fuel;
    QString m_gearbox;
    QString m_ecu;
    QString m_tcu;
    std::optional<qint64> m_mileage;
    std::optional<qint64> m_stockHP;
    std::optional<qint64> m_stockNm;
    QString m_notes;
    // Mutable so that the const getter can pass it to localTime as an object open to change.
    mutable QDateTime m_createdAt;
    // Weak, so that a vehicle does not keep its client alive; client() locks it at each read.
    std::weak_ptr<Client> m_client;
    // Strong, as for the files: a job stays alive at least as long as it is in this list.
    QList<std::shared_ptr<Job>> m_jobs;
    QList<std::shared_ptr<TuneFile>> m_files;
};
