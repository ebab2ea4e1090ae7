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
        m_hasMoment = false;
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
    std::optional<qint64> mileage() const { return held(m_mileage, mileageHeld); }
    void setMileage(const std::optional<qint64>& value) { assignHeld(m_mileage, mileageHeld, value); }
    // In euros, VAT included; the only amount of the record not in cents.
    std::optional<double> price() const { return held(m_price, priceHeld); }
    void setPrice(const std::optional<double>& value) { assignHeld(m_price, priceHeld, value); }
    bool paid() const { return m_paid; }
    void setPaid(bool value) { assign(m_paid, value); }
    std::optional<qint64> tunedHP() const { return held(m_tunedHP, tunedHPHeld); }
    void setTunedHP(const std::optional<qint64>& value) { assignHeld(m_tunedHP, tunedHPHeld, value); }
    std::optional<qint64> tunedNm() const { return held(m_tunedNm, tunedNmHeld); }
    void setTunedNm(const std::optional<qint64>& value) { assignHeld(m_tunedNm, tunedNmHeld, value); }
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

    // The optional numbers are held as plain values and one bit each of m_held: an std::optional beside each would
    // pad it to sixteen bytes, and tens of thousands of jobs hold five of them.
    enum : quint8 { mileageHeld = 1, priceHeld = 2, tunedHPHeld = 4, tunedNmHeld = 8 };
    template <class V> std::optional<V> held(V value, quint8 bit) const
    {
        return (m_held & bit) != 0 ? std::optional<V>(value) : std::nullopt;
    }
    template <class V> void hold(V& member, quint8 bit, const std::optional<V>& value)
    {
        member = value.value_or(V());
        m_held = value ? quint8(m_held | bit) : quint8(m_held & ~bit);
    }
    // As Record::assign compares: a price that is not a number is never equal to itself.
    template <class V> void assignHeld(V& member, quint8 bit, const std::optional<V>& value)
    {
        if (held(member, bit) == value)
            return;
        hold(member, bit, value);
        markChanged();
    }

    // First, on single bytes: they fill what the record's base leaves of its last eight bytes.
    bool m_paid = false;
    quint8 m_held = 0;
    mutable bool m_hasMoment = false;
    mutable QDateTime m_date;
    mutable qint64 m_moment = 0;
    QString m_service;
    QString m_stage;
    QString m_status;
    QString m_tool;
    QString m_readMethod;
    qint64 m_mileage = 0;
    double m_price = 0;
    qint64 m_tunedHP = 0;
    qint64 m_tunedNm = 0;
    QString m_notes;
    std::weak_ptr<Vehicle> m_vehicle;
    QList<std::shared_ptr<TuneFile>> m_files;
};
