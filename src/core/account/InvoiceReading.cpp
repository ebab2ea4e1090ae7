#include "InvoiceReading.h"

#include "ServerJson.h"

std::optional<InvoiceFields> InvoiceFields::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    InvoiceFields fields;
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
        || !ServerJson::requiredRecord(object, "fields", reading.fields)
        || !ServerJson::required(object, "warnings", reading.warnings)
        || !ServerJson::required(object, "uncertain", reading.uncertain))
        return std::nullopt;
    const auto& rate = reading.fields.vatRate;
    if (rate && (*rate < 0 || *rate > 100)) {
        reading.fields.vatRate.reset();
        if (!reading.uncertain.contains(QStringLiteral("vatRate")))
            reading.uncertain.append(QStringLiteral("vatRate"));
    }
    return reading;
}
