/*
 * Exercises PeppolUBL from its smallest helpers up to whole documents: VAT number clean-up,
 * endpoint lookup, country code, number and date text, the party block, and finally the result of
 * make. Most tests are table driven: a slot ending in _data fills named columns, and Qt Test then
 * runs the slot of the same base name once for each row. Documents and parties come from
 * PeppolFixture as valid starting points, and a test spoils just the fields it is about. Expected
 * XML is compared as text, so indentation, line feeds and element order are part of what is
 * checked.
 */
#include "PeppolFixture.h"

#include "billing/PeppolUBL.h"
#include "billing/XML.h"

#include <QTest>
#include <QTimeZone>

namespace {

// What make gives: the text, or the error's message.
QString outcome(const BillingDocument& document)
{
    // The result holds either the XML or an error, so it is tested before being dereferenced.
    // Folding both into one string lets a test compare with an expected message and, if make
    // succeeds by surprise, show the XML in the failure output.
    const auto made = PeppolUBL::make(document);
    return made ? *made : made.error().message();
}

// Writes one party into a fresh XML buffer, so the text starts at indentation zero and holds
// nothing but that block. The endpoint is supplied by the caller because party does not get it
// from make here.
QString partyBlock(const PartyInfo& info, const PeppolUBL::Endpoint& endpoint)
{
    XML xml;
    PeppolUBL::party(xml, QStringLiteral("cac:AccountingCustomerParty"), info, endpoint);
    return xml.text;
}

} // namespace

// Qt Test finds the tests through the meta-object, which is why they are private slots under
// Q_OBJECT. A column name given to addColumn must match the variable name in QFETCH, and its type
// must match too, or the row fails at run time.
class TestPeppolUBL : public QObject {
    Q_OBJECT

private slots:
    // Normalising keeps letters and digits in the Unicode sense, drops the rest and upper-cases
    // what remains. It does not judge the number: BE0123456789 passes through here although its
    // check digits would have to be 49.
    void normalizedVat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bare");

        QTest::newRow("dots and spaces") << "be 0123.456.789"
                                         << "BE0123456789";
        QTest::newRow("already bare") << "BE0123456789"
                                      << "BE0123456789";
        QTest::newRow("dashes, slashes, tabs") << "nl-8012/34\t56B01"
                                               << "NL801234"
                                                  "56B01";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("punctuation only") << " .-/ "
                                          << "";
        QTest::newRow("accented letters stay") << "fr é12"
                                               << "FRÉ12";
        // Upper-casing can lengthen the text: ß becomes SS, so the result cannot be built by
        // converting one character into exactly one other.
        QTest::newRow("full upper-casing") << "de straße 1"
                                           << "DESTRASSE1";
        // Digits of other scripts survive normalising, so code that later needs 0 to 9 has to test
        // for those itself.
        QTest::newRow("other digits are numbers") << "be ٣٤"
                                                  << "BE٣٤";
        // This letter takes two UTF-16 units. Classifying each unit alone would see two
        // surrogates, which are not letters, and lose it.
        QTest::newRow("letter outside the basic plane") << "x\U0001D400y"
                                                        << "X\U0001D400Y";
        // The reverse case of the row above: both halves of the pair must go, since one left
        // behind would be invalid text.
        QTest::newRow("emoji dropped whole") << "be\U0001F600 1"
                                             << "BE1";
    }

    void normalizedVat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, bare);
        QCOMPARE(PeppolUBL::normalizedVat(typed), bare);
    }

    // Two empty strings in a row mean that no endpoint may be found. The rows cover the
    // per-country rules on length, shape and check digits, and whether the identifier keeps its
    // country prefix.
    void endpoint_data()
    {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("scheme"); // empty: no endpoint
        QTest::addColumn<QString>("id");

        // The last two digits are 97 minus the remainder of the first eight divided by 97: 1234567
        // leaves 48, and 97 - 48 = 49. The BE prefix is dropped from the identifier.
        QTest::newRow("Belgian with spaces and dots") << "BE 0123.456.749"
                                                      << "0208"
                                                      << "0123456749";
        QTest::newRow("Belgian in lower case") << "be0123456749"
                                               << "0208"
                                               << "0123456749";
        // Older Belgian numbers have nine digits. A zero is put in front, turning 123456749 into
        // 0123456749, before the check digits are tested.
        QTest::newRow("Belgian with nine digits") << "BE123456749"
                                                  << "0208"
                                                  << "0123456749";
        QTest::newRow("Belgian with eleven digits") << "BE 01234567490"
                                                    << ""
                                                    << "";
        QTest::newRow("Belgian with eight digits") << "BE12345674"
                                                   << ""
                                                   << "";
        QTest::newRow("Belgian with wrong check digits") << "BE 0123.456.748"
                                                         << ""
                                                         << "";
        // Edge of the modulo rule: 999973 is 97 × 10309, so the remainder is 0 and the check is 97
        // - 0 = 97. An implementation that expected 00 here would refuse a valid number.
        QTest::newRow("Belgian whose check is 97") << "BE0099997397"
                                                   << "0208"
                                                   << "0099997397";
        QTest::newRow("Belgian with a letter") << "BE0123456A49"
                                               << ""
                                               << "";
        // Unlike the Belgian case, the identifier is the whole normalised number, country prefix
        // included.
        QTest::newRow("Dutch") << "nl 1234.56.789.b01"
                               << "9944"
                               << "NL123456789B01";
        // The length is the same as in the accepted Dutch number; what fails is the 0 standing
        // where the B belongs.
        QTest::newRow("Dutch without its B") << "NL123456789001"
                                             << ""
                                             << "";
        QTest::newRow("French") << "FR 12 345678901"
                                << "9957"
                                << "FR12345678901";
        QTest::newRow("German") << "DE123456789"
                                << "9930"
                                << "DE123456789";
        QTest::newRow("Austrian") << "ATU12345678"
                                  << "9914"
                                  << "ATU12345678";
        // FR123 is accepted although it is far shorter than the French number above, so no French
        // format is enforced beyond this minimum length.
        QTest::newRow("five characters are enough") << "FR123"
                                                    << "9957"
                                                    << "FR123";
        // Both the SE prefix and the closing 01 are removed, leaving the ten-digit organisation
        // number. Its Luhn sum, from the right, is 3+9+7+0+6+6+0+3+5+1 = 40, a multiple of ten.
        QTest::newRow("Swedish") << "SE 5560360793 01"
                                 << "0007"
                                 << "5560360793";
        // Changing the last digit from 3 to 4 raises the Luhn sum from 40 to 41, so the number is
        // refused even though its shape is right.
        QTest::newRow("Swedish failing the Luhn check") << "SE556036079401"
                                                        << ""
                                                        << "";
        QTest::newRow("Swedish without 01") << "SE5560360793"
                                            << ""
                                            << "";
        QTest::newRow("Danish") << "DK 12 34 56 78"
                                << "0184"
                                << "DK12345678";
        QTest::newRow("Danish with seven digits") << "DK1234567"
                                                  << ""
                                                  << "";
        QTest::newRow("Danish with a letter") << "DK1234567A"
                                              << ""
                                              << "";
        QTest::newRow("Italian") << "IT12345678903"
                                 << "0211"
                                 << "IT12345678903";
        // The eleven digits follow the Luhn rule as well: ending in 3 they add up to 50, ending in
        // 1 to 48.
        QTest::newRow("Italian with a wrong check digit") << "IT12345678901"
                                                          << ""
                                                          << "";
        // Normalised, this starts with CH, which has no row in the scheme table. The same goes for
        // the GB number below.
        QTest::newRow("Swiss") << "CHE-123.456.789 MWST"
                               << ""
                               << "";
        QTest::newRow("British") << "GB123456789"
                                 << ""
                                 << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // Six characters are typed, but BE12 is what remains once the space and dot are gone.
        QTest::newRow("four characters") << "BE 1.2"
                                         << ""
                                         << "";
    }

    void endpoint()
    {
        QFETCH(QString, vat);
        QFETCH(QString, scheme);
        QFETCH(QString, id);
        const auto found = PeppolUBL::endpoint(vat);
        if (scheme.isEmpty()) {
            // The message reads the endpoint only when there is one, because dereferencing an
            // empty result is undefined. On failure it shows which scheme and identifier were
            // found unexpectedly.
            QVERIFY2(!found, qPrintable(found ? found->scheme + u' ' + found->id : QString()));
        } else {
            // QVERIFY returns from the slot when it fails, so the two comparisons after it can
            // dereference found.
            QVERIFY(found);
            QCOMPARE(found->scheme, scheme);
            QCOMPARE(found->id, id);
        }
    }

    // Pins the complete table, order included. Adding, removing or moving a country changes the
    // joined string, so this expectation has to be updated with it.
    void vatSchemes()
    {
        QStringList rows;
        for (const auto& row : PeppolUBL::vatSchemes())
            rows.append(row.prefix + u'=' + row.scheme);
        QCOMPARE(rows.join(u' '),
            QStringLiteral("BE=0208 NL=9944 FR=9957 DE=9930 LU=9938 AT=9914 ES=9920 IT=0211 PT=9946 IE=9935 "
                           "DK=0184 SE=0007 FI=0216 PL=9945"));
    }

    // The code is looked up in three steps: the VAT prefix if the scheme table knows it, then the
    // country name, then BE as the default.
    void countryCode_data()
    {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("code");

        QTest::newRow("prefix before the country") << "FR12345678901"
                                                   << "Belgique"
                                                   << "FR";
        // The prefix alone decides, after upper-casing. nl123 is no valid Dutch number, yet it
        // still wins over the country France.
        QTest::newRow("prefix in lower case") << "nl123"
                                              << "France"
                                              << "NL";
        QTest::newRow("unknown prefix, German name") << "CHE-123.456.789"
                                                     << "Deutschland"
                                                     << "DE";
        QTest::newRow("name compared in lower case") << ""
                                                     << "FRANCE"
                                                     << "FR";
        // The leading space makes the name unknown, so the result falls through to BE rather than
        // FR.
        QTest::newRow("name not trimmed") << ""
                                          << " France"
                                          << "BE";
        QTest::newRow("Luxembourg") << ""
                                    << "Luxembourg"
                                    << "LU";
        QTest::newRow("Pays-Bas") << ""
                                  << "Pays-Bas"
                                  << "NL";
        QTest::newRow("Nederland") << ""
                                   << "nederland"
                                   << "NL";
        QTest::newRow("Allemagne") << ""
                                   << "Allemagne"
                                   << "DE";
        // GB is not a known prefix and the English name Germany is not a known name, so both
        // lookups miss and the default applies.
        QTest::newRow("English name") << "GB123"
                                      << "Germany"
                                      << "BE";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "BE";
        QTest::newRow("Swedish prefix") << "SE556036079301"
                                        << ""
                                        << "SE";
    }

    void countryCode()
    {
        QFETCH(QString, vat);
        QFETCH(QString, country);
        QFETCH(QString, code);
        PartyInfo party;
        party.vatNumber = vat;
        party.country = country;
        QCOMPARE(PeppolUBL::countryCode(party), code);
    }

    // Whole values are written without decimals, others with exactly two.
    void decimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("written");

        QTest::newRow("21") << 21.0 << "21";
        QTest::newRow("6") << 6.0 << "6";
        QTest::newRow("1") << 1.0 << "1";
        QTest::newRow("0") << 0.0 << "0";
        // Formatting -0.0 directly would give a minus sign, so zero needs its sign removed.
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("negative whole") << -3.0 << "-3";
        // 1e20 is beyond the range of a 64-bit integer, about 9.2e18, so a whole value cannot be
        // written by casting it to one.
        QTest::newRow("large whole") << 1e20 << "100000000000000000000";
        QTest::newRow("5.5") << 5.5 << "5.50";
        QTest::newRow("1.5") << 1.5 << "1.50";
        QTest::newRow("0.333") << 0.333 << "0.33";
        // 0.125 and 0.375 are exact in binary, so they are true ties between two hundredths. Going
        // to the even digit gives 0.12 for the first and 0.38 for the second; rounding half up
        // would give 0.13 for the first.
        QTest::newRow("binary tie rounds to even") << 0.125 << "0.12";
        QTest::newRow("binary tie rounds to even, up") << 0.375 << "0.38";
        QTest::newRow("negative fraction") << -2.5 << "-2.50";
    }

    void decimal()
    {
        QFETCH(double, value);
        QFETCH(QString, written);
        QCOMPARE(PeppolUBL::decimal(value), written);
    }

    // The day written is the local calendar day. A QDateTime built without a zone is in local
    // time, so the rows close to midnight would slip to the day before if the date were first
    // converted to UTC in a zone ahead of it.
    void day_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("written");

        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("just after local midnight in winter")
            << QDateTime(QDate(2026, 3, 14), QTime(0, 5)) << "2026-03-14";
        QTest::newRow("just after local midnight in summer")
            << QDateTime(QDate(2026, 7, 1), QTime(0, 30)) << "2026-07-01";
        // 23:30 UTC falls on the 14th only if the local zone is at least half an hour ahead of
        // UTC, so this row depends on the time zone the test process runs in.
        QTest::newRow("given in UTC, already the next local day")
            << QDateTime(QDate(2026, 3, 13), QTime(23, 30), utc) << "2026-03-14";
        QTest::newRow("last minute of the day") << QDateTime(QDate(2026, 12, 31), QTime(23, 59)) << "2026-12-31";
        // In Central European time the clocks jump from 02:00 to 03:00 on this date, which makes
        // 03:00 the first moment after the gap.
        QTest::newRow("day of the spring change") << QDateTime(QDate(2026, 3, 29), QTime(3, 0)) << "2026-03-29";
    }

    void day()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, written);
        QCOMPARE(PeppolUBL::day(date), written);
    }

    // The full text fixes the element order, which matters because the UBL schema defines a party
    // as a sequence. It also shows the two company identifiers: the tax scheme has the VAT number
    // with its prefix, the legal entity the bare ten digits under scheme 0208.
    void partyBlockInFull()
    {
        PartyInfo info = PeppolFixture::seller();
        QCOMPARE(partyBlock(info, {QStringLiteral("0208"), QStringLiteral("0123456749")}),
            QStringLiteral("<cac:AccountingCustomerParty>\n"
                           "  <cac:Party>\n"
                           "    <cbc:EndpointID schemeID=\"0208\">0123456749</cbc:EndpointID>\n"
                           "    <cac:PartyName>\n"
                           "      <cbc:Name>Garage Durand &amp; Fils</cbc:Name>\n"
                           "    </cac:PartyName>\n"
                           "    <cac:PostalAddress>\n"
                           "      <cbc:StreetName>Rue de la Gare 12</cbc:StreetName>\n"
                           "      <cbc:CityName>Liège</cbc:CityName>\n"
                           "      <cbc:PostalZone>4000</cbc:PostalZone>\n"
                           "      <cac:Country>\n"
                           "        <cbc:IdentificationCode>BE</cbc:IdentificationCode>\n"
                           "      </cac:Country>\n"
                           "    </cac:PostalAddress>\n"
                           "    <cac:PartyTaxScheme>\n"
                           "      <cbc:CompanyID>BE0123456749</cbc:CompanyID>\n"
                           "      <cac:TaxScheme>\n"
                           "        <cbc:ID>VAT</cbc:ID>\n"
                           "      </cac:TaxScheme>\n"
                           "    </cac:PartyTaxScheme>\n"
                           "    <cac:PartyLegalEntity>\n"
                           "      <cbc:RegistrationName>Garage Durand &amp; Fils</cbc:RegistrationName>\n"
                           "      <cbc:CompanyID schemeID=\"0208\">0123456749</cbc:CompanyID>\n"
                           "    </cac:PartyLegalEntity>\n"
                           "    <cac:Contact>\n"
                           "      <cbc:Telephone>+32 4 123 45 67</cbc:Telephone>\n"
                           "      <cbc:ElectronicMail>atelier@durand.be</cbc:ElectronicMail>\n"
                           "    </cac:Contact>\n"
                           "  </cac:Party>\n"
                           "</cac:AccountingCustomerParty>\n"));
    }

    // Each row changes a few fields of a complete party and lists fragments that must, or must
    // not, occur in the block. Several variants build on an earlier one, so changing person or
    // mailOnly also changes the rows derived from them.
    void partyVariants_data()
    {
        QTest::addColumn<PartyInfo>("info");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const PartyInfo full = PeppolFixture::seller();
        PartyInfo person = full;
        person.company.clear();
        person.name = QStringLiteral("Jean D'Hondt");
        QTest::newRow("no company: the name twice") << person << "0208"
                                                    << QStringList{"<cbc:Name>Jean D'Hondt</cbc:Name>",
                                                           "<cbc:RegistrationName>Jean D'Hondt</cbc:RegistrationName>"}
                                                    << QStringList{};
        PartyInfo blankCompany = person;
        // A company made of white space counts as missing. The tab is looked for in the output
        // because the indentation uses spaces, so a tab could come only from this field.
        blankCompany.company = QStringLiteral("  \t ");
        QTest::newRow("blank company: the name")
            << blankCompany << "0208" << QStringList{"<cbc:Name>Jean D'Hondt</cbc:Name>"} << QStringList{"\t"};
        PartyInfo mailOnly = full;
        mailOnly.phone.clear();
        // The fragment spans two lines to prove that the e-mail directly follows the opening tag,
        // with no empty telephone element between them.
        QTest::newRow("e-mail only") << mailOnly << "0208" << QStringList{"<cac:Contact>\n      <cbc:ElectronicMail>"}
                                     << QStringList{"<cbc:Telephone>"};
        PartyInfo noContact = mailOnly;
        // The phone is already cleared in mailOnly, so blanking the e-mail leaves nothing to write
        // and the whole Contact element has to disappear.
        noContact.email = QStringLiteral(" ");
        QTest::newRow("no phone, blank e-mail")
            << noContact << "0208" << QStringList{} << QStringList{"<cac:Contact>", "<cbc:ElectronicMail>"};
        PartyInfo noAddress = full;
        noAddress.street = QStringLiteral("   ");
        noAddress.city.clear();
        noAddress.postalCode = QStringLiteral("\n");
        // The address element stays even with no street, city or postal code, because the country
        // code always has a value.
        QTest::newRow("blank address: only the country")
            << noAddress << "0208" << QStringList{"<cac:PostalAddress>\n      <cac:Country>"}
            << QStringList{"<cbc:StreetName>", "<cbc:CityName>", "<cbc:PostalZone>"};
        // The country field is left as in the full party, so the NL code comes from the VAT
        // prefix. The 0208 identifier of the legal entity must go, since that scheme holds Belgian
        // numbers.
        PartyInfo dutch = full;
        dutch.vatNumber = QStringLiteral("nl 1234.56.789.b01");
        QTest::newRow("other scheme: no legal identifier")
            << dutch << "9944"
            << QStringList{"<cbc:CompanyID>NL123456789B01</cbc:CompanyID>", "<cbc:IdentificationCode>NL<"}
            << QStringList{"schemeID=\"0208\""};
        PartyInfo controls = full;
        // XML 1.0 allows neither U+0001 nor U+FFFF, not even as character references, so escaping
        // is no help and they have to be dropped.
        controls.company = QStringLiteral("Garage\u0001 Durand\uFFFF");
        QTest::newRow("characters XML cannot carry")
            << controls << "0208" << QStringList{"<cbc:Name>Garage Durand</cbc:Name>"} << QStringList{};
    }

    // Here the endpoint is derived from the party's own VAT number, so the rows test endpoint and
    // party together.
    void partyVariants()
    {
        QFETCH(PartyInfo, info);
        QFETCH(QString, scheme);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const auto endpoint = PeppolUBL::endpoint(info.vatNumber);
        // Stops the row before the endpoint is dereferenced below.
        QVERIFY(endpoint);
        QCOMPARE(endpoint->scheme, scheme);
        const QString text = partyBlock(info, *endpoint);
        for (const QString& piece : present)
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing in\n") + text));
        for (const QString& piece : absent)
            QVERIFY2(!text.contains(piece), qPrintable(piece + QStringLiteral(" present in\n") + text));
    }

    // Many of these documents break more than one rule, and the message shows which one make tests
    // first: quote, then number, issue date and seller, then the seller's VAT number, the buyer's,
    // and finally the lines.
    void errorsInOrder_data()
    {
        // The column holds shared pointers, so the rows keep the documents alive after this slot
        // has returned and its local variables are gone.
        QTest::addColumn<std::shared_ptr<BillingDocument>>("document");
        QTest::addColumn<QString>("message");

        const QString noVat
            = QStringLiteral("Le client n’a pas de numéro de TVA : Peppol concerne les clients professionnels.");
        const QString sellerVat = QStringLiteral(
            "Votre numéro de TVA doit être renseigné (BE0123456789) dans les réglages de facturation.");
        const QString notIssued = QStringLiteral("Validez d’abord le document.");

        // A quote is refused for its kind before anything else is looked at; the missing seller
        // would otherwise give the message about validating the document.
        auto quote = PeppolFixture::invoice(DocumentKind::quote);
        quote->setSeller(std::nullopt);
        QTest::newRow("numbered quote without seller") << quote << "Un devis ne s’envoie pas par Peppol.";
        auto draftQuote = PeppolFixture::invoice(DocumentKind::quote);
        draftQuote->setNumber(std::nullopt);
        QTest::newRow("draft quote") << draftQuote << "Un devis ne s’envoie pas par Peppol.";
        // With neither number nor lines, the draft must be reported as not issued, not as empty.
        auto draft = PeppolFixture::invoice();
        draft->setNumber(std::nullopt);
        draft->setLines({});
        QTest::newRow("draft invoice") << draft << notIssued;
        auto undated = PeppolFixture::invoice(DocumentKind::credit);
        undated->setIssueDate(std::nullopt);
        QTest::newRow("credit note without issue date") << undated << notIssued;
        auto noSeller = PeppolFixture::invoice();
        noSeller->setSeller(std::nullopt);
        QTest::newRow("no seller snapshot") << noSeller << notIssued;

        // Both VAT numbers are cleared, so the seller's message proves the order. The seller and
        // buyer variables are then reused with new numbers, and noBuyerVat relies on buyer still
        // having none, so moving these blocks changes what they test.
        auto neither = PeppolFixture::invoice();
        PartyInfo seller = PeppolFixture::seller();
        seller.vatNumber.clear();
        neither->setSeller(seller);
        PartyInfo buyer = PeppolFixture::buyer();
        buyer.vatNumber.clear();
        neither->setBuyer(buyer);
        QTest::newRow("seller tested before buyer") << neither << sellerVat;
        auto swissSeller = PeppolFixture::invoice();
        seller.vatNumber = QStringLiteral("CHE-123.456.789 MWST");
        swissSeller->setSeller(seller);
        QTest::newRow("seller prefix not in the table") << swissSeller << sellerVat;
        auto wrongSeller = PeppolFixture::invoice();
        seller.vatNumber = QStringLiteral("BE 0123.456.748");
        wrongSeller->setSeller(seller);
        QTest::newRow("seller with wrong check digits") << wrongSeller << sellerVat;

        auto noBuyerVat = PeppolFixture::invoice();
        noBuyerVat->setBuyer(buyer);
        QTest::newRow("buyer without VAT number") << noBuyerVat << noVat;
        // A missing buyer and a buyer without a VAT number give the same message.
        auto noBuyer = PeppolFixture::invoice(DocumentKind::credit);
        noBuyer->setBuyer(std::nullopt);
        QTest::newRow("no buyer at all") << noBuyer << noVat;
        auto swissBuyer = PeppolFixture::invoice();
        buyer.vatNumber = QStringLiteral("CHE-123.456.789 MWST");
        swissBuyer->setBuyer(buyer);
        QTest::newRow("Swiss buyer, number as typed")
            << swissBuyer << "Identifiant Peppol inconnu pour le numéro de TVA « CHE-123.456.789 MWST ».";
        auto wrongBuyer = PeppolFixture::invoice();
        // The check digits for 02022399 would be 51, as 2022399 leaves 46 and 97 - 46 = 51, so 52
        // is refused. The message quotes the number as typed, with its spaces, dots and lower
        // case.
        buyer.vatNumber = QStringLiteral("be 0202.239.952");
        wrongBuyer->setBuyer(buyer);
        wrongBuyer->setLines({});
        QTest::newRow("buyer with wrong check digits, before the lines")
            << wrongBuyer << "Identifiant Peppol inconnu pour le numéro de TVA « be 0202.239.952 ».";

        auto empty = PeppolFixture::invoice();
        empty->setLines({});
        QTest::newRow("no lines") << empty << "Un document sans ligne ne s’envoie pas par Peppol.";
    }

    void errorsInOrder()
    {
        QFETCH(std::shared_ptr<BillingDocument>, document);
        QFETCH(QString, message);
        QCOMPARE(outcome(*document), message);
    }

    // Compares the error value itself, not just its text, so both the kind of error and the number
    // it carries must match.
    void errorCarriesTheTypedNumber()
    {
        auto document = PeppolFixture::invoice();
        PartyInfo buyer = PeppolFixture::buyer();
        buyer.vatNumber = QStringLiteral("GB 123 456 789");
        document->setBuyer(buyer);
        const auto made = PeppolUBL::make(*document);
        QVERIFY(!made);
        QCOMPARE(made.error(), PeppolError::buyerIdentifier(QStringLiteral("GB 123 456 789")));
    }

    // The first line of a description becomes the item's name and the rest its detail. The rows
    // settle what counts as a line break, what is skipped, how long a name may be and what
    // replaces a blank one.
    void descriptionSplit_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail"); // empty: no cbc:Description

        const QString x200(200, u'x');
        QTest::newRow("two lines") << "Reprogrammation\nStage 1"
                                   << "Reprogrammation"
                                   << "Stage 1";
        QTest::newRow("three lines") << "A\nB\nC"
                                     << "A"
                                     << "B\nC";
        QTest::newRow("empty") << ""
                               << "Prestation"
                               << "";
        QTest::newRow("line feeds only") << "\n\n\n"
                                         << "Prestation"
                                         << "";
        // Line feeds are skipped only at the start. The next-but-one row shows that an empty line
        // after the name stays in the detail.
        QTest::newRow("leading line feeds skipped") << "\n\nA\nB"
                                                    << "A"
                                                    << "B";
        QTest::newRow("trailing line feed") << "A\n"
                                            << "A"
                                            << "";
        QTest::newRow("empty second line kept in the detail") << "A\n\nB"
                                                              << "A"
                                                              << "\nB";
        // CR LF is a single user-perceived character in Unicode, and the split looks for a lone
        // line feed, so both parts stay in the name.
        QTest::newRow("CR LF is not split") << "A\r\nB"
                                            << "A\r\nB"
                                            << "";
        QTest::newRow("line feed after CR LF splits") << "A\r\nB\nC"
                                                      << "A\r\nB"
                                                      << "C";
        // The 50 surplus letters are dropped, not moved to the detail, which remains B.
        QTest::newRow("name cut to 200") << QString(250, u'x') + "\nB" << x200 << "B";
        // The limit counts user-perceived characters, not UTF-16 units. 199 letters and one emoji
        // make 200 characters but 201 units; cutting at 200 units would leave half a surrogate
        // pair.
        QTest::newRow("emoji at the cut stays whole") << QString(199, u'x') + QStringLiteral("\U0001F697\U0001F697")
                                                      << QString(199, u'x') + QStringLiteral("\U0001F697") << "";
        // The same limit with a letter and its combining accent: the 200th character is e plus
        // U+0301, and cutting by code point would lose the accent.
        QTest::newRow("accented letters decomposed count once") << QString(199, u'x') + QStringLiteral("e\u0301e\u0301")
                                                                << QString(199, u'x') + QStringLiteral("e\u0301") << "";
        // A first line of spaces is not skipped like an empty one. It still takes the place of the
        // name, which then falls back to the default, while B stays in the detail.
        QTest::newRow("blank first piece") << "   \nB"
                                           << "Prestation"
                                           << "B";
        QTest::newRow("blank detail left out") << "A\n \t "
                                               << "A"
                                               << "";
        // Order matters: once U+0001 is removed, the text starts with a line feed that is skipped,
        // giving A. Splitting first would leave a blank name and push A into the detail.
        QTest::newRow("stripped before splitting") << QStringLiteral("\u0001\nA") << "A"
                                                   << "";
        QTest::newRow("escaped") << "Pneus & jantes\n<option>"
                                 << "Pneus &amp; jantes"
                                 << "&lt;option&gt;";
    }

    void descriptionSplit()
    {
        QFETCH(QString, description);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        auto document = PeppolFixture::invoice();
        document->setLines({PeppolFixture::line(description, 5000)});
        const QString text = outcome(*document);
        // The party blocks also contain cbc:Name, so the match includes the tax category that
        // follows to be sure it is the item's name.
        QVERIFY2(text.contains(QStringLiteral("<cbc:Name>") + name
                     + QStringLiteral("</cbc:Name>\n      <cac:ClassifiedTaxCategory>")),
            qPrintable(text));
        // Searching the whole document for a missing detail works because it has a single line, so
        // no other item could supply the element.
        if (detail.isEmpty())
            QVERIFY(!text.contains(QStringLiteral("<cbc:Description>")));
        else
            QVERIFY2(text.contains(QStringLiteral("<cac:Item>\n      <cbc:Description>") + detail
                         + QStringLiteral("</cbc:Description>\n      <cbc:Name>")),
                qPrintable(text));
    }
};

// Generates main, which runs the slots of the class. The moc output is included after it because a
// class with Q_OBJECT defined in a .cpp file needs its meta-object code compiled in the same unit,
// after the class definition.
QTEST_MAIN(TestPeppolUBL)
#include "tst_PeppolUBL.moc"
