#pragma once

#include "FileKind.h"
#include "JobStatus.h"
#include "Record.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TuneFile;
class Vehicle;

// One intervention of the workshop on a vehicle. It owns the files of the intervention, deleted with it.
class Job final : public SyncedRecord {
public:
    static constexpr RecordType staticType = RecordType::job;

    Job();
    explicit Job(StoredRow);
    RecordType type() const override { return staticType; }

    const QDateTime& date() const { return localTime(m_date); }
    void setDate(const QDateTime& value)
    {
        m_moment.reset();
        assign(m_date, value);
    }
    // The date as milliseconds since the epoch, worked out once: lists order and compare tens of thousands of jobs by
    // date, and a local date converts itself again at each comparison.
    qint64 moment() const;
    const QString& service() const { return m_service; }
    void setService(const QString& value) { assign(m_service, value); }
    // "—" alone means no stage.
    const QString& stage() const { return m_stage; }
    void setStage(const QString& value) { assign(m_stage, value); }
    // The raw text of the job's status; read it through jobStatus().
    const QString& status() const { return m_status; }
    void setStatus(const QString& value) { assign(m_status, value); }
    const QString& tool() const { return m_tool; }
    void setTool(const QString& value) { assign(m_tool, value); }
    const QString& readMethod() const { return m_readMethod; }
    void setReadMethod(const QString& value) { assign(m_readMethod, value); }
    const std::optional<qint64>& mileage() const { return m_mileage; }
    void setMileage(const std::optional<qint64>& value) { assign(m_mileage, value); }
    // In euros, VAT included; the only amount of the record not in cents.
    const std::optional<double>& price() const { return m_price; }
    void setPrice(const std::optional<double>& value) { assign(m_price, value); }
    bool paid() const { return m_paid; }
    void setPaid(bool value) { assign(m_paid, value); }
    const std::optional<qint64>& tunedHP() const { return m_tunedHP; }
    void setTunedHP(const std::optional<qint64>& value) { assign(m_tunedHP, value); }
    const std::optional<qint64>& tunedNm() const { return m_tunedNm; }
    void setTunedNm(const std::optional<qint64>& value) { assign(m_tunedNm, value); }
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& value) { assign(m_notes, value); }

    std::shared_ptr<Vehicle> vehicle() const;
    void setVehicle(const std::shared_ptr<Vehicle>& vehicle);
    // In no particular order; readers that need one sort.
    const QList<std::shared_ptr<TuneFile>> files() const { return m_files; }
    void appendFile(const std::shared_ptr<TuneFile>& file);
    void removeFile(const std::shared_ptr<TuneFile>& file);

    // The status read from its raw text; planned for any text that is no status.
    JobStatus jobStatus() const;
    // The service, then " · " and the stage unless the stage is "—".
    QString title() const;
    // The job's files of one kind, oldest first.
    QList<std::shared_ptr<TuneFile>> files(FileKind kind) const;
    bool hasOriginal() const;
    bool hasModified() const;

private:
    friend struct VehicleJobs;
    friend struct JobFiles;

    void visitFields(FieldVisitor& visitor) override;
    void forEachLinked(const std::function<void(Record&)>& action) override;
    void collectCascade(std::vector<std::shared_ptr<Record>>& into) override;
    void detachLinks() override;

    // First, on one byte: it fills what the record's base leaves of its last eight bytes.
    bool m_paid = false;
    mutable QDateTime m_date;
    mutable std::optional<qint64> m_moment;
    QString m_service;
    QString m_stage;
    QString m_status;
    QString m_tool;
    QString m_readMethod;
    std::optional<qint64> m_mileage;
    std::optional<double> m_price;
    std::optional<qint64> m_tunedHP;
    std::optional<qint64> m_tunedNm;
    QString m_notes;
    std::weak_ptr<Vehicle> m_vehicle;
    QList<std::shared_ptr<TuneFile>> m_files;
};
