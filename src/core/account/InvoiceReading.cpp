/*
 * Reads the server's reading of an invoice, strict about its structure but lenient about its
 * numbers. InvoiceReading::fromJson() first removes amounts that are no whole cents, then hands
 * the rest to InvoiceFields::fromJson(), and last checks the VAT rate. Each value dropped on the
 * way is named in the uncertain list, so it can be told from one that was simply absent.
 */
#include "InvoiceReading.h"

#include "ServerJson.h"

#include "platform/JsonRead.h"

namespace {

void markUncertain(QStringList& uncertain, const QString& name)
{
    // The server may have listed the name already; it is then not added twice.
    if (!uncertain.contains(name))
        uncertain.append(name);
}

} // namespace

std::optional<InvoiceFields> InvoiceFields::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    InvoiceFields fields;
    // Texts and the credit flag must be there; the three amounts and the rate may be absent.
    if (!ServerJson::required(object, "supplier", fields.supplier)
        || !ServerJson::required(object, "supplierVat", fields.supplierVat)
        || !ServerJson::required(object, "reference", fields.reference)
        || !ServerJson::required(object, "date", fields.date)
        || !ServerJson::required(object, "description", fields.description)
        || !ServerJson::required(object, "category", fields.category)
        || !ServerJson::required(object, "isCredit", fields.isCredit)
        || !ServerJson::optional(object, "netCents", fields.netCents)
        || !ServerJson::optional(object, "vatCents", fields.vatCents)
        || !ServerJson::optional(object, "grossCents", fields.grossCents)
        || !ServerJson::optional(object, "vatRate", fields.vatRate))
        return std::nullopt;
    return fields;
}

std::optional<InvoiceReading> InvoiceReading::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    InvoiceReading reading;
    if (!ServerJson::required(object, "source", reading.source)
        || !ServerJson::required(object, "warnings", reading.warnings)
        || !ServerJson::required(object, "uncertain", reading.uncertain))
        return std::nullopt;
    // An amount given as a number that is no whole count of cents within 64 bits (1e300, 2^63, 12.5) is dropped
    // like a rate out of range, rather than failing the whole reading.
    QJsonObject fields = object.value(QLatin1StringView("fields")).toObject();
    for (const QString& name : {QStringLiteral("netCents"), QStringLiteral("vatCents"), QStringLiteral("grossCents")}) {
        const QJsonValue amount = fields.value(name);
        // Only numbers are dropped here: an amount sent as text stays in and is left to
        // InvoiceFields::fromJson(). For 12.5 under "netCents", the key goes and "netCents"
        // becomes uncertain.
        if (amount.isDouble() && !JsonRead::integer(amount)) {
            fields.remove(name);
            markUncertain(reading.uncertain, name);
        }
    }
    // The original value is asked for its type, because toObject() above turns a missing or wrong
    // "fields" into an empty object.
    const std::optional<InvoiceFields> read
        = object.value(QLatin1StringView("fields")).isObject() ? InvoiceFields::fromJson(fields) : std::nullopt;
    if (!read)
        return std::nullopt;
    reading.fields = *read;
    const auto& rate = reading.fields.vatRate;
    // Both ends are allowed: 0, 21 and 100 stay, while -1 and 101 are dropped and marked. This has
    // to wait until the fields are parsed.
    if (rate && (*rate < 0 || *rate > 100)) {
        reading.fields.vatRate.reset();
        markUncertain(reading.uncertain, QStringLiteral("vatRate"));
    }
    return reading;
}
