#pragma once

#include "model/DocumentLine.h"
#include "model/PartyInfo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class BillingDocument;
class BillingSettings;
class Client;
class Expense;
class Job;
class TuneFile;
class Vehicle;

namespace SyncCoding {
class ObjectWriter;
}

// The fields each record exchanges with the server, one value type per record type. SyncPayloads.cpp lists each
// type's fields once (key, member, the record's getter and setter); everything below goes through that list, so a new
// synchronised field is a member here and one line there. payload() fills one from a record, apply() writes one into
// a record through its ordinary setters (also the unchanged values), write() gives it to the sync writer and read()
// takes it from a pulled "data" object, strictly: a missing required key, a null
// or a value of another type, a digest that is not 64 lower-case hexadecimal characters, a negative size or a
// number that is not finite fails the whole payload. Enumerations travel as the raw text the record stores.
namespace SyncPayloads {

struct ClientPayload {
    QString firstName, lastName, company, vatNumber, email, phone, street, postalCode, city, country, notes;
    QDateTime createdAt;

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<ClientPayload> read(const QJsonObject& object);
};

struct VehiclePayload {
    QString brand, model, engine, vin, plate, fuel, gearbox, ecu, tcu, notes;
    std::optional<qint64> year, mileage, stockHP, stockNm;
    QDateTime createdAt;

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<VehiclePayload> read(const QJsonObject& object);
};

struct JobPayload {
    QDateTime date;
    QString service, stage, status, tool, readMethod, notes;
    std::optional<qint64> mileage, tunedHP, tunedNm;
    std::optional<double> price;
    bool paid = false;

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<JobPayload> read(const QJsonObject& object);
};

struct TuneFilePayload {
    QString kind, originalName, sha256, note;
    qint64 size = 0;
    QDateTime addedAt;
    QString parentKind; // "vehicle" or "job"

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<TuneFilePayload> read(const QJsonObject& object);
};

struct BillingProfilePayload {
    PartyInfo seller;
    QString vatMode;
    double defaultVatRate = 0;
    qint64 paymentTermsDays = 0, quoteValidityDays = 0;
    QString quotePattern, invoicePattern, creditPattern;
    qint64 quoteStart = 0, invoiceStart = 0, creditStart = 0;
    QString footer;
    std::optional<QString> quoteFooter;

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<BillingProfilePayload> read(const QJsonObject& object);
};

struct DocumentPayload {
    QString kind, status, vatMode, notes, internalNote, vehicleLabel;
    std::optional<QString> number, period, structuredReference, relatedUUID, relatedNumber;
    std::optional<qint64> counter;
    QDateTime createdAt;
    std::optional<QDateTime> issueDate, dueDate, validUntil, serviceDate, paidDate, sentAt, relatedDate;
    QList<DocumentLine> lines;
    qint64 paymentTermsDays = 0, paidCents = 0, creditedCents = 0;
    std::optional<qint64> reminderCount;
    std::optional<QDateTime> lastReminderAt;
    std::optional<PartyInfo> buyer, seller;

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<DocumentPayload> read(const QJsonObject& object);
};

struct ExpensePayload {
    QDateTime date;
    QString supplier, supplierVat, reference, description, category;
    bool isCredit = false;
    qint64 netCents = 0;
    double vatRate = 0;
    qint64 vatCents = 0;
    double deductiblePercent = 0;
    bool paid = false;
    std::optional<QDateTime> paidDate;
    QString receiptName, receiptSha256;
    qint64 receiptSize = 0;
    QDateTime createdAt;

    void write(SyncCoding::ObjectWriter& writer) const;
    static std::optional<ExpensePayload> read(const QJsonObject& object);
};

ClientPayload payload(const Client& client);
VehiclePayload payload(const Vehicle& vehicle);
JobPayload payload(const Job& job);
TuneFilePayload payload(const TuneFile& file);
BillingProfilePayload payload(const BillingSettings& settings);
DocumentPayload payload(const BillingDocument& document);
ExpensePayload payload(const Expense& expense);

void apply(Client& client, const ClientPayload& payload);
void apply(Vehicle& vehicle, const VehiclePayload& payload);
void apply(Job& job, const JobPayload& payload);
void apply(TuneFile& file, const TuneFilePayload& payload); // "parentKind" is left to the caller
void apply(BillingSettings& settings, const BillingProfilePayload& payload);
void apply(BillingDocument& document, const DocumentPayload& payload);
void apply(Expense& expense, const ExpensePayload& payload);

// The uuid of the file's vehicle, else of its job, else none.
std::optional<QString> parentUuid(const TuneFile& file);

} // namespace SyncPayloads
