/*
 * Turns synchronised records into JSON payloads and back, driven by one table of fields per
 * payload type. On the way out the getters of a table fill a payload, whose members are then
 * written under their keys; on the way in the same table reads the members from JSON and hands
 * them to the record's setters. Nested objects and lists go through the same code by recursion.
 * Reading gives a whole payload or nothing, so a caller that applies only what was read does not
 * leave a record half changed by a bad field. The macro at the end makes the public functions from
 * these generic ones.
 */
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
#include <QUuid>

#include <functional>
#include <tuple>
#include <type_traits>

namespace SyncPayloads {

namespace {

using namespace Qt::StringLiterals;
using SyncCoding::ObjectWriter;
namespace Read = SyncCoding::Read;

// What a pulled value must be beyond its JSON type.
enum class Check { none, digest, emptyOrDigest, size };

// No way from or into the record: the field is not one of the record's own values.
struct Skip { };

// One synchronised field: its key, the payload's member, and the record's getter and setter (member functions or
// callables); Skip for values that are not a record's.
template <class Payload, class Value, class Get, class Set> struct Field {
    // Used both for writing and for reading, so renaming a key changes the exchanged format in
    // both directions.
    QString key;
    Value Payload::*member;
    // Called through std::invoke with a const record; its result is assigned to the payload's
    // member, so the types need only convert.
    Get get;
    Set set;
    // Looked at only when reading, and only for plain QString and qint64 members; on another type,
    // optionals included, it has no effect.
    Check check;
};

// For objects nested in a payload, which have no record behind them. Such a table can be written
// and read, but using it in payloadOf would not compile, since Skip cannot be called.
template <class Payload, class Value>
Field<Payload, Value, Skip, Skip> field(QString key, Value Payload::*member, Check check = Check::none)
{
    return {std::move(key), member, {}, {}, check};
}

// Get and Set are taken by value, so a member function, a lambda or a free function such as
// ownerKind fits. The two overloads cannot be confused: this one takes at least four arguments,
// the other at most three.
template <class Payload, class Value, class Get, class Set>
Field<Payload, Value, Get, Set> field(QString key, Value Payload::*member, Get get, Set set, Check check = Check::none)
{
    return {std::move(key), member, get, set, check};
}

// A count that travels only when it is not zero; a missing one is zero.
auto zeroAsNone(auto get)
{
    // A count of 3 becomes an optional holding 3 and is written; 0 becomes an empty optional, for
    // which put writes no key at all.
    return [get](const auto& record) {
        const qint64 value = std::invoke(get, record);
        return value != 0 ? std::optional(value) : std::nullopt;
    };
}

// The way back from zeroAsNone: the setter runs even when the value is missing, so a record that
// holds 2 goes to 0 when the pulled payload has no count. Without it the absence could not bring a
// count back to zero.
auto noneAsZero(auto set)
{
    return [set](auto& record, const std::optional<qint64>& value) { std::invoke(set, record, value.value_or(0)); };
}

// A value that, when missing from a pulled payload, leaves the record's own as it is.
auto whenPresent(auto set)
{
    // Takes the payload's optional and gives the setter the value inside it. Unlike noneAsZero, an
    // absence here means "not said", not a reset.
    return [set](auto& record, const auto& value) {
        if (value)
            std::invoke(set, record, *value);
    };
}

// Asks for the vehicle first, as parentUuid does, so that the kind and the uuid speak of the same
// parent. "job" is the answer whenever there is no vehicle, even for a file without a job;
// parentUuid is what tells that there is no parent.
QString ownerKind(const TuneFile& file)
{
    return file.vehicle() ? u"vehicle"_s : u"job"_s;
}

// The fields of each payload, and of the objects nested in them, in one list per type.
template <class Payload> struct Wire;

// A nested object: its fields have neither getter nor setter, because it is copied as one value
// with the payload member that holds it.
template <> struct Wire<PartyInfo> {
    using P = PartyInfo;
    // The order of the list is the order in which the fields are written, read and applied.
    static inline const auto fields = std::tuple{
        field(u"name"_s, &P::name),
        field(u"company"_s, &P::company),
        field(u"street"_s, &P::street),
        field(u"postalCode"_s, &P::postalCode),
        field(u"city"_s, &P::city),
        field(u"country"_s, &P::country),
        field(u"vatNumber"_s, &P::vatNumber),
        field(u"email"_s, &P::email),
        field(u"phone"_s, &P::phone),
        field(u"iban"_s, &P::iban),
        field(u"bic"_s, &P::bic),
        field(u"website"_s, &P::website),
    };
};

// Nested like PartyInfo, and so without accessors; a line has no record that could be applied on
// its own.
template <> struct Wire<DocumentLine> {
    using P = DocumentLine;
    static inline const auto fields = std::tuple{
        field(u"id"_s, &P::id),
        field(u"description"_s, &P::description),
        field(u"quantity"_s, &P::quantity),
        field(u"unitCents"_s, &P::unitCents),
        field(u"vatRate"_s, &P::vatRate),
        field(u"discountPercent"_s, &P::discountPercent),
    };
};

// The tables are the only place that ties a key to a member: a member added to the payload but not
// listed here is neither sent nor read, and keeps its default value. The record's uuid is not in
// the list, so applying a payload does not touch it.
template <> struct Wire<ClientPayload> {
    using P = ClientPayload;
    using R = Client;
    static inline const auto fields = std::tuple{
        field(u"firstName"_s, &P::firstName, &R::firstName, &R::setFirstName),
        field(u"lastName"_s, &P::lastName, &R::lastName, &R::setLastName),
        field(u"company"_s, &P::company, &R::company, &R::setCompany),
        field(u"vatNumber"_s, &P::vatNumber, &R::vatNumber, &R::setVatNumber),
        field(u"email"_s, &P::email, &R::email, &R::setEmail),
        field(u"phone"_s, &P::phone, &R::phone, &R::setPhone),
        field(u"street"_s, &P::street, &R::street, &R::setStreet),
        field(u"postalCode"_s, &P::postalCode, &R::postalCode, &R::setPostalCode),
        field(u"city"_s, &P::city, &R::city, &R::setCity),
        field(u"country"_s, &P::country, &R::country, &R::setCountry),
        field(u"notes"_s, &P::notes, &R::notes, &R::setNotes),
        field(u"createdAt"_s, &P::createdAt, &R::createdAt, &R::setCreatedAt),
    };
};

template <> struct Wire<VehiclePayload> {
    using P = VehiclePayload;
    using R = Vehicle;
    static inline const auto fields = std::tuple{
        field(u"brand"_s, &P::brand, &R::brand, &R::setBrand),
        field(u"model"_s, &P::model, &R::model, &R::setModel),
        field(u"engine"_s, &P::engine, &R::engine, &R::setEngine),
        field(u"vin"_s, &P::vin, &R::vin, &R::setVin),
        field(u"plate"_s, &P::plate, &R::plate, &R::setPlate),
        field(u"fuel"_s, &P::fuel, &R::fuel, &R::setFuel),
        field(u"gearbox"_s, &P::gearbox, &R::gearbox, &R::setGearbox),
        field(u"ecu"_s, &P::ecu, &R::ecu, &R::setEcu),
        field(u"tcu"_s, &P::tcu, &R::tcu, &R::setTcu),
        field(u"notes"_s, &P::notes, &R::notes, &R::setNotes),
        field(u"year"_s, &P::year, &R::year, &R::setYear),
        field(u"mileage"_s, &P::mileage, &R::mileage, &R::setMileage),
        field(u"stockHP"_s, &P::stockHP, &R::stockHP, &R::setStockHP),
        field(u"stockNm"_s, &P::stockNm, &R::stockNm, &R::setStockNm),
        field(u"createdAt"_s, &P::createdAt, &R::createdAt, &R::setCreatedAt),
    };
};

// The getter's result must convert to the payload's member and the member to the setter's
// argument; a mismatch shows as a compile error in payloadOf or applyTo, not here.
template <> struct Wire<JobPayload> {
    using P = JobPayload;
    using R = Job;
    static inline const auto fields = std::tuple{
        field(u"date"_s, &P::date, &R::date, &R::setDate),
        field(u"service"_s, &P::service, &R::service, &R::setService),
        field(u"stage"_s, &P::stage, &R::stage, &R::setStage),
        field(u"status"_s, &P::status, &R::status, &R::setStatus),
        field(u"tool"_s, &P::tool, &R::tool, &R::setTool),
        field(u"readMethod"_s, &P::readMethod, &R::readMethod, &R::setReadMethod),
        field(u"notes"_s, &P::notes, &R::notes, &R::setNotes),
        field(u"mileage"_s, &P::mileage, &R::mileage, &R::setMileage),
        field(u"tunedHP"_s, &P::tunedHP, &R::tunedHP, &R::setTunedHP),
        field(u"tunedNm"_s, &P::tunedNm, &R::tunedNm, &R::setTunedNm),
        field(u"price"_s, &P::price, &R::price, &R::setPrice),
        field(u"paid"_s, &P::paid, &R::paid, &R::setPaid),
    };
};

// The kind goes through the raw accessors and has no check, so a kind unknown to this code is
// passed on as it came. The digest and the size are checked when read: a negative size makes the
// whole payload fail. parentKind is filled from the file on the way out and skipped when applying.
template <> struct Wire<TuneFilePayload> {
    using P = TuneFilePayload;
    using R = TuneFile;
    static inline const auto fields = std::tuple{
        field(u"kind"_s, &P::kind, &R::kindRaw, &R::setKindRaw),
        field(u"originalName"_s, &P::originalName, &R::originalName, &R::setOriginalName),
        field(u"sha256"_s, &P::sha256, &R::sha256, &R::setSha256, Check::digest),
        field(u"note"_s, &P::note, &R::note, &R::setNote),
        field(u"size"_s, &P::size, &R::size, &R::setSize, Check::size),
        field(u"addedAt"_s, &P::addedAt, &R::addedAt, &R::setAddedAt),
        // The caller attaches the file to its parent.
        field(u"parentKind"_s, &P::parentKind, ownerKind, Skip()),
    };
};

// The quote footer is the one field whose absence keeps the record's value; the others go straight
// to their setters with whatever the payload holds.
template <> struct Wire<BillingProfilePayload> {
    using P = BillingProfilePayload;
    using R = BillingSettings;
    static inline const auto fields = std::tuple{
        field(u"seller"_s, &P::seller, &R::seller, &R::setSeller),
        field(u"vatMode"_s, &P::vatMode, &R::vatModeRaw, &R::setVatModeRaw),
        field(u"defaultVatRate"_s, &P::defaultVatRate, &R::defaultVatRate, &R::setDefaultVatRate),
        field(u"paymentTermsDays"_s, &P::paymentTermsDays, &R::paymentTermsDays, &R::setPaymentTermsDays),
        field(u"quoteValidityDays"_s, &P::quoteValidityDays, &R::quoteValidityDays, &R::setQuoteValidityDays),
        field(u"quotePattern"_s, &P::quotePattern, &R::quotePattern, &R::setQuotePattern),
        field(u"invoicePattern"_s, &P::invoicePattern, &R::invoicePattern, &R::setInvoicePattern),
        field(u"creditPattern"_s, &P::creditPattern, &R::creditPattern, &R::setCreditPattern),
        field(u"quoteStart"_s, &P::quoteStart, &R::quoteStart, &R::setQuoteStart),
        field(u"invoiceStart"_s, &P::invoiceStart, &R::invoiceStart, &R::setInvoiceStart),
        field(u"creditStart"_s, &P::creditStart, &R::creditStart, &R::setCreditStart),
        field(u"footer"_s, &P::footer, &R::footer, &R::setFooter),
        // Written by every machine; a profile pulled without it keeps the footer it has.
        field(u"quoteFooter"_s, &P::quoteFooter, &R::quoteFooter, whenPresent(&R::setQuoteFooter)),
    };
};

// Kind, status and VAT mode travel in their raw form, unchecked. Amounts such as paidCents and
// creditedCents are handed over as they stand: nothing is added to the record's own, nor compared
// with the lines.
template <> struct Wire<DocumentPayload> {
    using P = DocumentPayload;
    using R = BillingDocument;
    static inline const auto fields = std::tuple{
        field(u"kind"_s, &P::kind, &R::kindRaw, &R::setKindRaw),
        field(u"status"_s, &P::status, &R::statusRaw, &R::setStatusRaw),
        field(u"vatMode"_s, &P::vatMode, &R::vatModeRaw, &R::setVatModeRaw),
        field(u"notes"_s, &P::notes, &R::notes, &R::setNotes),
        field(u"internalNote"_s, &P::internalNote, &R::internalNote, &R::setInternalNote),
        field(u"vehicleLabel"_s, &P::vehicleLabel, &R::vehicleLabel, &R::setVehicleLabel),
        field(u"number"_s, &P::number, &R::number, &R::setNumber),
        field(u"period"_s, &P::period, &R::period, &R::setPeriod),
        field(u"structuredReference"_s, &P::structuredReference, &R::structuredReference, &R::setStructuredReference),
        field(u"relatedUUID"_s, &P::relatedUUID, &R::relatedUUID, &R::setRelatedUUID),
        field(u"relatedNumber"_s, &P::relatedNumber, &R::relatedNumber, &R::setRelatedNumber),
        field(u"counter"_s, &P::counter, &R::counter, &R::setCounter),
        field(u"createdAt"_s, &P::createdAt, &R::createdAt, &R::setCreatedAt),
        field(u"issueDate"_s, &P::issueDate, &R::issueDate, &R::setIssueDate),
        field(u"dueDate"_s, &P::dueDate, &R::dueDate, &R::setDueDate),
        field(u"validUntil"_s, &P::validUntil, &R::validUntil, &R::setValidUntil),
        field(u"serviceDate"_s, &P::serviceDate, &R::serviceDate, &R::setServiceDate),
        field(u"paidDate"_s, &P::paidDate, &R::paidDate, &R::setPaidDate),
        field(u"sentAt"_s, &P::sentAt, &R::sentAt, &R::setSentAt),
        field(u"relatedDate"_s, &P::relatedDate, &R::relatedDate, &R::setRelatedDate),
        field(u"lines"_s, &P::lines, &R::lines, &R::setLines),
        field(u"paymentTermsDays"_s, &P::paymentTermsDays, &R::paymentTermsDays, &R::setPaymentTermsDays),
        field(u"paidCents"_s, &P::paidCents, &R::paidCents, &R::setPaidCents),
        field(u"creditedCents"_s, &P::creditedCents, &R::creditedCents, &R::setCreditedCents),
        // Left out while no reminder was sent.
        field(u"reminderCount"_s, &P::reminderCount, zeroAsNone(&R::reminderCount), noneAsZero(&R::setReminderCount)),
        field(u"lastReminderAt"_s, &P::lastReminderAt, &R::lastReminderAt, &R::setLastReminderAt),
        field(u"buyer"_s, &P::buyer, &R::buyer, &R::setBuyer),
        field(u"seller"_s, &P::seller, &R::seller, &R::setSeller),
    };
};

// The record calls details what the payload calls description; the key follows the payload. An
// expense may come with an empty receipt digest, which a tune file may not, but a digest that is
// not empty must be well formed.
template <> struct Wire<ExpensePayload> {
    using P = ExpensePayload;
    using R = Expense;
    static inline const auto fields = std::tuple{
        field(u"date"_s, &P::date, &R::date, &R::setDate),
        field(u"supplier"_s, &P::supplier, &R::supplier, &R::setSupplier),
        field(u"supplierVat"_s, &P::supplierVat, &R::supplierVat, &R::setSupplierVat),
        field(u"reference"_s, &P::reference, &R::reference, &R::setReference),
        field(u"description"_s, &P::description, &R::details, &R::setDetails),
        field(u"category"_s, &P::category, &R::categoryRaw, &R::setCategoryRaw),
        field(u"isCredit"_s, &P::isCredit, &R::isCredit, &R::setIsCredit),
        field(u"netCents"_s, &P::netCents, &R::netCents, &R::setNetCents),
        field(u"vatRate"_s, &P::vatRate, &R::vatRate, &R::setVatRate),
        field(u"vatCents"_s, &P::vatCents, &R::vatCents, &R::setVatCents),
        field(u"deductiblePercent"_s, &P::deductiblePercent, &R::deductiblePercent, &R::setDeductiblePercent),
        field(u"paid"_s, &P::paid, &R::paid, &R::setPaid),
        field(u"paidDate"_s, &P::paidDate, &R::paidDate, &R::setPaidDate),
        field(u"receiptName"_s, &P::receiptName, &R::receiptName, &R::setReceiptName),
        field(u"receiptSha256"_s, &P::receiptSha256, &R::receiptSha256, &R::setReceiptSha256, Check::emptyOrDigest),
        field(u"receiptSize"_s, &P::receiptSize, &R::receiptSize, &R::setReceiptSize, Check::size),
        field(u"createdAt"_s, &P::createdAt, &R::createdAt, &R::setCreatedAt),
    };
};

// True for a type that has a Wire specialisation, since the general template is declared without a
// body. A specialisation must come before the first use of the concept for its type, so new tables
// belong above this point.
template <class T>
concept Described = requires
{
    Wire<T>::fields;
};

// Calls the action once for each field, in the order of the table. The fields have different
// types, so the action must be a generic lambda.
template <class T> void forEachField(auto&& action)
{
    // The fold over the comma runs from left to right and drops the results: an action cannot stop
    // the walk, it can only note a failure and go on.
    std::apply([&action](const auto&... each) { (action(each), ...); }, Wire<T>::fields);
}

template <class T> constexpr bool isOptional = false;
template <class T> constexpr bool isOptional<std::optional<T>> = true;
// Covers QList only; its elements must be types with a table, as they are read and written as
// objects.
template <class T> constexpr bool isList = false;
template <class T> constexpr bool isList<QList<T>> = true;

// ---- Writing

template <Described T> void writeFields(ObjectWriter& writer, const T& value);

// Picks the writer's method from the member's exact type at compile time. A type that is not
// named, such as int, falls to the last branch and does not compile, because writeFields asks for
// a table. Counts and amounts must therefore be qint64 in the payloads.
template <class V> void put(ObjectWriter& writer, const QString& key, const V& value)
{
    if constexpr (std::is_same_v<V, QString>)
        writer.text(key, value);
    else if constexpr (std::is_same_v<V, qint64>)
        writer.integer(key, value);
    else if constexpr (std::is_same_v<V, double>)
        writer.number(key, value);
    else if constexpr (std::is_same_v<V, bool>)
        writer.boolean(key, value);
    else if constexpr (std::is_same_v<V, QDateTime>)
        writer.date(key, value);
    else if constexpr (std::is_same_v<V, QUuid>)
        writer.text(key, UuidText::from(value));
    else if constexpr (isOptional<V>) {
        // An empty optional leaves the key out rather than writing null; a full one calls put
        // again with the value inside, so an optional date is written just as a plain one.
        if (value)
            put(writer, key, *value);
    } else if constexpr (isList<V>)
        writer.array(
            key, value.size(), [&value](qsizetype i, ObjectWriter& inner) { writeFields(inner, value.at(i)); });
    else
        writer.object(key, [&value](ObjectWriter& inner) { writeFields(inner, value); });
}

// Calls put for each field, and put calls it back for nested objects and lists, hence the
// declaration ahead of put.
template <Described T> void writeFields(ObjectWriter& writer, const T& value)
{
    // The expression reads as value.*(f.member): the member access binds tighter than the pointer
    // to member.
    forEachField<T>([&](const auto& f) { put(writer, f.key, value.*f.member); });
}

// ---- Reading

// Reads the fields of one object; the first field that fails makes the whole reading fail.
class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) { }

    // Worth asking only after the last take(): the flag starts true and can only turn false, so
    // one failure stays whatever is read later.
    bool ok() const { return m_ok; }

    // Sets out from the key's value, or marks the reading as failed. After a failure out holds a
    // default or leftover value, which is of no use. The optionals of simple types must be tested
    // before the general isOptional branch, which expects a JSON object.
    template <class V> void take(const QString& key, V& out, Check check)
    {
        if constexpr (std::is_same_v<V, QString>) {
            out = valueOf(Read::text(m_object, key));
            // The second argument says whether an empty text passes. A missing key also gives an
            // empty text, but valueOf has already marked the failure by then.
            if (check != Check::none && !Read::isDigest(out, check == Check::emptyOrDigest))
                m_ok = false;
        } else if constexpr (std::is_same_v<V, qint64>) {
            out = valueOf(Read::integer(m_object, key));
            // Zero passes and -1 fails. Without Check::size a negative number is accepted, as a
            // plain integer may be below zero.
            if (check == Check::size && out < 0)
                m_ok = false;
        } else if constexpr (std::is_same_v<V, double>)
            out = valueOf(Read::number(m_object, key));
        else if constexpr (std::is_same_v<V, bool>)
            out = valueOf(Read::boolean(m_object, key));
        else if constexpr (std::is_same_v<V, QDateTime>)
            out = valueOf(Read::date(m_object, key));
        else if constexpr (std::is_same_v<V, QUuid>) {
            // For a missing key the text is empty and the failure already marked, so what the
            // parsing then gives no longer matters. Only text that parseCanonical accepts counts
            // as a uuid.
            if (const auto uuid = UuidText::parseCanonical(valueOf(Read::text(m_object, key))))
                out = *uuid;
            else
                m_ok = false;
        } else if constexpr (std::is_same_v<V, std::optional<QString>>)
            out = valueOf(Read::optionalText(m_object, key));
        else if constexpr (std::is_same_v<V, std::optional<qint64>>)
            out = valueOf(Read::optionalInteger(m_object, key));
        else if constexpr (std::is_same_v<V, std::optional<double>>)
            out = valueOf(Read::optionalNumber(m_object, key));
        else if constexpr (std::is_same_v<V, std::optional<QDateTime>>)
            out = valueOf(Read::optionalDate(m_object, key));
        else if constexpr (isOptional<V>) {
            const QJsonValue value = m_object.value(key);
            // A missing key and a null both mean no object. Anything else must read as a whole
            // object: a text here, or an object with one bad field, fails the payload instead of
            // counting as absent.
            if (value.isUndefined() || value.isNull())
                out.reset();
            else
                out = valueOf(readObject<typename V::value_type>(value));
        } else if constexpr (isList<V>) {
            out.clear();
            const QJsonValue value = m_object.value(key);
            // A list must be there, even when empty: [] gives an empty list, while a missing key
            // or null fails.
            if (!value.isArray()) {
                m_ok = false;
                return;
            }
            for (const QJsonValue& item : value.toArray()) {
                // The item is read by a Fields of its own, whose flag is gone when it returns; an
                // empty result is the only sign of failure and has to be carried over to m_ok
                // here.
                const auto read = readObject<typename V::value_type>(item);
                // One bad item spoils the list: if the second of three fails, the first is dropped
                // as well and the third is not read.
                if (!read) {
                    m_ok = false;
                    out.clear();
                    return;
                }
                out.append(*read);
            }
        } else
            out = valueOf(readObject<V>(m_object.value(key)));
    }

    // The entry for a whole payload and, through take(), for what is nested in it. It is static
    // because each object has its own flag; the levels are joined only by the empty result that a
    // failed one returns.
    template <Described T> static std::optional<T> readObject(const QJsonValue& value)
    {
        // The value of a missing key is undefined, not an object, so a required nested object that
        // is absent ends here and fails its parent.
        if (!value.isObject())
            return std::nullopt;
        Fields fields(value.toObject());
        T read;
        // The walk does not stop at a failed field; the rest are read too, and the result is
        // thrown away below.
        forEachField<T>([&](const auto& f) { fields.take(f.key, read.*f.member, f.check); });
        // Keeps the rule of all or nothing: the defaults put in place of bad values do not get out
        // of this function.
        if (!fields.ok())
            return std::nullopt;
        return read;
    }

private:
    // Turns an empty result into the failure flag and a default value, so that take() can assign
    // without a branch for each type. When T is itself an optional, only the outer one counts: an
    // empty inner one is returned as a valid absence.
    template <class T> T valueOf(const std::optional<T>& value)
    {
        if (!value) {
            m_ok = false;
            return T();
        }
        return *value;
    }

    const QJsonObject m_object; // a copy (shared): callers pass temporaries
    bool m_ok = true;
};

// ---- Records

template <class Payload, class Record> Payload payloadOf(const Record& record)
{
    // Members without an entry in the table keep the default they get here.
    Payload payload;
    // Nothing is checked on the way out: the checks of the table apply to pulled values only.
    forEachField<Payload>([&](const auto& f) { payload.*f.member = std::invoke(f.get, record); });
    return payload;
}

// Calls the setters in the table's order, also for values the record already has. It has no way to
// fail, so a payload has to be complete before it comes here.
template <class Payload, class Record> void applyTo(Record& record, const Payload& payload)
{
    forEachField<Payload>([&](const auto& f) {
        // The branch is dropped at compile time for Skip, which could not be called; parentKind is
        // thus read and checked for its type but does not reach the file.
        if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(f.set)>, Skip>)
            std::invoke(f.set, record, payload.*f.member);
    });
}

} // namespace

// Defines the payload's write and read members and the free functions payload() and apply(). The
// free ones are overloads told apart by the record's type, so a record type can appear in one line
// only. Only the exact words Payload and Record are replaced; payload in lower case stays the
// function's name. In read, the object turns into a QJsonValue by itself, so the test for an
// object in readObject passes.
#define SYNC_PAYLOAD(Payload, Record)                                                                                  \
    void Payload::write(ObjectWriter& writer) const                                                                    \
    {                                                                                                                  \
        writeFields(writer, *this);                                                                                    \
    }                                                                                                                  \
    std::optional<Payload> Payload::read(const QJsonObject& object)                                                    \
    {                                                                                                                  \
        return Fields::readObject<Payload>(object);                                                                    \
    }                                                                                                                  \
    Payload payload(const Record& record)                                                                              \
    {                                                                                                                  \
        return payloadOf<Payload>(record);                                                                             \
    }                                                                                                                  \
    void apply(Record& record, const Payload& p)                                                                       \
    {                                                                                                                  \
        applyTo(record, p);                                                                                            \
    }

// Each pair needs a Wire table with accessors above and its declarations in the header. PartyInfo
// and DocumentLine are not here because they travel only inside other payloads.
SYNC_PAYLOAD(ClientPayload, Client)
SYNC_PAYLOAD(VehiclePayload, Vehicle)
SYNC_PAYLOAD(JobPayload, Job)
SYNC_PAYLOAD(TuneFilePayload, TuneFile)
SYNC_PAYLOAD(BillingProfilePayload, BillingSettings)
SYNC_PAYLOAD(DocumentPayload, BillingDocument)
SYNC_PAYLOAD(ExpensePayload, Expense)

#undef SYNC_PAYLOAD

std::optional<QString> parentUuid(const TuneFile& file)
{
    // The same order as in ownerKind: for a file that had both parents, the two would name the
    // vehicle.
    if (const auto vehicle = file.vehicle())
        return vehicle->uuid();
    if (const auto job = file.job())
        return job->uuid();
    // Neither parent is set. The caller must ask for this case, since the payload's parentKind
    // would still say "job".
    return std::nullopt;
}

} // namespace SyncPayloads
