/*
 * Keeps a client's links to its vehicles and documents, and derives the names, totals and search
 * text shown for it. Link changes go through Links rather than straight to the member lists, and
 * adding sets the link from the vehicle's or document's side. The derived values are computed from
 * the current fields and vehicles at each call, with nothing cached, so they need no reset after a
 * change.
 */
#include "Client.h"

#include "Job.h"
#include "LinkPairs.h"
#include "Vehicle.h"
#include "platform/Text.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

#include <QTextBoundaryFinder>

namespace {

QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Cuts at a grapheme boundary, because one visible character can take several QChars: an "e"
    // followed by a combining accent stays whole, where left(1) would drop the accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

} // namespace

// The country and creation time are defaults for new clients only; the stored-row constructor
// leaves both unset.
Client::Client() : m_country(QStringLiteral("Belgique")), m_createdAt(QDateTime::currentDateTime())
{
    m_uuid = StoredUuid(UuidText::make());
}

Client::Client(StoredRow)
{
}

void Client::visitFields(FieldVisitor& visitor)
{
    visitor.field("firstName", m_firstName);
    visitor.field("lastName", m_lastName);
    visitor.field("company", m_company);
    visitor.field("vatNumber", m_vatNumber);
    visitor.field("email", m_email);
    visitor.field("phone", m_phone);
    visitor.field("street", m_street);
    visitor.field("postalCode", m_postalCode);
    visitor.field("city", m_city);
    visitor.field("country", m_country);
    visitor.field("notes", m_notes);
    visitor.field("createdAt", m_createdAt);
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
}

void Client::forEachLinked(const std::function<void(Record&)>& action)
{
    for (const auto& vehicle : vehicles())
        action(*vehicle);
    for (const auto& document : documents())
        action(*document);
}

void Client::collectCascade(std::vector<std::shared_ptr<Record>>& into)
{
    appendAll(into, m_vehicles);
}

void Client::detachLinks()
{
    // vehicles() and documents() return copies of the lists, so these loops stay valid even if
    // clearing a link alters the member list, and the copies keep the records alive meanwhile.
    for (const auto& vehicle : vehicles())
        Links::set<ClientVehicles>(*vehicle, nullptr);
    for (const auto& document : documents())
        Links::set<ClientDocuments>(*document, nullptr);
}

void Client::appendVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    Links::set<ClientVehicles>(*vehicle, self<Client>());
}

void Client::removeVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    Links::remove<ClientVehicles>(*this, *vehicle);
}

void Client::appendDocument(const std::shared_ptr<BillingDocument>& document)
{
    Links::set<ClientDocuments>(*document, self<Client>());
}

void Client::removeDocument(const std::shared_ptr<BillingDocument>& document)
{
    Links::remove<ClientDocuments>(*this, *document);
}

QString Client::fullName() const
{
    // Trimming after joining removes the stray space when one name is empty, and leaves an empty
    // text when both are, which leads to the company.
    const QString name = Text::trimSpaces(m_firstName + u' ' + m_lastName);
    if (!name.isEmpty())
        return name;
    if (!m_company.isEmpty())
        return m_company;
    return QStringLiteral("Nouveau client");
}

QString Client::initials() const
{
    const QString letters = firstCharacter(m_firstName) + firstCharacter(m_lastName);
    if (!letters.isEmpty())
        return letters.toUpper();
    // fullName() is never empty, so a client without any name or company gets "N", from "Nouveau
    // client".
    return firstCharacter(fullName()).toUpper();
}

QString Client::fullAddress() const
{
    QStringList parts;
    // The postal code and city are trimmed as a pair: with only a city the leading space goes, and
    // with neither the line is dropped.
    for (const QString& part : {m_street, Text::trimSpaces(m_postalCode + u' ' + m_city), m_country}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u'\n');
}

QList<std::shared_ptr<Job>> Client::jobs() const
{
    QList<std::shared_ptr<Job>> result;
    for (const auto& vehicle : m_vehicles)
        result.append(vehicle->jobs());
    return result;
}

double Client::totalRevenue() const
{
    double total = 0.0;
    for (const auto& job : jobs()) {
        if (job->price())
            total += *job->price();
    }
    return total;
}

// Drafts have no number and do not count; a client without documents gives false.
bool Client::hasIssuedDocuments() const
{
    return std::any_of(
        m_documents.begin(), m_documents.end(), [](const auto& document) { return document->number().has_value(); });
}

// Written in one piece: the store's opening makes this text for every client of the library.
QString Client::searchText() const
{
    // Visits the texts in their fixed order. Both passes below use it, so the length measured and
    // the text written come from the same parts.
    const auto parts = [this](const auto& each) {
        for (const QString* own : {&m_firstName, &m_lastName, &m_company, &m_email, &m_phone, &m_city, &m_vatNumber})
            each(*own);
        for (const auto& vehicle : m_vehicles)
            for (const QString* text :
                {&vehicle->brand(), &vehicle->model(), &vehicle->plate(), &vehicle->vin(), &vehicle->ecu()})
                each(*text);
    };
    qsizetype length = 0;
    // Counts one separator per part, one more than needed: "ab" and "c" reserve 5 for the 4
    // characters of "ab c". This spares the text from growing while it is filled.
    parts([&length](const QString& part) { length += part.size() + 1; });
    QString text;
    text.reserve(length);
    bool first = true;
    parts([&text, &first](const QString& part) {
        // A flag rather than a test for empty text, since an empty first name must still be
        // followed by its separator. Empty texts in the middle leave several spaces in a row.
        if (!first)
            text += u' ';
        first = false;
        text += part;
    });
    return text;
}

bool Client::matches(const QString& query) const
{
    const QString needle = Text::trimSpaces(query);
    if (needle.isEmpty())
        return true;
    // Both sides are folded alike, or accents and case would prevent a match. As neighbouring
    // texts are joined by one space, a query of first name, space and last name matches across the
    // two fields.
    return Text::folded(searchText()).contains(Text::folded(needle));
}
