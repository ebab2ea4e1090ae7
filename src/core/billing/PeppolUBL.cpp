/*
 * Turns an issued invoice or credit note into a Peppol UBL document and saves it where the user
 * chooses. make first checks the kind, the issue data, both parties' addresses and the lines, and
 * only then writes, so the section writers rely on those checks. They all append to one XML object
 * in the sequence the UBL schema fixes, which makes the order of calls part of the result. Lines,
 * VAT subtotals and totals come from the same document lines and VAT mode, so that their amounts
 * and categories agree.
 */
#include "PeppolUBL.h"

#include "billing/BillingOptions.h"
#include "billing/XML.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "platform/Panels.h"
#include "platform/SafeName.h"
#include "platform/Text.h"
#include "platform/Workspace.h"

#include <QList>
#include <QSaveFile>
#include <QStringView>

#include <array>
#include <charconv>
#include <cmath>

namespace PeppolUBL {

// "be 0123.456.749" becomes "BE0123456749". Address lookup, country code and tax identifier all
// start from this form.
QString normalizedVat(const QString& vat)
{
    // Full upper-casing first ("ß" becomes "SS"), then letters and numbers by their Unicode properties, code point by
    // code point so that a letter outside the basic plane stays whole.
    const QString upper = vat.toUpper();
    QString bare;
    bare.reserve(upper.size());
    for (const uint codePoint : QStringView(upper).toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint))
            bare.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1));
    }
    return bare;
}

namespace {

// The pointer refers to the static table of vatSchemes, so it stays valid after the call. A prefix
// outside the table gives nullptr, which callers take as no Peppol scheme.
const QString* schemeFor(const QString& prefix)
{
    for (const VatScheme& row : vatSchemes()) {
        if (row.prefix == prefix)
            return &row.scheme;
    }
    return nullptr;
}

// Digits of other scripts are refused, since digitAt subtracts the code of "0". Empty text is
// refused too.
bool isAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// The caller must have checked that the index is in range and holds an ASCII digit; nothing is
// tested here.
int digitAt(QStringView text, qsizetype index)
{
    return text.at(index).unicode() - u'0';
}

// The Luhn check over ASCII digits, the last one being the check digit.
bool passesLuhn(QStringView digits)
{
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digitAt(digits, i);
        // Every second digit from the right is doubled, starting beside the check digit. Taking 9
        // away equals adding the two digits of the product: 8 gives 16, then 7, which is 1 + 6.
        if (doubled) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// Ten digits whose last two are 97 less the first eight modulo 97.
bool isBelgianEnterpriseNumber(QStringView rest)
{
    if (rest.size() != 10 || !isAsciiDigits(rest))
        return false;
    // For 0123456749 the body is 1234567, whose remainder modulo 97 is 48, and 97 - 48 = 49
    // matches the last two digits. A remainder of 0 asks for 97, never 00.
    const qint64 body = rest.left(8).toLongLong();
    const int check = rest.right(2).toInt();
    return 97 - body % 97 == check;
}

// Whether the text follows the shape character by character: "9" stands for any digit, anything else for itself.
bool hasShape(QStringView rest, const char* shape)
{
    qsizetype i = 0;
    for (; shape[i] != '\0'; ++i) {
        if (i >= rest.size())
            return false;
        const QChar c = rest.at(i);
        if (shape[i] == '9' ? (c < u'0' || c > u'9') : c != QLatin1Char(shape[i]))
            return false;
    }
    // Text longer than the shape fails here, shorter text in the loop. "123456789B01" has the
    // shape "999999999B99", while one more character at the end would be refused.
    return i == rest.size();
}

// Runs a std::to_chars call on a local buffer. The output does not depend on the locale, so the
// decimal separator is a point, which XML needs and quantityText searches for.
template <typename Format> QString fromChars(Format format)
{
    // The largest double has 309 digits before the point, so 400 characters also hold a sign, the
    // point and the 15 decimals that priceText may ask for.
    std::array<char, 400> buffer;
    const auto [end, error] = format(buffer.data(), buffer.data() + buffer.size());
    if (error != std::errc())
        return QStringLiteral("0");
    // std::to_chars writes no terminating zero, so the length comes from the end pointer.
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// The shortest text that reads back as the same number, in fixed notation.
QString shortest(double value)
{
    return fromChars(
        [value](char* first, char* last) { return std::to_chars(first, last, value, std::chars_format::fixed); });
}

QString fixed(double value, int decimals)
{
    return fromChars([value, decimals](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    });
}

// Whether the text holds anything but white space once the characters XML cannot carry are set aside: such a
// value counts as empty, since the network refuses elements made of white space.
bool filled(const QString& value)
{
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        // A complete surrogate pair is one character outside the basic plane and counts as
        // content. This test must come before the next one, which skips every surrogate as a lone
        // half.
        if (c.isHighSurrogate() && i + 1 < size && value.at(i + 1).isLowSurrogate())
            return true;
        if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF || c.isSpace())
            continue;
        if (c.unicode() < 0x20)
            continue;
        return true;
    }
    return false;
}

// A quantity keeps every decimal it has beyond two, so that quantity × price still gives the line's amount.
QString quantityText(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("0");
    const QString exact = shortest(quantity);
    // 1.125 has three decimals and stays "1.125"; 2.5 has one and goes through decimal as "2.50";
    // 3 has no point and becomes "3".
    const qsizetype point = exact.indexOf(u'.');
    if (point >= 0 && exact.size() - point - 1 > 2)
        return exact;
    return decimal(quantity);
}

// The unit price of a line with four decimals, or more when the quantity is so large that four would put
// quantity × price more than 0.02 away from the line's amount.
QString priceText(qint64 lineCents, double quantity)
{
    // Without a usable quantity there is nothing to divide by, so the price is zero and the line's
    // own amount stands alone.
    if (quantity == 0 || !std::isfinite(quantity))
        return QStringLiteral("0.0000");
    const double amount = static_cast<double>(lineCents) / 100;
    const double price = amount / quantity;
    // The small margin below 0.02 keeps binary rounding from letting through a difference that is
    // really just above the limit.
    constexpr double tolerance = 0.02 - 1e-9;
    // Takes the fewest decimals that stay within the tolerance. For 1000.00 over a quantity of
    // 3000, 0.3333 gives back 999.90, which is 0.10 off, while 0.33333 gives 999.99, so five
    // decimals are written. An ordinary line such as 100.00 over 3 stops at 33.3333.
    for (int decimals = 4; decimals < 15; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double written = std::round(price * scale) / scale;
        if (std::abs(written * quantity - amount) <= tolerance)
            return fixed(price, decimals);
    }
    // When no count from 4 to 14 fits, 15 decimals are written without a further test.
    return fixed(price, 15);
}

struct VatCategory {
    QString id;
    double percent = 0;
    QString exemptionReason; // empty for none
};

// Used for both the VAT subtotals and the lines, so that a line and the subtotal of its rate carry
// the same category. The rate counts only in standard mode, where 21 gives "S" and 0 gives "Z";
// the other modes write 0 percent whatever rate the line holds, and give a reason for the
// exemption.
VatCategory category(VatMode mode, double rate)
{
    switch (mode) {
    case VatMode::standard:
        return {rate > 0 ? QStringLiteral("S") : QStringLiteral("Z"), rate, QString()};
    case VatMode::franchise:
        return {QStringLiteral("E"), 0, QStringLiteral("Régime particulier de franchise des petites entreprises")};
    case VatMode::reverseCharge:
        return {QStringLiteral("AE"), 0, QStringLiteral("Autoliquidation")};
    case VatMode::exportSale:
        return {QStringLiteral("G"), 0, QStringLiteral("Exportation hors Union européenne")};
    }
    return {};
}

void taxScheme(XML& xml)
{
    xml.open(QStringLiteral("cac:TaxScheme"));
    xml.leaf(QStringLiteral("cbc:ID"), QStringLiteral("VAT"));
    xml.close(QStringLiteral("cac:TaxScheme"));
}

// A line feed on its own; a carriage return followed by a line feed is one character, which is no separator.
bool isLineFeedAt(const QString& text, qsizetype index)
{
    return text.at(index) == u'\n' && (index == 0 || text.at(index - 1) != u'\r');
}

struct DescriptionPieces {
    QString first;
    QString second;
};

// Split at the first line feed into at most two pieces, leaving out empty ones: leading line feeds are skipped,
// and everything after the split stays whole.
DescriptionPieces split(const QString& description)
{
    qsizetype start = 0;
    // "\nOil change\nFilter\nLabour" gives "Oil change" and "Filter\nLabour". Text made of line
    // feeds alone gives two empty pieces, and documentLine then falls back to its default name.
    for (qsizetype i = 0; i < description.size(); ++i) {
        if (!isLineFeedAt(description, i))
            continue;
        if (i == start) {
            start = i + 1;
            continue;
        }
        return {description.mid(start, i - start), description.mid(i + 1)};
    }
    return {description.mid(start), QString()};
}

// A company made only of white space gives way to the person's name, which is returned as it is,
// even when empty.
QString nameOf(const PartyInfo& info)
{
    return filled(info.company) ? info.company : info.name;
}

} // namespace

const QList<VatScheme>& vatSchemes()
{
    // Built once and never changed, which is what lets schemeFor hand out pointers into it. A new
    // row makes endpoint accept that prefix with no more than a length check, unless a check of
    // the number is added there as well.
    static const QList<VatScheme> table{
        {QStringLiteral("BE"), QStringLiteral("0208")},
        {QStringLiteral("NL"), QStringLiteral("9944")},
        {QStringLiteral("FR"), QStringLiteral("9957")},
        {QStringLiteral("DE"), QStringLiteral("9930")},
        {QStringLiteral("LU"), QStringLiteral("9938")},
        {QStringLiteral("AT"), QStringLiteral("9914")},
        {QStringLiteral("ES"), QStringLiteral("9920")},
        {QStringLiteral("IT"), QStringLiteral("0211")},
        {QStringLiteral("PT"), QStringLiteral("9946")},
        {QStringLiteral("IE"), QStringLiteral("9935")},
        {QStringLiteral("DK"), QStringLiteral("0184")},
        {QStringLiteral("SE"), QStringLiteral("0007")},
        {QStringLiteral("FI"), QStringLiteral("0216")},
        {QStringLiteral("PL"), QStringLiteral("9945")},
    };
    return table;
}

// Turns a VAT number into the scheme and identifier under which Peppol knows its holder, or none
// when the number is too short, has an unlisted prefix or fails its country's check. Belgium and
// Sweden drop the prefix from the identifier; the others keep the whole normalised number.
std::optional<Endpoint> endpoint(const QString& vat)
{
    const QString bare = normalizedVat(vat);
    if (Text::graphemeCount(bare) <= 4)
        return std::nullopt;
    const QString prefix = Text::leftGraphemes(bare, 2);
    const QString* scheme = schemeFor(prefix);
    if (!scheme)
        return std::nullopt;
    // A view into bare, so it must not outlive it; whatever is returned is copied into a string
    // first.
    const QStringView rest = QStringView(bare).sliced(prefix.size());

    if (prefix == u"BE") {
        // Older Belgian numbers have nine digits and get their leading zero here: "BE 123.456.749"
        // gives "0123456749". The check runs on the completed number.
        const QString number = rest.size() == 9 ? u'0' + rest.toString() : rest.toString();
        if (!isBelgianEnterpriseNumber(number))
            return std::nullopt;
        return Endpoint{*scheme, number};
    }
    if (prefix == u"SE") {
        // The VAT number is "SE", the ten-digit organisation number and "01"; the address is that number alone.
        if (!hasShape(rest, "999999999901") || !passesLuhn(rest.left(10)))
            return std::nullopt;
        return Endpoint{*scheme, rest.left(10).toString()};
    }
    // Each shape is tested before the Luhn sum, which needs plain digits. The countries not named
    // here pass on their prefix and length alone.
    if ((prefix == u"DK" && !hasShape(rest, "99999999")) || (prefix == u"NL" && !hasShape(rest, "999999999B99"))
        || (prefix == u"IT" && (!hasShape(rest, "99999999999") || !passesLuhn(rest))))
        return std::nullopt;
    return Endpoint{*scheme, bare};
}

// The VAT prefix wins over the country typed in the address: a number starting with LU gives "LU"
// even when the address says France. A party whose number endpoint accepted always gets its answer
// from the prefix. The typed names matter only for the others, and an empty or unknown country
// counts as Belgium.
QString countryCode(const PartyInfo& party)
{
    const QString prefix = Text::leftGraphemes(normalizedVat(party.vatNumber), 2);
    if (schemeFor(prefix))
        return prefix;
    const QString country = party.country.toLower();
    if (country == u"france")
        return QStringLiteral("FR");
    if (country == u"luxembourg")
        return QStringLiteral("LU");
    if (country == u"pays-bas" || country == u"nederland")
        return QStringLiteral("NL");
    if (country == u"allemagne" || country == u"deutschland")
        return QStringLiteral("DE");
    return QStringLiteral("BE");
}

// Writes the seller or the buyer, depending on the tag. The endpoint must be the one computed from
// the same info, because the legal identifier below is taken from it.
void party(XML& xml, const QString& tag, const PartyInfo& info, const Endpoint& endpoint)
{
    const QString name = nameOf(info);
    xml.open(tag);
    xml.open(QStringLiteral("cac:Party"));
    xml.leaf(QStringLiteral("cbc:EndpointID"), endpoint.id, {{QStringLiteral("schemeID"), endpoint.scheme}});

    xml.open(QStringLiteral("cac:PartyName"));
    xml.leaf(QStringLiteral("cbc:Name"), name);
    xml.close(QStringLiteral("cac:PartyName"));

    xml.open(QStringLiteral("cac:PostalAddress"));
    // Blank address fields are left out one by one, since an element without content would be
    // refused. The country is always written, as countryCode never returns an empty text.
    if (filled(info.street))
        xml.leaf(QStringLiteral("cbc:StreetName"), info.street);
    if (filled(info.city))
        xml.leaf(QStringLiteral("cbc:CityName"), info.city);
    if (filled(info.postalCode))
        xml.leaf(QStringLiteral("cbc:PostalZone"), info.postalCode);
    xml.open(QStringLiteral("cac:Country"));
    xml.leaf(QStringLiteral("cbc:IdentificationCode"), countryCode(info));
    xml.close(QStringLiteral("cac:Country"));
    xml.close(QStringLiteral("cac:PostalAddress"));

    xml.open(QStringLiteral("cac:PartyTaxScheme"));
    // The tax identifier keeps its country prefix, unlike a Belgian EndpointID: "BE0123456749"
    // here, "0123456749" there.
    xml.leaf(QStringLiteral("cbc:CompanyID"), normalizedVat(info.vatNumber));
    taxScheme(xml);
    xml.close(QStringLiteral("cac:PartyTaxScheme"));

    xml.open(QStringLiteral("cac:PartyLegalEntity"));
    xml.leaf(QStringLiteral("cbc:RegistrationName"), name);
    // Under the Belgian scheme the endpoint is the enterprise number, so it also serves as the
    // legal registration number. For the other schemes no such number is given.
    if (endpoint.scheme == u"0208")
        xml.leaf(QStringLiteral("cbc:CompanyID"), endpoint.id, {{QStringLiteral("schemeID"), QStringLiteral("0208")}});
    xml.close(QStringLiteral("cac:PartyLegalEntity"));

    const bool phone = filled(info.phone);
    const bool email = filled(info.email);
    // The Contact element is opened only when it will have a child; otherwise it would be empty.
    if (phone || email) {
        xml.open(QStringLiteral("cac:Contact"));
        if (phone)
            xml.leaf(QStringLiteral("cbc:Telephone"), info.phone);
        if (email)
            xml.leaf(QStringLiteral("cbc:ElectronicMail"), info.email);
        xml.close(QStringLiteral("cac:Contact"));
    }

    xml.close(QStringLiteral("cac:Party"));
    xml.close(tag);
}

// Whole numbers lose their decimals and others are rounded to two: 21 gives "21" and 5.5 gives
// "5.50". Infinity and NaN become "0", as neither has a decimal form in XML.
QString decimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double whole = std::round(value);
    if (whole == value)
        return shortest(whole + 0.0); // + 0.0 turns −0 into 0
    return fixed(value, 2);
}

// The calendar day depends on the machine's time zone: at UTC+2, an instant stored as 22:30 UTC is
// written as the next day.
QString day(const QDateTime& date)
{
    return date.toLocalTime().date().toString(Qt::ISODate);
}

QString namespacePrefix()
{
    // The OASIS name, joined from its parts: the registry, the body's names, the kind of document, the schema set.
    static const QString prefix = QStringLiteral("urn:oasis:names:"
                                                 "speci"
                                                 "fication:ubl:schema:xsd:");
    return prefix;
}

namespace {

// The note: the VAT regime's mention and the document's own notes, in that order.
QString noteOf(const BillingDocument& document)
{
    // The result is empty when there is neither a mention nor a note, and header then leaves the
    // element out.
    QStringList noteParts;
    const QString modeMention = BillingOptions::vatMention(document.vatMode());
    if (!modeMention.isEmpty())
        noteParts.append(modeMention);
    if (filled(document.notes()))
        noteParts.append(document.notes());
    return noteParts.join(QStringLiteral(" — "));
}

// The declaration, the root element with its namespaces, and the document's identity up to the buyer's reference.
void header(XML& xml, const BillingDocument& document, const QString& root, bool credit)
{
    const QString ublNamespace = namespacePrefix();
    xml.text.append(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    // The default namespace ends in the root's own name, so "Invoice" gives a namespace ending in
    // "Invoice-2" and "CreditNote" one ending in "CreditNote-2". Root and credit must therefore
    // describe the same kind.
    xml.open(root,
        {
            {QStringLiteral("xmlns"), ublNamespace + root + QStringLiteral("-2")},
            {QStringLiteral("xmlns:cac"), ublNamespace + QStringLiteral("CommonAggregateComponents-2")},
            {QStringLiteral("xmlns:cbc"), ublNamespace + QStringLiteral("CommonBasicComponents-2")},
        });
    xml.leaf(QStringLiteral("cbc:CustomizationID"),
        QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0"));
    xml.leaf(QStringLiteral("cbc:ProfileID"), QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"));
    // Number and issue date are dereferenced without a test; make has already refused a document
    // lacking either.
    xml.leaf(QStringLiteral("cbc:ID"), *document.number());
    xml.leaf(QStringLiteral("cbc:IssueDate"), day(*document.issueDate()));
    // UBL's CreditNote root has no DueDate element, so a credit note leaves it out even when the
    // document holds a date.
    if (!credit && document.dueDate())
        xml.leaf(QStringLiteral("cbc:DueDate"), day(*document.dueDate()));
    if (credit)
        xml.leaf(QStringLiteral("cbc:CreditNoteTypeCode"), QStringLiteral("381"));
    else
        xml.leaf(QStringLiteral("cbc:InvoiceTypeCode"), QStringLiteral("380"));
    const QString note = noteOf(document);
    if (!note.isEmpty())
        xml.leaf(QStringLiteral("cbc:Note"), note);
    xml.leaf(QStringLiteral("cbc:DocumentCurrencyCode"), QStringLiteral("EUR"));
    // Peppol wants a buyer reference or an order reference, so the document number stands in when
    // there is no vehicle label. The label goes through XML::allowed before the cut, so the limit
    // of 100 counts the characters left by it, and cutting by graphemes does not split a combined
    // character.
    xml.leaf(QStringLiteral("cbc:BuyerReference"),
        filled(document.vehicleLabel()) ? Text::leftGraphemes(XML::allowed(document.vehicleLabel()), 100)
                                        : *document.number());
}

// The invoice a credit note corrects, when it names one.
void billingReference(XML& xml, const BillingDocument& document)
{
    // A blank number leaves out the whole reference, its date included, because a date alone would
    // identify no invoice.
    if (!document.relatedNumber() || !filled(*document.relatedNumber()))
        return;
    xml.open(QStringLiteral("cac:BillingReference"));
    xml.open(QStringLiteral("cac:InvoiceDocumentReference"));
    xml.leaf(QStringLiteral("cbc:ID"), *document.relatedNumber());
    if (document.relatedDate())
        xml.leaf(QStringLiteral("cbc:IssueDate"), day(*document.relatedDate()));
    xml.close(QStringLiteral("cac:InvoiceDocumentReference"));
    xml.close(QStringLiteral("cac:BillingReference"));
}

// A transfer to the seller's account, with the structured reference when there is one.
void paymentMeans(XML& xml, const BillingDocument& document, const PartyInfo& seller)
{
    xml.open(QStringLiteral("cac:PaymentMeans"));
    xml.leaf(QStringLiteral("cbc:PaymentMeansCode"), QStringLiteral("30"));
    if (document.structuredReference() && filled(*document.structuredReference()))
        xml.leaf(QStringLiteral("cbc:PaymentID"), *document.structuredReference());
    xml.open(QStringLiteral("cac:PayeeFinancialAccount"));
    // The account is copied before its spaces are removed, so the seller's data stays as stored.
    // make calls this function only when the IBAN is filled.
    xml.leaf(QStringLiteral("cbc:ID"), QString(seller.iban).remove(u' '));
    if (filled(seller.bic)) {
        xml.open(QStringLiteral("cac:FinancialInstitutionBranch"));
        xml.leaf(QStringLiteral("cbc:ID"), seller.bic);
        xml.close(QStringLiteral("cac:FinancialInstitutionBranch"));
    }
    xml.close(QStringLiteral("cac:PayeeFinancialAccount"));
    xml.close(QStringLiteral("cac:PaymentMeans"));
}

// make calls this only for an invoice with a due date, though the sentence gives the agreed number
// of days and not the date.
void paymentTerms(XML& xml, const BillingDocument& document)
{
    xml.open(QStringLiteral("cac:PaymentTerms"));
    xml.leaf(QStringLiteral("cbc:Note"),
        QStringLiteral("Paiement à ") + QString::number(document.paymentTermsDays()) + QStringLiteral(" jours"));
    xml.close(QStringLiteral("cac:PaymentTerms"));
}

// The VAT total and one subtotal per rate.
void taxTotal(XML& xml, const DocumentTotals& totals, VatMode mode)
{
    xml.open(QStringLiteral("cac:TaxTotal"));
    // The same vatCents figure goes into the gross amount of monetaryTotal, so that the two
    // sections agree.
    xml.money(QStringLiteral("cbc:TaxAmount"), totals.vatCents());
    for (const VatBreakdown& group : totals.breakdown) {
        const VatCategory groupCategory = category(mode, group.rate);
        xml.open(QStringLiteral("cac:TaxSubtotal"));
        xml.money(QStringLiteral("cbc:TaxableAmount"), group.baseCents);
        xml.money(QStringLiteral("cbc:TaxAmount"), group.vatCents);
        xml.open(QStringLiteral("cac:TaxCategory"));
        xml.leaf(QStringLiteral("cbc:ID"), groupCategory.id);
        xml.leaf(QStringLiteral("cbc:Percent"), decimal(groupCategory.percent));
        // Only the modes without VAT give a reason; "S" and "Z" have none, and the element is left
        // out.
        if (!groupCategory.exemptionReason.isEmpty())
            xml.leaf(QStringLiteral("cbc:TaxExemptionReason"), groupCategory.exemptionReason);
        taxScheme(xml);
        xml.close(QStringLiteral("cac:TaxCategory"));
        xml.close(QStringLiteral("cac:TaxSubtotal"));
    }
    xml.close(QStringLiteral("cac:TaxTotal"));
}

// The amounts before and with VAT, what was paid in advance and what is left to pay.
void monetaryTotal(XML& xml, const BillingDocument& document, const DocumentTotals& totals, bool credit)
{
    const qint64 net = totals.netCents;
    const qint64 gross = net + totals.vatCents();
    // Never below 0: an invoice whose total is negative has nothing paid in advance.
    const qint64 prepaid = credit ? 0 : std::max<qint64>(0, std::min(document.paidCents(), gross));
    xml.open(QStringLiteral("cac:LegalMonetaryTotal"));
    // No allowance or charge is written for the document as a whole, so the sum of the lines and
    // the amount before VAT are the same figure.
    xml.money(QStringLiteral("cbc:LineExtensionAmount"), net);
    xml.money(QStringLiteral("cbc:TaxExclusiveAmount"), net);
    xml.money(QStringLiteral("cbc:TaxInclusiveAmount"), gross);
    if (prepaid > 0)
        xml.money(QStringLiteral("cbc:PrepaidAmount"), prepaid);
    xml.money(QStringLiteral("cbc:PayableAmount"), gross - prepaid);
    xml.close(QStringLiteral("cac:LegalMonetaryTotal"));
}

// One document line, numbered from 1: quantity, amount, item with its VAT category, unit price.
void documentLine(XML& xml, const DocumentLine& line, int position, VatMode mode, bool credit)
{
    const QString lineTag = credit ? QStringLiteral("cac:CreditNoteLine") : QStringLiteral("cac:InvoiceLine");
    const QString quantityTag
        = credit ? QStringLiteral("cbc:CreditedQuantity") : QStringLiteral("cbc:InvoicedQuantity");
    const qint64 lineCents = line.netCents();
    // A negative amount is carried by the quantity: the network refuses a negative price.
    double quantity = line.quantity;
    // The quantity takes the sign of the amount. Two units at -15.00 give -3000 cents, written as
    // quantity -2 at price 15.0000. A line of zero keeps its quantity as entered, since its price
    // is zero anyway.
    if (lineCents != 0)
        quantity = lineCents < 0 ? -std::abs(quantity) : std::abs(quantity);
    // The description is filtered before it is split, so the pieces are cut from the text that can
    // really be written.
    const DescriptionPieces pieces = split(XML::allowed(line.description));
    const VatCategory lineCategory = category(mode, line.vatRate);

    xml.open(lineTag);
    xml.leaf(QStringLiteral("cbc:ID"), QString::number(position));
    xml.leaf(quantityTag, quantityText(quantity), {{QStringLiteral("unitCode"), QStringLiteral("C62")}});
    xml.money(QStringLiteral("cbc:LineExtensionAmount"), lineCents);
    xml.open(QStringLiteral("cac:Item"));
    // The schema puts Description before Name, although the name comes from the first piece and
    // the description from the rest.
    if (filled(pieces.second))
        xml.leaf(QStringLiteral("cbc:Description"), pieces.second);
    // Only the first 200 graphemes of the first piece are kept. An item must have a name, so a
    // blank one gets a general word.
    xml.leaf(QStringLiteral("cbc:Name"),
        filled(pieces.first) ? Text::leftGraphemes(pieces.first, 200) : QStringLiteral("Prestation"));
    xml.open(QStringLiteral("cac:ClassifiedTaxCategory"));
    xml.leaf(QStringLiteral("cbc:ID"), lineCategory.id);
    xml.leaf(QStringLiteral("cbc:Percent"), decimal(lineCategory.percent));
    taxScheme(xml);
    xml.close(QStringLiteral("cac:ClassifiedTaxCategory"));
    xml.close(QStringLiteral("cac:Item"));
    xml.open(QStringLiteral("cac:Price"));
    // Both values go in without their sign, so the price cannot be negative; the quantity above
    // already carries it.
    xml.leaf(QStringLiteral("cbc:PriceAmount"), priceText(std::abs(lineCents), std::abs(quantity)),
        {{QStringLiteral("currencyID"), QStringLiteral("EUR")}});
    xml.close(QStringLiteral("cac:Price"));
    xml.close(lineTag);
}

} // namespace

// Returns the whole XML text or the first reason that prevents it. No XML is written before every
// check has passed, so a refusal leaves no partial text.
Result<QString, PeppolError> make(const BillingDocument& document)
{
    const DocumentKind kind = document.kind();
    if (kind == DocumentKind::quote)
        return PeppolError::of(PeppolError::Code::quote);
    // The number, issue date and seller are dereferenced below and in header, which relies on this
    // test.
    if (!document.number() || !document.issueDate() || !document.seller())
        return PeppolError::of(PeppolError::Code::notIssued);
    const PartyInfo& seller = *document.seller();
    const std::optional<Endpoint> sellerEndpoint = endpoint(seller.vatNumber);
    if (!sellerEndpoint)
        return PeppolError::of(PeppolError::Code::sellerVat);
    const PartyInfo buyer = document.buyerInfo();
    const std::optional<Endpoint> buyerEndpoint = endpoint(buyer.vatNumber);
    // The error carries the number as stored, not normalised, so the user recognises what was
    // typed; an empty one selects the other message.
    if (!buyerEndpoint)
        return PeppolError::buyerIdentifier(buyer.vatNumber);
    if (document.lines().isEmpty())
        return PeppolError::of(PeppolError::Code::noLines);

    const bool credit = kind == DocumentKind::credit;
    const QString root = credit ? QStringLiteral("CreditNote") : QStringLiteral("Invoice");
    const VatMode mode = document.vatMode();
    const DocumentTotals totals(document.lines(), mode);

    XML xml;
    xml.text.reserve(8192);
    header(xml, document, root, credit);
    // The calls follow the schema's sequence: reference, supplier, customer, payment, tax, totals,
    // lines. Moving one makes the document invalid even with the same content.
    if (credit)
        billingReference(xml, document);
    party(xml, QStringLiteral("cac:AccountingSupplierParty"), seller, *sellerEndpoint);
    party(xml, QStringLiteral("cac:AccountingCustomerParty"), buyer, *buyerEndpoint);
    if (!credit && filled(seller.iban))
        paymentMeans(xml, document, seller);
    if (!credit && document.dueDate())
        paymentTerms(xml, document);
    taxTotal(xml, totals, mode);
    monetaryTotal(xml, document, totals, credit);
    int position = 0;
    for (const DocumentLine& line : document.lines())
        documentLine(xml, line, ++position, mode, credit);
    xml.close(root);
    // text is a member of a local object, which a return statement would copy without the explicit
    // move.
    return std::move(xml.text);
}

QString ExportError::message() const
{
    if (const PeppolError* error = peppol())
        return error->message();
    // The file error is dereferenced without a test, so an ExportError must hold one whenever
    // peppol() gives null.
    return file()->message();
}

// The shared pointer keeps the document alive while the save panel is open. The panels and the
// workspace are plain references, so the caller must keep both alive until the task ends.
QCoro::Task<Result<void, ExportError>> exportFile(
    std::shared_ptr<const BillingDocument> document, Panels& panels, Workspace& workspace)
{
    // The XML is made before the panel opens, so a document that cannot be exported reports its
    // reason without asking for a file name.
    const Result<QString, PeppolError> made = make(*document);
    if (!made)
        co_return ExportError(made.error());

    Panels::SaveRequest request;
    request.suggestedName = SafeName::clean(document->number().value_or(QStringLiteral("document")))
        + QStringLiteral(" — Peppol UBL.xml");
    request.confirmLabel = QStringLiteral("Exporter");
    request.fileTypes = {Panels::FileType::xml};
    const std::optional<QString> target = co_await panels.save(request);
    // Closing the panel without a choice is no error: the task succeeds and nothing is written.
    if (!target || target->isEmpty())
        co_return Result<void, ExportError>();

    const QByteArray bytes = made->toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only at commit. After a failed
    // open, a short write or a failed commit, a file that was already there keeps its content.
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        co_return ExportError(FileError{FileError::Code::cannotWrite, *target});
    // Comes after the commit, since the file has its final name and content only then.
    workspace.reveal(*target);
    co_return Result<void, ExportError>();
}

} // namespace PeppolUBL
