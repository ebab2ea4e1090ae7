#include "DocumentLine.h"

#include "platform/JsonRead.h"
#include "platform/Rounding.h"
#include "platform/UuidText.h"
#include "store/StoreBlob.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// The text pool column of the lines' descriptions.
constexpr int lineColumn = 1100;

// A line as the store keeps it, with an empty description: its id, the description's length and four numbers.
constexpr quint64 smallestLineBytes = 16 + 4 + 4 * 8;

} // namespace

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
    return DocumentLine{.id = *id,
        .description = *description,
        .quantity = *quantity,
        .unitCents = *unitCents,
        .vatRate = *vatRate,
        .discountPercent = *discountPercent};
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

QByteArray DocumentLine::toBlobArray(const QList<DocumentLine>& lines)
{
    StoreBlob::Writer out;
    out.u32(quint32(lines.size()));
    for (const DocumentLine& line : lines) {
        out.bytes.append(line.id.toRfc4122());
        out.text(line.description);
        out.real(line.quantity);
        out.i64(line.unitCents);
        out.real(line.vatRate);
        out.real(line.discountPercent);
    }
    return out.bytes;
}

std::optional<QList<DocumentLine>> DocumentLine::fromBlobArray(QByteArrayView bytes, TextPool& pool)
{
    StoreBlob::Reader in(bytes, pool);
    const quint32 count = in.u32();
    QList<DocumentLine> lines;
    // Room for the lines at once, which a list grown line by line would leave half empty; never for more lines than
    // the bytes can hold, whatever count damaged bytes give.
    lines.reserve(qsizetype(std::min<quint64>(count, quint64(bytes.size()) / smallestLineBytes)));
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        // Every member given, so that no id is made to be thrown away: a load reads every line of every document.
        // The members are read in the order written, as a braced list is evaluated.
        lines.append(DocumentLine{.id = QUuid::fromRfc4122(in.raw(16)),
            .description = in.text(lineColumn),
            .quantity = in.real(),
            .unitCents = in.i64(),
            .vatRate = in.real(),
            .discountPercent = in.real()});
    }
    return StoreBlob::whenComplete(in, lines);
}
