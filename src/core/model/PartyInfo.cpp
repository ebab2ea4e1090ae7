/*
 * Converts a party to JSON and to store bytes and back, driven by one table that pairs each text
 * field with its JSON key. The bytes are written in table order without the keys, so a field is
 * known there by its position alone. Both decoders fill a local party and give nothing when the
 * input fails.
 */
#include "PartyInfo.h"

#include "Client.h"
#include "platform/JsonRead.h"
#include "platform/Text.h"
#include "store/StoreBlob.h"

#include <array>

namespace {

struct Field {
    const char16_t* key;
    QString PartyInfo::*member;
};

// The order is part of the stored byte format: moving, adding or removing an entry changes how
// existing bytes are read. JSON depends on the keys only.
const std::array<Field, 12> fields{{
    {u"name", &PartyInfo::name},
    {u"company", &PartyInfo::company},
    {u"street", &PartyInfo::street},
    {u"postalCode", &PartyInfo::postalCode},
    {u"city", &PartyInfo::city},
    {u"country", &PartyInfo::country},
    {u"vatNumber", &PartyInfo::vatNumber},
    {u"email", &PartyInfo::email},
    {u"phone", &PartyInfo::phone},
    {u"iban", &PartyInfo::iban},
    {u"bic", &PartyInfo::bic},
    {u"website", &PartyInfo::website},
}};

// The text pool columns of the fields, one each from this one on.
constexpr int firstBlobColumn = 1000;

} // namespace

QStringList PartyInfo::addressLines() const
{
    QStringList lines;
    // Trimming after the join drops the space left by an empty part: no postal code and "Namur"
    // give "Namur". With both parts empty the line is empty too, and the loop skips it.
    const QString locality = Text::trimSpaces(postalCode + u' ' + city);
    for (const QString& line : {street, locality, country}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

PartyInfo PartyInfo::fromClient(const Client& client)
{
    PartyInfo party;
    party.name = client.fullName();
    party.company = client.company();
    party.street = client.street();
    party.postalCode = client.postalCode();
    party.city = client.city();
    // Replaces the default country even when the client's own is empty.
    party.country = client.country();
    party.vatNumber = client.vatNumber();
    party.email = client.email();
    party.phone = client.phone();
    return party;
}

QJsonObject PartyInfo::toJson() const
{
    QJsonObject object;
    for (const Field& field : fields)
        object.insert(QString::fromUtf16(field.key), this->*field.member);
    return object;
}

std::optional<PartyInfo> PartyInfo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PartyInfo party;
    for (const Field& field : fields) {
        const auto text = JsonRead::string(object, QString::fromUtf16(field.key));
        if (!text)
            return std::nullopt;
        party.*field.member = *text;
    }
    return party;
}

QByteArray PartyInfo::toBlob() const
{
    StoreBlob::Writer out;
    for (const Field& field : fields)
        out.text(this->*field.member);
    return out.bytes;
}

std::optional<PartyInfo> PartyInfo::fromBlob(QByteArrayView bytes, TextPool& pool)
{
    StoreBlob::Reader in(bytes, pool);
    PartyInfo party;
    // The column follows the table position: name uses 1000 and website 1011.
    for (size_t i = 0; i < fields.size(); ++i)
        party.*fields[i].member = in.text(firstBlobColumn + int(i));
    return StoreBlob::whenComplete(in, party);
}
