#include "SyncPayloads.h"

#include "SyncCoding.h"

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include "platform/UuidText.h"

#include <QJsonArray>

namespace SyncPayloads {

namespace {

using SyncCoding::ObjectWriter;
namespace Read = SyncCoding::Read;

// Reads the fields of one object; the first field that fails makes the whole reading fail.
class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) { }

    bool ok() const { return m_ok; }

    QString text(const QString& key) { return take(Read::text(m_object, key)); }
    qint64 integer(const QString& key) { return take(Read::integer(m_object, key)); }
    qint64 size(const QString& key)
    {
        const qint64 value = integer(key);
        if (value < 0)
            m_ok = false;
        return value;
    }
    double number(const QString& key) { return take(Read::number(m_object, key)); }
    bool boolean(const QString& key) { return take(Read::boolean(m_object, key)); }
    QDateTime date(const QString& key) { return take(Read::date(m_object, key)); }
    QString digest(const QString& key, bool emptyAllowed)
    {
        const QString value = text(key);
        if (!Read::isDigest(value, emptyAllowed))
            m_ok = false;
        return value;
    }
    std::optional<QString> optionalText(const QString& key) { return take(Read::optionalText(m_object, key)); }
    std::optional<qint64> optionalInteger(const QString& key) { return take(Read::optionalInteger(m_object, key)); }
    std::optional<double> optionalNumber(const QString& key) { return take(Read::optionalNumber(m_object, key)); }
    std::optional<QDateTime> optionalDate(const QString& key) { return take(Read::optionalDate(m_object, key)); }
    PartyInfo party(const QString& key) { return take(readParty(m_object.value(key))); }
    std::optional<PartyInfo> optionalParty(const QString& key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return take(readParty(value));
    }
    QList<DocumentLine> lines(const QString& key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isArray()) {
            m_ok = false;
            return {};
        }
        QList<DocumentLine> lines;
        for (const QJsonValue& item : value.toArray()) {
            const auto line = readLine(item);
            if (!line) {
                m_ok = false;
                return {};
            }
            lines.append(*line);
        }
        return lines;
    }

private:
    template <class T> T take(const std::optional<T>& value)
    {
        if (!value) {
            m_ok = false;
            return T();
        }
        return *value;
    }

    static std::optional<PartyInfo> readParty(const QJsonValue& value)
    {
        if (!value.isObject())
            return std::nullopt;
        Fields fields(value.toObject());
        PartyInfo party;
        party.name = fields.text(QStringLiteral("name"));
        party.company = fields.text(QStringLiteral("company"));
        party.street = fields.text(QStringLiteral("street"));
        party.postalCode = fields.text(QStringLiteral("postalCode"));
        party.city = fields.text(QStringLiteral("city"));
        party.country = fields.text(QStringLiteral("country"));
        party.vatNumber = fields.text(QStringLiteral("vatNumber"));
        party.email = fields.text(QStringLiteral("email"));
        party.phone = fields.text(QStringLiteral("phone"));
        party.iban = fields.text(QStringLiteral("iban"));
        party.bic = fields.text(QStringLiteral("bic"));
        party.website = fields.text(QStringLiteral("website"));
        if (!fields.ok())
            return std::nullopt;
        return party;
    }

    static std::optional<DocumentLine> readLine(const QJsonValue& value)
    {
        if (!value.isObject())
            return std::nullopt;
        Fields fields(value.toObject());
        DocumentLine line;
        const auto id = UuidText::parseCanonical(fields.text(QStringLiteral("id")));
        line.description = fields.text(QStringLiteral("description"));
        line.quantity = fields.number(QStringLiteral("quantity"));
        line.unitCents = fields.integer(QStringLiteral("unitCents"));
        line.vatRate = fields.number(QStringLiteral("vatRate"));
        line.discountPercent = fields.number(QStringLiteral("discountPercent"));
        if (!fields.ok() || !id)
            return std::nullopt;
        line.id = *id;
        return line;
    }

    const QJsonObject m_object; // a copy (shared): callers pass temporaries
    bool m_ok = true;
};

template <class Payload> std::optional<Payload> checked(const Fields& fields, Payload payload)
{
    if (!fields.ok())
        return std::nullopt;
    return payload;
}

void writeParty(ObjectWriter& writer, const QString& key, const PartyInfo& party)
{
    writer.object(key, [&party](ObjectWriter& inner) {
        inner.text(QStringLiteral("name"), party.name);
        inner.text(QStringLiteral("company"), party.company);
        inner.text(QStringLiteral("street"), party.street);
        inner.text(QStringLiteral("postalCode"), party.postalCode);
        inner.text(QStringLiteral("city"), party.city);
        inner.text(QStringLiteral("country"), party.country);
        inner.text(QStringLiteral("vatNumber"), party.vatNumber);
        inner.text(QStringLiteral("email"), party.email);
        inner.text(QStringLiteral("phone"), party.phone);
        inner.text(QStringLiteral("iban"), party.iban);
        inner.text(QStringLiteral("bic"), party.bic);
        inner.text(QStringLiteral("website"), party.website);
    });
}

} // namespace

// ---- Clients

void ClientPayload::write(ObjectWriter& writer) const
{
    writer.text(QStringLiteral("firstName"), firstName);
    writer.text(QStringLiteral("lastName"), lastName);
    writer.text(QStringLiteral("company"), company);
    writer.text(QStringLiteral("vatNumber"), vatNumber);
    writer.text(QStringLiteral("email"), email);
    writer.text(QStringLiteral("phone"), phone);
    writer.text(QStringLiteral("street"), street);
    writer.text(QStringLiteral("postalCode"), postalCode);
    writer.text(QStringLiteral("city"), city);
    writer.text(QStringLiteral("country"), country);
    writer.text(QStringLiteral("notes"), notes);
    writer.date(QStringLiteral("createdAt"), createdAt);
}

std::optional<ClientPayload> ClientPayload::read(const QJsonObject& object)
{
    Fields f(object);
    ClientPayload p;
    p.firstName = f.text(QStringLiteral("firstName"));
    p.lastName = f.text(QStringLiteral("lastName"));
    p.company = f.text(QStringLiteral("company"));
    p.vatNumber = f.text(QStringLiteral("vatNumber"));
    p.email = f.text(QStringLiteral("email"));
    p.phone = f.text(QStringLiteral("phone"));
    p.street = f.text(QStringLiteral("street"));
    p.postalCode = f.text(QStringLiteral("postalCode"));
    p.city = f.text(QStringLiteral("city"));
    p.country = f.text(QStringLiteral("country"));
    p.notes = f.text(QStringLiteral("notes"));
    p.createdAt = f.date(QStringLiteral("createdAt"));
    return checked(f, p);
}

ClientPayload payload(const Client& c)
{
    return {c.firstName(), c.lastName(), c.company(), c.vatNumber(), c.email(), c.phone(), c.street(), c.postalCode(),
        c.city(), c.country(), c.notes(), c.createdAt()};
}

void apply(Client& c, const ClientPayload& p)
{
    c.setFirstName(p.firstName);
    c.setLastName(p.lastName);
    c.setCompany(p.company);
    c.setVatNumber(p.vatNumber);
    c.setEmail(p.email);
    c.setPhone(p.phone);
    c.setStreet(p.street);
    c.setPostalCode(p.postalCode);
    c.setCity(p.city);
    c.setCountry(p.country);
    c.setNotes(p.notes);
    c.setCreatedAt(p.createdAt);
}

// ---- Vehicles

void VehiclePayload::write(ObjectWriter& writer) const
{
    writer.text(QStringLiteral("brand"), brand);
    writer.text(QStringLiteral("model"), model);
    writer.text(QStringLiteral("engine"), engine);
    writer.text(QStringLiteral("vin"), vin);
    writer.text(QStringLiteral("plate"), plate);
    writer.text(QStringLiteral("fuel"), fuel);
    writer.text(QStringLiteral("gearbox"), gearbox);
    writer.text(QStringLiteral("ecu"), ecu);
    writer.text(QStringLiteral("tcu"), tcu);
    writer.text(QStringLiteral("notes"), notes);
    writer.optionalInteger(QStringLiteral("year"), year);
    writer.optionalInteger(QStringLiteral("mileage"), mileage);
    writer.optionalInteger(QStringLiteral("stockHP"), stockHP);
    writer.optionalInteger(QStringLiteral("stockNm"), stockNm);
    writer.date(QStringLiteral("createdAt"), createdAt);
}

std::optional<VehiclePayload> VehiclePayload::read(const QJsonObject& object)
{
    Fields f(object);
    VehiclePayload p;
    p.brand = f.text(QStringLiteral("brand"));
    p.model = f.text(QStringLiteral("model"));
    p.engine = f.text(QStringLiteral("engine"));
    p.vin = f.text(QStringLiteral("vin"));
    p.plate = f.text(QStringLiteral("plate"));
    p.fuel = f.text(QStringLiteral("fuel"));
    p.gearbox = f.text(QStringLiteral("gearbox"));
    p.ecu = f.text(QStringLiteral("ecu"));
    p.tcu = f.text(QStringLiteral("tcu"));
    p.notes = f.text(QStringLiteral("notes"));
    p.year = f.optionalInteger(QStringLiteral("year"));
    p.mileage = f.optionalInteger(QStringLiteral("mileage"));
    p.stockHP = f.optionalInteger(QStringLiteral("stockHP"));
    p.stockNm = f.optionalInteger(QStringLiteral("stockNm"));
    p.createdAt = f.date(QStringLiteral("createdAt"));
    return checked(f, p);
}

VehiclePayload payload(const Vehicle& v)
{
    return {v.brand(), v.model(), v.engine(), v.vin(), v.plate(), v.fuel(), v.gearbox(), v.ecu(), v.tcu(), v.notes(),
        v.year(), v.mileage(), v.stockHP(), v.stockNm(), v.createdAt()};
}

void apply(Vehicle& v, const VehiclePayload& p)
{
    v.setBrand(p.brand);
    v.setModel(p.model);
    v.setEngine(p.engine);
    v.setVin(p.vin);
    v.setPlate(p.plate);
    v.setFuel(p.fuel);
    v.setGearbox(p.gearbox);
    v.setEcu(p.ecu);
    v.setTcu(p.tcu);
    v.setNotes(p.notes);
    v.setYear(p.year);
    v.setMileage(p.mileage);
    v.setStockHP(p.stockHP);
    v.setStockNm(p.stockNm);
    v.setCreatedAt(p.createdAt);
}

// ---- Jobs

void JobPayload::write(ObjectWriter& writer) const
{
    writer.date(QStringLiteral("date"), date);
    writer.text(QStringLiteral("service"), service);
    writer.text(QStringLiteral("stage"), stage);
    writer.text(QStringLiteral("status"), status);
    writer.text(QStringLiteral("tool"), tool);
    writer.text(QStringLiteral("readMethod"), readMethod);
    writer.text(QStringLiteral("notes"), notes);
    writer.optionalInteger(QStringLiteral("mileage"), mileage);
    writer.optionalInteger(QStringLiteral("tunedHP"), tunedHP);
    writer.optionalInteger(QStringLiteral("tunedNm"), tunedNm);
    writer.optionalNumber(QStringLiteral("price"), price);
    writer.boolean(QStringLiteral("paid"), paid);
}

std::optional<JobPayload> JobPayload::read(const QJsonObject& object)
{
    Fields f(object);
    JobPayload p;
    p.date = f.date(QStringLiteral("date"));
    p.service = f.text(QStringLiteral("service"));
    p.stage = f.text(QStringLiteral("stage"));
    p.status = f.text(QStringLiteral("status"));
    p.tool = f.text(QStringLiteral("tool"));
    p.readMethod = f.text(QStringLiteral("readMethod"));
    p.notes = f.text(QStringLiteral("notes"));
    p.mileage = f.optionalInteger(QStringLiteral("mileage"));
    p.tunedHP = f.optionalInteger(QStringLiteral("tunedHP"));
    p.tunedNm = f.optionalInteger(QStringLiteral("tunedNm"));
    p.price = f.optionalNumber(QStringLiteral("price"));
    p.paid = f.boolean(QStringLiteral("paid"));
    return checked(f, p);
}

JobPayload payload(const Job& j)
{
    return {j.date(), j.service(), j.stage(), j.status(), j.tool(), j.readMethod(), j.notes(), j.mileage(), j.tunedHP(),
        j.tunedNm(), j.price(), j.paid()};
}

void apply(Job& j, const JobPayload& p)
{
    j.setDate(p.date);
    j.setService(p.service);
    j.setStage(p.stage);
    j.setStatus(p.status);
    j.setTool(p.tool);
    j.setReadMethod(p.readMethod);
    j.setNotes(p.notes);
    j.setMileage(p.mileage);
    j.setTunedHP(p.tunedHP);
    j.setTunedNm(p.tunedNm);
    j.setPrice(p.price);
    j.setPaid(p.paid);
}

// ---- Tune files

void TuneFilePayload::write(ObjectWriter& writer) const
{
    writer.text(QStringLiteral("kind"), kind);
    writer.text(QStringLiteral("originalName"), originalName);
    writer.text(QStringLiteral("sha256"), sha256);
    writer.text(QStringLiteral("note"), note);
    writer.integer(QStringLiteral("size"), size);
    writer.date(QStringLiteral("addedAt"), addedAt);
    writer.text(QStringLiteral("parentKind"), parentKind);
}

std::optional<TuneFilePayload> TuneFilePayload::read(const QJsonObject& object)
{
    Fields f(object);
    TuneFilePayload p;
    p.kind = f.text(QStringLiteral("kind"));
    p.originalName = f.text(QStringLiteral("originalName"));
    p.sha256 = f.digest(QStringLiteral("sha256"), false);
    p.note = f.text(QStringLiteral("note"));
    p.size = f.size(QStringLiteral("size"));
    p.addedAt = f.date(QStringLiteral("addedAt"));
    p.parentKind = f.text(QStringLiteral("parentKind"));
    return checked(f, p);
}

TuneFilePayload payload(const TuneFile& t)
{
    return {t.kindRaw(), t.originalName(), t.sha256(), t.note(), t.size(), t.addedAt(),
        t.vehicle() ? QStringLiteral("vehicle") : QStringLiteral("job")};
}

void apply(TuneFile& t, const TuneFilePayload& p)
{
    t.setKindRaw(p.kind);
    t.setOriginalName(p.originalName);
    t.setSha256(p.sha256);
    t.setNote(p.note);
    t.setSize(p.size);
    t.setAddedAt(p.addedAt);
}

std::optional<QString> parentUuid(const TuneFile& file)
{
    if (const auto vehicle = file.vehicle())
        return vehicle->uuid();
    if (const auto job = file.job())
        return job->uuid();
    return std::nullopt;
}

// ---- Billing settings

void BillingProfilePayload::write(ObjectWriter& writer) const
{
    writeParty(writer, QStringLiteral("seller"), seller);
    writer.text(QStringLiteral("vatMode"), vatMode);
    writer.number(QStringLiteral("defaultVatRate"), defaultVatRate);
    writer.integer(QStringLiteral("paymentTermsDays"), paymentTermsDays);
    writer.integer(QStringLiteral("quoteValidityDays"), quoteValidityDays);
    writer.text(QStringLiteral("quotePattern"), quotePattern);
    writer.text(QStringLiteral("invoicePattern"), invoicePattern);
    writer.text(QStringLiteral("creditPattern"), creditPattern);
    writer.integer(QStringLiteral("quoteStart"), quoteStart);
    writer.integer(QStringLiteral("invoiceStart"), invoiceStart);
    writer.integer(QStringLiteral("creditStart"), creditStart);
    writer.text(QStringLiteral("footer"), footer);
    writer.optionalText(QStringLiteral("quoteFooter"), quoteFooter);
}

std::optional<BillingProfilePayload> BillingProfilePayload::read(const QJsonObject& object)
{
    Fields f(object);
    BillingProfilePayload p;
    p.seller = f.party(QStringLiteral("seller"));
    p.vatMode = f.text(QStringLiteral("vatMode"));
    p.defaultVatRate = f.number(QStringLiteral("defaultVatRate"));
    p.paymentTermsDays = f.integer(QStringLiteral("paymentTermsDays"));
    p.quoteValidityDays = f.integer(QStringLiteral("quoteValidityDays"));
    p.quotePattern = f.text(QStringLiteral("quotePattern"));
    p.invoicePattern = f.text(QStringLiteral("invoicePattern"));
    p.creditPattern = f.text(QStringLiteral("creditPattern"));
    p.quoteStart = f.integer(QStringLiteral("quoteStart"));
    p.invoiceStart = f.integer(QStringLiteral("invoiceStart"));
    p.creditStart = f.integer(QStringLiteral("creditStart"));
    p.footer = f.text(QStringLiteral("footer"));
    p.quoteFooter = f.optionalText(QStringLiteral("quoteFooter"));
    return checked(f, p);
}

BillingProfilePayload payload(const BillingSettings& s)
{
    return {s.seller(), s.vatModeRaw(), s.defaultVatRate(), s.paymentTermsDays(), s.quoteValidityDays(),
        s.quotePattern(), s.invoicePattern(), s.creditPattern(), s.quoteStart(), s.invoiceStart(), s.creditStart(),
        s.footer(), s.quoteFooter()};
}

void apply(BillingSettings& s, const BillingProfilePayload& p)
{
    s.setSeller(p.seller);
    s.setVatModeRaw(p.vatMode);
    s.setDefaultVatRate(p.defaultVatRate);
    s.setPaymentTermsDays(p.paymentTermsDays);
    s.setQuoteValidityDays(p.quoteValidityDays);
    s.setQuotePattern(p.quotePattern);
    s.setInvoicePattern(p.invoicePattern);
    s.setCreditPattern(p.creditPattern);
    s.setQuoteStart(p.quoteStart);
    s.setInvoiceStart(p.invoiceStart);
    s.setCreditStart(p.creditStart);
    s.setFooter(p.footer);
    if (p.quoteFooter)
        s.setQuoteFooter(*p.quoteFooter);
}

// ---- Billing documents

void DocumentPayload::write(ObjectWriter& writer) const
{
    writer.text(QStringLiteral("kind"), kind);
    writer.text(QStringLiteral("status"), status);
    writer.text(QStringLiteral("vatMode"), vatMode);
    writer.text(QStringLiteral("notes"), notes);
    writer.text(QStringLiteral("internalNote"), internalNote);
    writer.text(QStringLiteral("vehicleLabel"), vehicleLabel);
    writer.optionalText(QStringLiteral("number"), number);
    writer.optionalText(QStringLiteral("period"), period);
    writer.optionalText(QStringLiteral("structuredReference"), structuredReference);
    writer.optionalText(QStringLiteral("relatedUUID"), relatedUUID);
    writer.optionalText(QStringLiteral("relatedNumber"), relatedNumber);
    writer.optionalInteger(QStringLiteral("counter"), counter);
    writer.date(QStringLiteral("createdAt"), createdAt);
    writer.optionalDate(QStringLiteral("issueDate"), issueDate);
    writer.optionalDate(QStringLiteral("dueDate"), dueDate);
    writer.optionalDate(QStringLiteral("validUntil"), validUntil);
    writer.optionalDate(QStringLiteral("serviceDate"), serviceDate);
    writer.optionalDate(QStringLiteral("paidDate"), paidDate);
    writer.optionalDate(QStringLiteral("sentAt"), sentAt);
    writer.optionalDate(QStringLiteral("relatedDate"), relatedDate);
    writer.array(QStringLiteral("lines"), lines.size(), [this](qsizetype i, ObjectWriter& inner) {
        const DocumentLine& line = lines.at(i);
        inner.text(QStringLiteral("id"), UuidText::from(line.id));
        inner.text(QStringLiteral("description"), line.description);
        inner.number(QStringLiteral("quantity"), line.quantity);
        inner.integer(QStringLiteral("unitCents"), line.unitCents);
        inner.number(QStringLiteral("vatRate"), line.vatRate);
        inner.number(QStringLiteral("discountPercent"), line.discountPercent);
    });
    writer.integer(QStringLiteral("paymentTermsDays"), paymentTermsDays);
    writer.integer(QStringLiteral("paidCents"), paidCents);
    writer.integer(QStringLiteral("creditedCents"), creditedCents);
    writer.optionalInteger(QStringLiteral("reminderCount"), reminderCount);
    writer.optionalDate(QStringLiteral("lastReminderAt"), lastReminderAt);
    if (buyer)
        writeParty(writer, QStringLiteral("buyer"), *buyer);
    if (seller)
        writeParty(writer, QStringLiteral("seller"), *seller);
}

std::optional<DocumentPayload> DocumentPayload::read(const QJsonObject& object)
{
    Fields f(object);
    DocumentPayload p;
    p.kind = f.text(QStringLiteral("kind"));
    p.status = f.text(QStringLiteral("status"));
    p.vatMode = f.text(QStringLiteral("vatMode"));
    p.notes = f.text(QStringLiteral("notes"));
    p.internalNote = f.text(QStringLiteral("internalNote"));
    p.vehicleLabel = f.text(QStringLiteral("vehicleLabel"));
    p.number = f.optionalText(QStringLiteral("number"));
    p.period = f.optionalText(QStringLiteral("period"));
    p.structuredReference = f.optionalText(QStringLiteral("structuredReference"));
    p.relatedUUID = f.optionalText(QStringLiteral("relatedUUID"));
    p.relatedNumber = f.optionalText(QStringLiteral("relatedNumber"));
    p.counter = f.optionalInteger(QStringLiteral("counter"));
    p.createdAt = f.date(QStringLiteral("createdAt"));
    p.issueDate = f.optionalDate(QStringLiteral("issueDate"));
    p.dueDate = f.optionalDate(QStringLiteral("dueDate"));
    p.validUntil = f.optionalDate(QStringLiteral("validUntil"));
    p.serviceDate = f.optionalDate(QStringLiteral("serviceDate"));
    p.paidDate = f.optionalDate(QStringLiteral("paidDate"));
    p.sentAt = f.optionalDate(QStringLiteral("sentAt"));
    p.relatedDate = f.optionalDate(QStringLiteral("relatedDate"));
    p.lines = f.lines(QStringLiteral("lines"));
    p.paymentTermsDays = f.integer(QStringLiteral("paymentTermsDays"));
    p.paidCents = f.integer(QStringLiteral("paidCents"));
    p.creditedCents = f.integer(QStringLiteral("creditedCents"));
    p.reminderCount = f.optionalInteger(QStringLiteral("reminderCount"));
    p.lastReminderAt = f.optionalDate(QStringLiteral("lastReminderAt"));
    p.buyer = f.optionalParty(QStringLiteral("buyer"));
    p.seller = f.optionalParty(QStringLiteral("seller"));
    return checked(f, p);
}

DocumentPayload payload(const BillingDocument& d)
{
    DocumentPayload p;
    p.kind = d.kindRaw();
    p.status = d.statusRaw();
    p.vatMode = d.vatModeRaw();
    p.notes = d.notes();
    p.internalNote = d.internalNote();
    p.vehicleLabel = d.vehicleLabel();
    p.number = d.number();
    p.period = d.period();
    p.structuredReference = d.structuredReference();
    p.relatedUUID = d.relatedUUID();
    p.relatedNumber = d.relatedNumber();
    p.counter = d.counter();
    p.createdAt = d.createdAt();
    p.issueDate = d.issueDate();
    p.dueDate = d.dueDate();
    p.validUntil = d.validUntil();
    p.serviceDate = d.serviceDate();
    p.paidDate = d.paidDate();
    p.sentAt = d.sentAt();
    p.relatedDate = d.relatedDate();
    p.lines = d.lines();
    p.paymentTermsDays = d.paymentTermsDays();
    p.paidCents = d.paidCents();
    p.creditedCents = d.creditedCents();
    if (d.reminderCount() != 0)
        p.reminderCount = d.reminderCount();
    p.lastReminderAt = d.lastReminderAt();
    p.buyer = d.buyer();
    p.seller = d.seller();
    return p;
}

void apply(BillingDocument& d, const DocumentPayload& p)
{
    d.setKindRaw(p.kind);
    d.setStatusRaw(p.status);
    d.setVatModeRaw(p.vatMode);
    d.setNotes(p.notes);
    d.setInternalNote(p.internalNote);
    d.setVehicleLabel(p.vehicleLabel);
    d.setNumber(p.number);
    d.setPeriod(p.period);
    d.setStructuredReference(p.structuredReference);
    d.setRelatedUUID(p.relatedUUID);
    d.setRelatedNumber(p.relatedNumber);
    d.setCounter(p.counter);
    d.setCreatedAt(p.createdAt);
    d.setIssueDate(p.issueDate);
    d.setDueDate(p.dueDate);
    d.setValidUntil(p.validUntil);
    d.setServiceDate(p.serviceDate);
    d.setPaidDate(p.paidDate);
    d.setSentAt(p.sentAt);
    d.setRelatedDate(p.relatedDate);
    d.setLines(p.lines);
    d.setPaymentTermsDays(p.paymentTermsDays);
    d.setPaidCents(p.paidCents);
    d.setCreditedCents(p.creditedCents);
    d.setReminderCount(p.reminderCount.value_or(0));
    d.setLastReminderAt(p.lastReminderAt);
    d.setBuyer(p.buyer);
    d.setSeller(p.seller);
}

// ---- Expenses

void ExpensePayload::write(ObjectWriter& writer) const
{
    writer.date(QStringLiteral("date"), date);
    writer.text(QStringLiteral("supplier"), supplier);
    writer.text(QStringLiteral("supplierVat"), supplierVat);
    writer.text(QStringLiteral("reference"), reference);
    writer.text(QStringLiteral("description"), description);
    writer.text(QStringLiteral("category"), category);
    writer.boolean(QStringLiteral("isCredit"), isCredit);
    writer.integer(QStringLiteral("netCents"), netCents);
    writer.number(QStringLiteral("vatRate"), vatRate);
    writer.integer(QStringLiteral("vatCents"), vatCents);
    writer.number(QStringLiteral("deductiblePercent"), deductiblePercent);
    writer.boolean(QStringLiteral("paid"), paid);
    writer.optionalDate(QStringLiteral("paidDate"), paidDate);
    writer.text(QStringLiteral("receiptName"), receiptName);
    writer.text(QStringLiteral("receiptSha256"), receiptSha256);
    writer.integer(QStringLiteral("receiptSize"), receiptSize);
    writer.date(QStringLiteral("createdAt"), createdAt);
}

std::optional<ExpensePayload> ExpensePayload::read(const QJsonObject& object)
{
    Fields f(object);
    ExpensePayload p;
    p.date = f.date(QStringLiteral("date"));
    p.supplier = f.text(QStringLiteral("supplier"));
    p.supplierVat = f.text(QStringLiteral("supplierVat"));
    p.reference = f.text(QStringLiteral("reference"));
    p.description = f.text(QStringLiteral("description"));
    p.category = f.text(QStringLiteral("category"));
    p.isCredit = f.boolean(QStringLiteral("isCredit"));
    p.netCents = f.integer(QStringLiteral("netCents"));
    p.vatRate = f.number(QStringLiteral("vatRate"));
    p.vatCents = f.integer(QStringLiteral("vatCents"));
    p.deductiblePercent = f.number(QStringLiteral("deductiblePercent"));
    p.paid = f.boolean(QStringLiteral("paid"));
    p.paidDate = f.optionalDate(QStringLiteral("paidDate"));
    p.receiptName = f.text(QStringLiteral("receiptName"));
    p.receiptSha256 = f.digest(QStringLiteral("receiptSha256"), true);
    p.receiptSize = f.size(QStringLiteral("receiptSize"));
    p.createdAt = f.date(QStringLiteral("createdAt"));
    return checked(f, p);
}

ExpensePayload payload(const Expense& e)
{
    return {e.date(), e.supplier(), e.supplierVat(), e.reference(), e.details(), e.categoryRaw(), e.isCredit(),
        e.netCents(), e.vatRate(), e.vatCents(), e.deductiblePercent(), e.paid(), e.paidDate(), e.receiptName(),
        e.receiptSha256(), e.receiptSize(), e.createdAt()};
}

void apply(Expense& e, const ExpensePayload& p)
{
    e.setDate(p.date);
    e.setSupplier(p.supplier);
    e.setSupplierVat(p.supplierVat);
    e.setReference(p.reference);
    e.setDetails(p.description);
    e.setCategoryRaw(p.category);
    e.setIsCredit(p.isCredit);
    e.setNetCents(p.netCents);
    e.setVatRate(p.vatRate);
    e.setVatCents(p.vatCents);
    e.setDeductiblePercent(p.deductiblePercent);
    e.setPaid(p.paid);
    e.setPaidDate(p.paidDate);
    e.setReceiptName(p.receiptName);
    e.setReceiptSha256(p.receiptSha256);
    e.setReceiptSize(p.receiptSize);
    e.setCreatedAt(p.createdAt);
}

} // namespace SyncPayloads
