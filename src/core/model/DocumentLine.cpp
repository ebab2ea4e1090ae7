#include "DocumentLine.h"

#include "platform/JsonRead.h"
#include "platform/Rounding.h"
#include "platform/UuidText.h"

#include <QJsonArray>

qint64 DocumentLine::netCents() const
{
    const double gross = static_cast<double>(unitCents) * quantity;
    return Rounding::halfAwayFromZero(gross * (1 - discountPercent / 100));
}

QJsonObject DocumentLine::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), UuidText::from(id)},
        {QStringLiteral("description"), description},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("unitCents"), unitCents},
        {QStringLiteral("vatRate"), vatRate},
        {QStringLiteral("discountPercent"), discountPercent},
    };
}

std::optional<DocumentLine> DocumentLine::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto idText = JsonRead::string(object, QStringLiteral("id"));
    const auto description = JsonRead::string(object, QStringLiteral("description"));
    const auto quantity = JsonRead::number(object, QStringLiteral("quantity"));
    const auto unitCents = JsonRead::integer(object, QStringLiteral("unitCents"));
    const auto vatRate = JsonRead::number(object, QStringLiteral("vatRate"));
    const auto discountPercent = JsonRead::number(object, QStringLiteral("discountPercent"));
    if (!idText || !description || !quantity || !unitCents || !vatRate || !discountPercent)
        return std::nullopt;
    const auto id = UuidText::parseCanonical(*idText);
    if (!id)
        return std::nullopt;
    DocumentLine line;
    line.id = *id;
    line.description = *description;
    line.quantity = *quantity;
    line.unitCents = *unitCents;
    line.vatRate = *vatRate;
    line.discountPercent = *discountPercent;
    return line;
}

QJsonArray DocumentLine::toJsonArray(const QList<DocumentLine>& lines)
{
    QJsonArray array;
    for (const DocumentLine& line : lines)
        array.append(line.toJson());
    return array;
}

std::optional<QList<DocumentLine>> DocumentLine::fromJsonArray(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<DocumentLine> lines;
    for (const QJsonValue& item : value.toArray()) {
        auto line = DocumentLine::fromJson(item);
        if (!line)
            return std::nullopt;
        lines.append(*line);
    }
    return lines;
}
