#pragma once

#include "billing/PeppolError.h"
#include "library/FileError.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>

class BillingDocument;
class Panels;
class Workspace;
struct PartyInfo;
struct XML;

// The Peppol electronic invoice (UBL 2.1, Peppol BIS Billing 3.0) of an issued invoice or credit note, and the
// identifiers it carries. Everything but the export is synchronous and touches no stored data.
namespace PeppolUBL {

// The bare form of a VAT number: upper-cased, keeping only letters and numbers ("be 0123.456.789" gives
// "BE0123456789"). The client listings group buyers by it.
QString normalizedVat(const QString& vat);

// A Peppol electronic address: the scheme code and the identifier written with it.
struct Endpoint {
    QString scheme; // four digits, such as "0208"
    QString id;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// One row of the table from a VAT number's country prefix to its Peppol address scheme.
struct VatScheme {
    QString prefix; // "BE"
    QString scheme; // "0208"
};

// The fourteen countries whose VAT number gives a Peppol address.
const QList<VatScheme>& vatSchemes();

// The Peppol address of a VAT number, or none. A Belgian number gives its ten-digit enterprise number (nine digits
// get a leading 0) and only when its check digits are right; a Swedish one the ten digits of the organisation
// number inside "SE…01" when they pass the Luhn check; Danish, Dutch and Italian numbers only in the shape the
// network accepts. Every other country of the table gives the whole bare number, prefix included.
std::optional<Endpoint> endpoint(const QString& vat);

// The ISO country code of a party: the VAT number's prefix when it is one of the table, else from a few country
// names, else "BE".
QString countryCode(const PartyInfo& party);

// Appends the party block of a supplier or customer (tag) to the writer.
void party(XML& xml, const QString& tag, const PartyInfo& info, const Endpoint& endpoint);

// A quantity or percentage: a whole number as an integer ("21"), else with two decimals and a point ("5.50"),
// whatever the locale.
QString decimal(double value);

// The local calendar day of a moment, "yyyy-MM-dd".
QString day(const QDateTime& date);

// What the names of the UBL 2.1 document schemas begin with, "urn:oasis:names:…:ubl:schema:xsd:", as every reader
// expects it byte for byte; the document type follows ("Invoice-2", "CommonBasicComponents-2"…).
QString namespacePrefix();

// The UBL text of an issued invoice or credit note, or why it cannot be one. Changes nothing.
Result<QString, PeppolError> make(const BillingDocument& document);

// What stops an export: the document cannot become an electronic invoice, or the file could not be written.
class ExportError {
public:
    ExportError(PeppolError error) : m_error(std::move(error)) { }
    ExportError(FileError error) : m_error(std::move(error)) { }

    // The one that stopped it; the other gives nullptr.
    const PeppolError* peppol() const { return std::get_if<PeppolError>(&m_error); }
    const FileError* file() const { return std::get_if<FileError>(&m_error); }

    QString message() const;

    friend bool operator==(const ExportError&, const ExportError&) = default;

private:
    std::variant<PeppolError, FileError> m_error;
};

// Writes the electronic invoice of a document where the user chooses, as UTF-8 without byte-order mark, and shows
// the file in the file manager. A document that cannot be one gives its error before any panel; a cancelled panel
// writes and reports nothing. The file replaces the target whole or not at all.
QCoro::Task<Result<void, ExportError>> exportFile(
    std::shared_ptr<const BillingDocument> document, Panels& panels, Workspace& workspace);

} // namespace PeppolUBL
