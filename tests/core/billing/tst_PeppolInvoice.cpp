/*
 * Tests the Peppol UBL text made from billing documents and its export to a file. Documents are
 * built from PeppolFixture, altered, and passed to produce(), which makes the XML, checks that it
 * parses, saves it and records the path. Tests then compare the text with golden files or look for
 * fragments that must be present or absent. The export tests use fake panels and a fake workspace
 * to see what the user would be asked and shown. The recorded paths are handed to the external
 * validators by the last slot, so it has to stay last.
 */
#include "Await.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "PeppolFixture.h"
#include "TestPaths.h"

#include "billing/PeppolUBL.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace PeppolFixture;

namespace {

// Mixes what a standard invoice may hold: three VAT rates, a 10 % discount (12000 becomes 10800
// cents), a quantity above one, characters to escape, and a part payment. The line feed in the
// first description separates the item's name from its longer description.
std::shared_ptr<BillingDocument> standardInvoice()
{
    auto document = invoice();
    document->setLines({
        line(QStringLiteral("Reprogrammation moteur Stage 1\nGain mesuré au banc : +45 ch"), 45000),
        line(QStringLiteral("Filtre à particules — nettoyage"), 12000, 21, 1, 10),
        line(QStringLiteral("Pièces de rechange"), 3500, 6, 4),
        line(QStringLiteral("Diagnostic offert"), 2500, 0),
    });
    document->setNotes(QStringLiteral("Merci pour votre confiance & à bientôt."));
    document->setPaidCents(20000);
    return document;
}

std::shared_ptr<BillingDocument> franchiseCreditNote()
{
    auto document = invoice(DocumentKind::credit);
    document->setVatModeRaw(QStringLiteral("franchise"));
    // The number and date of the invoice being credited, which fill the reference to it. The last
    // rows of content_data() show what happens without them.
    document->setRelatedNumber(QStringLiteral("F2026-0042"));
    document->setRelatedDate(day(2026, 3, 2));
    document->setLines({line(QStringLiteral("Remboursement partiel"), 5000, 21, 2)});
    return document;
}

// A Dutch company as buyer with its own VAT number, and a line that keeps the default rate: the
// mode decides the VAT treatment.
std::shared_ptr<BillingDocument> reverseChargeInvoice()
{
    auto document = invoice();
    document->setVatModeRaw(QStringLiteral("reverseCharge"));
    PartyInfo buyer;
    buyer.company = QStringLiteral("Van Dijk Auto B.V.");
    buyer.street = QStringLiteral("Keizersgracht 100");
    buyer.postalCode = QStringLiteral("1015 AA");
    buyer.city = QStringLiteral("Amsterdam");
    buyer.country = QStringLiteral("Nederland");
    buyer.vatNumber = QStringLiteral("NL123456789B01");
    document->setBuyer(buyer);
    document->setLines({line(QStringLiteral("Reprogrammation boîte DSG"), 60000)});
    return document;
}

// The buyer here has a name and no company, which covers the other way of naming a party.
std::shared_ptr<BillingDocument> exportInvoice()
{
    auto document = invoice();
    document->setVatModeRaw(QStringLiteral("export"));
    PartyInfo buyer;
    buyer.name = QStringLiteral("Jens Müller");
    buyer.street = QStringLiteral("Hauptstraße 7");
    buyer.postalCode = QStringLiteral("50667");
    buyer.city = QStringLiteral("Köln");
    buyer.country = QStringLiteral("Deutschland");
    buyer.vatNumber = QStringLiteral("DE123456789");
    buyer.phone = QStringLiteral("+49 221 123456");
    document->setBuyer(buyer);
    document->setVehicleLabel(QString());
    document->setLines({line(QStringLiteral("Fichier moteur sur mesure"), 80000, 21, 1)});
    return document;
}

} // namespace

// QtTest runs the slots in the order they are declared and on one object. m_written grows with
// each document produced and is read by the final validation.
class TestPeppolInvoice : public QObject {
    Q_OBJECT

    QStringList m_written;

    // The document's text, checked to read back as XML and kept for the validators.
    bool produce(const QString& name, const BillingDocument& document, QString& text)
    {
        // Holds either the text or an error, so it is tested before it is read.
        const auto made = PeppolUBL::make(document);
        if (!made) {
            // Problems are printed here because the function answers with a bool; the caller's
            // QVERIFY is what marks the test as failed.
            qWarning() << name << made.error().message();
            return false;
        }
        text = *made;
        // The reader reports malformed XML through hasError() once reading has stopped, so it is
        // run to the end first.
        QXmlStreamReader reader(text);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError()) {
            qWarning() << name << reader.errorString() << reader.lineNumber();
            return false;
        }
        // The name becomes the file name, so callers put a prefix such as golden-, mode- or case-
        // before the row's tag to keep the files apart.
        const QString path = QDir(TestPaths::outputDir(QStringLiteral("ubl"))).filePath(name + QStringLiteral(".xml"));
        QFile file(path);
        // write() gives -1 on failure. The text is saved as UTF-8, the encoding that its XML
        // declaration names.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
            qWarning() << "cannot write" << path;
            return false;
        }
        // Recorded after a successful write, so the validators are not given a path that could not
        // be written.
        m_written.append(path);
        return true;
    }

private slots:
    void goldenFiles_data()
    {
        QTest::addColumn<std::shared_ptr<BillingDocument>>("document");
        // The row's name is also the name of the golden file, so renaming one means renaming the
        // other.
        QTest::newRow("standard-invoice") << standardInvoice();
        QTest::newRow("franchise-credit-note") << franchiseCreditNote();
        QTest::newRow("reverse-charge-invoice") << reverseChargeInvoice();
        QTest::newRow("export-invoice") << exportInvoice();
    }

    void goldenFiles()
    {
        QFETCH(std::shared_ptr<BillingDocument>, document);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QString text;
        QVERIFY(produce(QStringLiteral("golden-") + name, *document, text));
        // The macro has to be a string literal, since it is joined with the text beside it at
        // compile time.
        QFile golden(QStringLiteral(MERVALON_TEST_DATA_DIR "/ubl/") + name + QStringLiteral(".xml"));
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        // The golden files write the schemas' namespace prefix as "{ubl}"; the schema validation below checks it.
        const QStringList expected = QString::fromUtf8(golden.readAll())
                                         .replace(QStringLiteral("{ubl}"), PeppolUBL::namespacePrefix())
                                         .split(u'\n');
        const QStringList actual = text.split(u'\n');
        // Comparing line by line makes a failure show the first line that differs. The size test
        // after the loop then catches lines missing or added at the end.
        for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(actual.size(), expected.size());
    }

    // Four VAT modes, each as invoice and as credit note, make eight rows. The category is the
    // code that the mode puts in the tax elements.
    void everyModeAndKind_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QString>("category");
        for (const auto& [mode, category] :
            QList<std::pair<QString, QString>>{{QStringLiteral("standard"), "S"}, {QStringLiteral("franchise"), "E"},
                {QStringLiteral("reverseCharge"), "AE"}, {QStringLiteral("export"), "G"}}) {
            QTest::addRow("%s-invoice", qPrintable(mode)) << mode << DocumentKind::invoice << category;
            QTest::addRow("%s-credit-note", qPrintable(mode)) << mode << DocumentKind::credit << category;
        }
    }

    void everyModeAndKind()
    {
        QFETCH(QString, mode);
        QFETCH(DocumentKind, kind);
        QFETCH(QString, category);
        // Based on the invoice with a payment and four lines, so that the parts a credit note has
        // to leave out have something to show.
        auto document = standardInvoice();
        document->setKindRaw(kind == DocumentKind::credit ? QStringLiteral("credit") : QStringLiteral("invoice"));
        document->setVatModeRaw(mode);
        QString text;
        QVERIFY(produce(QStringLiteral("mode-") + QString::fromLatin1(QTest::currentDataTag()), *document, text));
        // Proves that the category occurs somewhere in the text; where it stands is left to the
        // golden files and the validators.
        QVERIFY(text.contains(QStringLiteral("<cbc:ID>") + category + QStringLiteral("</cbc:ID>")));
        const bool credit = kind == DocumentKind::credit;
        // The root element and its namespace change together with the kind.
        QCOMPARE(text.contains(QStringLiteral("<CreditNote xmlns=\"") + PeppolUBL::namespacePrefix()
                     + QStringLiteral("CreditNote-2\"")),
            credit);
        QCOMPARE(text.contains(QStringLiteral("<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>")), credit);
        QCOMPARE(text.contains(QStringLiteral("<cbc:CreditedQuantity unitCode=\"C62\">")), credit);
        // A credit note carries no due date, payment means, terms or prepaid amount.
        for (const char* invoiceOnly :
            {"<cbc:DueDate>", "<cac:PaymentMeans>", "<cac:PaymentTerms>", "<cbc:PrepaidAmount"})
            QCOMPARE(text.contains(QLatin1String(invoiceOnly)), !credit);
        // Each mode except standard has to give a reason why no VAT is charged.
        QCOMPARE(text.contains(QStringLiteral("<cbc:TaxExemptionReason>")), mode != u"standard");
    }

    // Each row has a document, pieces of text that must appear and pieces that must not. Pieces
    // that span several lines also fix the order and the indentation of the elements. The seller
    // and buyer variables are used again from row to row, so a row that needs untouched values
    // takes a new copy from the fixture.
    void content_data()
    {
        QTest::addColumn<std::shared_ptr<BillingDocument>>("document");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // With quantity 0 the unit price can't be found by dividing the amount by the quantity,
        // and it still has to come out as 0.0000.
        auto zeroLine = invoice();
        zeroLine->setLines({line(QStringLiteral("Contrôle offert"), 0, 21, 0), line(QStringLiteral("Réglage"), 10000)});
        QTest::newRow("zero-amount-line")
            << zeroLine
            << QStringList{"<cbc:InvoicedQuantity unitCode=\"C62\">0</cbc:InvoicedQuantity>\n"
                           "    <cbc:LineExtensionAmount currencyID=\"EUR\">0.00</cbc:LineExtensionAmount>",
                   "<cbc:PriceAmount currencyID=\"EUR\">0.0000</cbc:PriceAmount>"}
            << QStringList{};

        // Lines at 0 % get category Z, and the tax total is written even though it is 0.00.
        auto zeroRates = invoice();
        zeroRates->setLines({line(QStringLiteral("Diagnostic"), 2500, 0), line(QStringLiteral("Essai"), 1000, 0, 2)});
        QTest::newRow("zero-rate-only")
            << zeroRates
            << QStringList{"<cbc:ID>Z</cbc:ID>\n        <cbc:Percent>0</cbc:Percent>",
                   "<cbc:TaxAmount currencyID=\"EUR\">0.00</cbc:TaxAmount>\n    <cac:TaxSubtotal>"}
            << QStringList{"<cbc:ID>S</cbc:ID>"};

        // 500.00 was paid for 121.00. The prepaid amount is held to the total, so that the payable
        // amount is 0.00 and not negative.
        auto overpaid = invoice();
        overpaid->setPaidCents(50000);
        QTest::newRow("overpaid") << overpaid
                                  << QStringList{"<cbc:PrepaidAmount currencyID=\"EUR\">121.00</cbc:PrepaidAmount>",
                                         "<cbc:PayableAmount currencyID=\"EUR\">0.00</cbc:PayableAmount>"}
                                  << QStringList{};

        // The untouched fixture: with nothing paid there is no prepaid element, and in standard
        // mode no note about a VAT regime.
        auto unpaid = invoice();
        QTest::newRow("unpaid") << unpaid
                                << QStringList{"<cbc:PayableAmount currencyID=\"EUR\">121.00</cbc:PayableAmount>",
                                       "<cbc:PaymentID>+++000/0000/04242+++</cbc:PaymentID>",
                                       "<cbc:ID>BE68539007547034</cbc:ID>", "<cbc:Note>Paiement à 15 jours</cbc:Note>"}
                                << QStringList{"<cbc:PrepaidAmount", "<cbc:Note>Régime"};

        // Without an IBAN the payment means are left out, but the terms stay.
        auto noIban = invoice();
        PartyInfo seller = PeppolFixture::seller();
        seller.iban.clear();
        noIban->setSeller(seller);
        QTest::newRow("no-iban") << noIban << QStringList{"<cac:PaymentTerms>"} << QStringList{"<cac:PaymentMeans>"};

        auto blankBank = invoice();
        // Set again because the row above cleared it. With the IBAN present, a blank BIC and a
        // blank reference must each drop their own element and leave the payment means in place.
        seller.iban = QStringLiteral("BE68 5390 0754 7034");
        seller.bic = QStringLiteral("  ");
        blankBank->setSeller(seller);
        blankBank->setStructuredReference(QStringLiteral(" "));
        QTest::newRow("blank-bic-and-reference")
            << blankBank << QStringList{"<cac:PaymentMeans>", "<cbc:ID>BE68539007547034</cbc:ID>"}
            << QStringList{"<cac:FinancialInstitutionBranch>", "<cbc:PaymentID>"};

        // The dots and the space are dropped. The endpoint and the company number get a leading
        // zero to reach ten digits, 0202239951, while the VAT number keeps its nine.
        auto nineDigits = invoice();
        PartyInfo buyer = PeppolFixture::buyer();
        buyer.vatNumber = QStringLiteral("BE 202.239.951");
        nineDigits->setBuyer(buyer);
        QTest::newRow("nine-digit-belgian-number")
            << nineDigits
            << QStringList{"<cbc:EndpointID schemeID=\"0208\">0202239951</cbc:EndpointID>",
                   "<cbc:CompanyID>BE202239951</cbc:CompanyID>",
                   "<cbc:CompanyID schemeID=\"0208\">0202239951</cbc:CompanyID>"}
            << QStringList{};

        // 100.00 * 3 less 10 % is 270.00, and the unit price is that amount divided by 3, so the
        // discount is already inside the 90.0000. A whole quantity is written without decimals,
        // 2.5 as 2.50.
        auto discount = invoice();
        discount->setLines(
            {line(QStringLiteral("Cartographie"), 10000, 21, 3, 10), line(QStringLiteral("Réglage"), 4000, 21, 2.5)});
        QTest::newRow("discount-and-fractional-quantity")
            << discount
            << QStringList{"<cbc:InvoicedQuantity unitCode=\"C62\">3</cbc:InvoicedQuantity>\n"
                           "    <cbc:LineExtensionAmount currencyID=\"EUR\">270.00</cbc:LineExtensionAmount>",
                   "<cbc:PriceAmount currencyID=\"EUR\">90.0000</cbc:PriceAmount>",
                   "<cbc:InvoicedQuantity unitCode=\"C62\">2.50</cbc:InvoicedQuantity>",
                   "<cbc:PriceAmount currencyID=\"EUR\">40.0000</cbc:PriceAmount>"}
            << QStringList{};

        // A unit price is never negative here: the sign moves to the quantity. The -50.00 line
        // becomes -1 at 50.0000. A discount of 150 % on 2 * 20.00 gives -20.00, written as -2 at
        // 10.0000.
        auto negative = invoice();
        negative->setLines(
            {line(QStringLiteral("Reprogrammation"), 50000), line(QStringLiteral("Remise fidélité"), -5000),
                line(QStringLiteral("Geste commercial"), 2000, 21, 2, 150)});
        QTest::newRow("negative-lines")
            << negative
            << QStringList{"<cbc:InvoicedQuantity unitCode=\"C62\">-1</cbc:InvoicedQuantity>\n"
                           "    <cbc:LineExtensionAmount currencyID=\"EUR\">-50.00</cbc:LineExtensionAmount>",
                   "<cbc:PriceAmount currencyID=\"EUR\">50.0000</cbc:PriceAmount>",
                   "<cbc:InvoicedQuantity unitCode=\"C62\">-2</cbc:InvoicedQuantity>\n"
                   "    <cbc:LineExtensionAmount currencyID=\"EUR\">-20.00</cbc:LineExtensionAmount>",
                   "<cbc:PriceAmount currencyID=\"EUR\">10.0000</cbc:PriceAmount>"}
            << QStringList{"<cbc:PriceAmount currencyID=\"EUR\">-"};

        // When the total is below zero the 30.00 paid is not shown, and the whole -121.00 remains
        // as the payable amount.
        auto negativeTotal = invoice();
        negativeTotal->setLines({line(QStringLiteral("Avoir sur pièces"), -10000)});
        negativeTotal->setPaidCents(3000);
        QTest::newRow("negative-total-paid")
            << negativeTotal << QStringList{"<cbc:PayableAmount currencyID=\"EUR\">-121.00</cbc:PayableAmount>"}
            << QStringList{"<cbc:PrepaidAmount"};

        // 12.99 * 4.375 is 56.83125, rounded to 56.83. The unit price comes from the rounded
        // amount: 56.83 / 4.375 gives 12.9897, not the 12.99 typed in.
        auto threeDecimals = invoice();
        threeDecimals->setLines({line(QStringLiteral("Huile moteur (litres)"), 1299, 21, 4.375)});
        QTest::newRow("three-decimal-quantity")
            << threeDecimals
            << QStringList{"<cbc:InvoicedQuantity unitCode=\"C62\">4.375</cbc:InvoicedQuantity>",
                   "<cbc:LineExtensionAmount currencyID=\"EUR\">56.83</cbc:LineExtensionAmount>",
                   "<cbc:PriceAmount currencyID=\"EUR\">12.9897</cbc:PriceAmount>"}
            << QStringList{};

        // 0.37 * 2500.5 less 12.5 % is 809.54. Four decimals don't lead back to it, as 0.3238 *
        // 2500.5 is 809.66; five do, as 0.32375 * 2500.5 rounds to 809.54. The price therefore
        // gets more decimals when the quantity is large.
        auto large = invoice();
        large->setLines({line(QStringLiteral("Vis de carter"), 37, 21, 2500.5, 12.5)});
        QTest::newRow("large-quantity")
            << large
            << QStringList{"<cbc:InvoicedQuantity unitCode=\"C62\">2500.50</cbc:InvoicedQuantity>",
                   "<cbc:LineExtensionAmount currencyID=\"EUR\">809.54</cbc:LineExtensionAmount>",
                   "<cbc:PriceAmount currencyID=\"EUR\">0.32375</cbc:PriceAmount>"}
            << QStringList{};

        // The label is cut to 100 characters; é takes two bytes in UTF-8, so a limit in bytes
        // would show.
        auto label = invoice();
        label->setVehicleLabel(QString(150, u'é'));
        QTest::newRow("long-vehicle-label")
            << label << QStringList{"<cbc:BuyerReference>" + QString(100, u'é') + "</cbc:BuyerReference>"}
            << QStringList{};

        // Values made of blanks count as missing: the buyer reference falls back to the document
        // number, the company to the person's name and the item to a general word. Blank notes,
        // street and phone leave no trace, not even a tab.
        auto blanks = invoice();
        blanks->setVehicleLabel(QStringLiteral(" \t "));
        blanks->setNotes(QStringLiteral("\n  \n"));
        // A new copy, because the buyer above still has the nine-digit VAT number.
        buyer = PeppolFixture::buyer();
        buyer.company = QStringLiteral("   ");
        buyer.street = QStringLiteral(" ");
        buyer.phone = QStringLiteral("\t");
        blanks->setBuyer(buyer);
        blanks->setLines({line(QStringLiteral("  "), 10000)});
        QTest::newRow("blank-values") << blanks
                                      << QStringList{"<cbc:BuyerReference>F2026-0042</cbc:BuyerReference>",
                                             "<cbc:Name>Anne Lebrun</cbc:Name>", "<cbc:Name>Prestation</cbc:Name>",
                                             "<cac:Contact>\n        <cbc:ElectronicMail>compta@eclair.be"}
                                      << QStringList{"<cbc:Note>Merci", "<cbc:StreetName> ", "\t"};

        // XML 1.0 doesn't allow most control characters, U+FFFE, U+FFFF or half a surrogate pair,
        // not even escaped. They are removed with nothing put in their place, while the line feed
        // still separates the name from the description.
        auto stripped = invoice();
        stripped->setNotes(QStringLiteral("Payé\u0007 en espèces\uFFFE & carte\u001B"));
        // QStringLiteral takes its length from the literal, so the text after the null character
        // is part of the label.
        stripped->setVehicleLabel(QStringLiteral("Golf\u0000 GTI"));
        buyer = PeppolFixture::buyer();
        // The first half of a surrogate pair without its second half.
        buyer.company = QStringLiteral("Éclair\u0008") + QChar(0xD83D);
        stripped->setBuyer(buyer);
        stripped->setLines({line(QStringLiteral("Réglage\u0001\nTurbo\uFFFF"), 10000)});
        QTest::newRow("stripped-characters")
            << stripped
            << QStringList{"<cbc:Note>Payé en espèces &amp; carte</cbc:Note>",
                   "<cbc:BuyerReference>Golf GTI</cbc:BuyerReference>", "<cbc:Name>Éclair</cbc:Name>",
                   "<cbc:Description>Turbo</cbc:Description>\n      <cbc:Name>Réglage</cbc:Name>"}
            << QStringList{};

        // Long texts with accents, other scripts and joined emoji, to see where names are cut.
        auto longNames = invoice();
        seller = PeppolFixture::seller();
        seller.company
            = QStringLiteral("Société Générale de Préparation Moteur Œuvre & Fils — Ångström Ørsted ").repeated(4)
            + QStringLiteral("\U0001F697");
        longNames->setSeller(seller);
        buyer = PeppolFixture::buyer();
        buyer.name = QStringLiteral("Zoë Łukasiewicz-Ñúñez 山田太郎 \U0001F468\u200D\U0001F469\u200D\U0001F467");
        buyer.company.clear();
        buyer.city = QStringLiteral("Sint-Genesius-Rode / Rhode-Saint-Genèse");
        longNames->setBuyer(buyer);
        longNames->setLines(
            {line(QString(195, u'ê') + QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(10)
                    + QStringLiteral("\nDétails : ") + QString(500, u'ß'),
                10000)});
        // The item name keeps 200 characters as a reader counts them: 195 letters and 5 joined
        // emoji, each counted as one although it consists of five code points. The rest of the
        // first line is dropped.
        QTest::newRow("long-non-ascii")
            << longNames
            << QStringList{"<cbc:Name>" + QString(195, u'ê')
                       + QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(5) + "</cbc:Name>",
                   "<cbc:RegistrationName>Zoë Łukasiewicz-Ñúñez 山田太郎"}
            << QStringList{};

        // The regime's mention and the user's notes share one note element, the mention first and
        // a dash between them.
        auto franchiseNotes = invoice();
        franchiseNotes->setVatModeRaw(QStringLiteral("franchise"));
        franchiseNotes->setNotes(QStringLiteral("Garantie 1 an"));
        QTest::newRow("franchise-with-notes")
            << franchiseNotes
            << QStringList{"<cbc:Note>Régime particulier de franchise des petites entreprises — TVA non applicable. — "
                           "Garantie 1 an</cbc:Note>",
                   "<cbc:ID>E</cbc:ID>\n        <cbc:Percent>0</cbc:Percent>\n        <cbc:TaxExemptionReason>"
                   "Régime particulier de franchise des petites entreprises</cbc:TaxExemptionReason>"}
            << QStringList{};

        // With no number to refer to, the whole billing reference is left out. The amount of a
        // credit note stays positive.
        auto bareCredit = invoice(DocumentKind::credit);
        QTest::newRow("credit-without-reference")
            << bareCredit << QStringList{"<cbc:PayableAmount currencyID=\"EUR\">121.00</cbc:PayableAmount>"}
            << QStringList{"<cac:BillingReference>"};

        // A missing date drops the date alone, and the number is still given.
        auto undatedReference = invoice(DocumentKind::credit);
        undatedReference->setRelatedNumber(QStringLiteral("F2026-0042"));
        QTest::newRow("credit-reference-without-date")
            << undatedReference
            << QStringList{"<cac:InvoiceDocumentReference>\n      <cbc:ID>F2026-0042</cbc:ID>\n    "
                           "</cac:InvoiceDocumentReference>"}
            << QStringList{};
    }

    void content()
    {
        QFETCH(std::shared_ptr<BillingDocument>, document);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QString text;
        // Each row also leaves its XML for the validators, so even a row that looks for few pieces
        // has its full text checked there.
        QVERIFY(produce(QStringLiteral("case-") + QString::fromLatin1(QTest::currentDataTag()), *document, text));
        for (const QString& piece : present)
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing in\n") + text));
        for (const QString& piece : absent)
            QVERIFY2(!text.contains(piece), qPrintable(piece + QStringLiteral(" present in\n") + text));
    }

    // One VAT number for each scheme known to PeppolUBL. The expected element is built from
    // endpoint() itself, so these rows check that its answer reaches the XML, not that the scheme
    // codes are right.
    void everyScheme_data()
    {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("endpoint");
        const QStringList numbers{"BE0202239951", "NL123456789B01", "FR12345678901", "DE123456789", "LU12345678",
            "ATU12345678", "ESX1234567X", "IT12345678903", "PT123456789", "IE1234567WA", "DK12345678", "SE556036079301",
            "FI12345678", "PL1234567890"};
        for (const QString& vat : numbers) {
            const auto found = PeppolUBL::endpoint(vat);
            QVERIFY(found);
            QTest::addRow("%s", qPrintable(found->scheme))
                << vat
                << QStringLiteral("<cbc:EndpointID schemeID=\"%1\">%2</cbc:EndpointID>").arg(found->scheme, found->id);
        }
        // A scheme added to PeppolUBL fails here until an example number is added to the list.
        QCOMPARE(numbers.size(), PeppolUBL::vatSchemes().size());
    }

    void everyScheme()
    {
        QFETCH(QString, vat);
        QFETCH(QString, endpoint);
        auto document = invoice();
        PartyInfo buyer = PeppolFixture::buyer();
        buyer.vatNumber = vat;
        document->setBuyer(buyer);
        QString text;
        QVERIFY(produce(QStringLiteral("scheme-") + QString::fromLatin1(QTest::currentDataTag()), *document, text));
        QVERIFY(text.contains(endpoint));
    }

    // A quote can't be sent by Peppol, and the refusal has to come before the user is asked for a
    // file name.
    void exportRefusedBeforeAnyPanel()
    {
        auto quote = invoice(DocumentKind::quote);
        FakePanels panels;
        // An answer is ready, so an export that did ask would go on and be noticed by the checks
        // below.
        panels.answerSave(QDir::temp().filePath(QStringLiteral("never.xml")));
        FakeWorkspace workspace;
        const auto result = Await::result(PeppolUBL::exportFile(quote, panels, workspace));
        QVERIFY(!result);
        QVERIFY(result.error().peppol());
        QCOMPARE(result.error().message(), QStringLiteral("Un devis ne s’envoie pas par Peppol."));
        QVERIFY(panels.saveRequests().isEmpty());
        QVERIFY(workspace.revealed.isEmpty());
    }

    // No answer is prepared for the save panel, which stands for a user who cancels. That is a
    // success without a file, not an error: one request is made and nothing is revealed.
    void exportCancelled()
    {
        QTemporaryDir dir;
        FakePanels panels;
        FakeWorkspace workspace;
        const auto result = Await::result(PeppolUBL::exportFile(invoice(), panels, workspace));
        QVERIFY(result);
        QCOMPARE(panels.saveRequests().size(), 1);
        Panels::SaveRequest expected;
        expected.suggestedName = QStringLiteral("F2026-0042 — Peppol UBL.xml");
        expected.confirmLabel = QStringLiteral("Exporter");
        expected.fileTypes = {Panels::FileType::xml};
        // Compares the whole request, so the suggested name, the button's label and the file type
        // are fixed together.
        QCOMPARE(panels.saveRequests().first(), expected);
        QVERIFY(workspace.revealed.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void exportWritesReplacesAndReveals()
    {
        QTemporaryDir dir;
        auto document = standardInvoice();
        // The slash can't stay in a file name, so the suggested name has a dash in its place.
        document->setNumber(QStringLiteral("F2026/0042"));
        const QString target = dir.filePath(QStringLiteral("facture.xml"));
        {
            // A long old file, so that old content left behind the new text would show. The block
            // closes it before the export replaces it.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        FakePanels panels;
        panels.answerSave(target);
        FakeWorkspace workspace;
        const auto result = Await::result(PeppolUBL::exportFile(document, panels, workspace));
        QVERIFY(result);
        QCOMPARE(panels.saveRequests().first().suggestedName, QStringLiteral("F2026-0042 — Peppol UBL.xml"));

        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QString text;
        // Makes the same document a second time for comparison, which needs equal documents to
        // give equal text. It also passes this number to the validators.
        QVERIFY(produce(QStringLiteral("export-slash-number"), *document, text));
        QCOMPARE(bytes, text.toUtf8());
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice "));
        QCOMPARE(workspace.revealed, QStringList{target});
        // Hidden files are listed too, so a temporary file left beside the target would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("facture.xml")});
    }

    void exportWriteFailure()
    {
        QTemporaryDir dir;
        // The parent folder doesn't exist, so the file can't be opened, and the export must not
        // create the folder.
        const QString target = dir.filePath(QStringLiteral("absent/facture.xml"));
        FakePanels panels;
        panels.answerSave(target);
        FakeWorkspace workspace;
        const auto result = Await::result(PeppolUBL::exportFile(invoice(), panels, workspace));
        QVERIFY(!result);
        QVERIFY(result.error().file());
        // The error carries the full path, while the message below shows the file name alone.
        QCOMPARE(*result.error().file(), (FileError{FileError::Code::cannotWrite, target}));
        QCOMPARE(
            result.error().message(), QStringLiteral("Impossible d'enregistrer le fichier «\u00A0facture.xml\u00A0»."));
        QVERIFY(workspace.revealed.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }

    // Last: every document written above goes through the shared validators in one run.
    void validatorsAcceptEveryDocument()
    {
        const QString shared = TestPaths::sharedDir();
        const QString script = QDir(shared).filePath(QStringLiteral("validators/validate-ubl.sh"));
        // The validators are optional on a developer's machine, so their absence skips the test
        // and doesn't fail it.
        if (shared.isEmpty() || !QFileInfo::exists(script))
            QSKIP("the shared validators are not beside the project");
        // The tests above write 46 documents when all of them run. The limit keeps a run of this
        // slot alone, or one that lost many documents, from passing.
        QVERIFY2(m_written.size() >= 40, qPrintable(QString::number(m_written.size())));

        QProcess process;
        // All the paths go to one process after the options, so the script is started once for the
        // whole set.
        process.start(script,
            QStringList{QStringLiteral("-q"), QStringLiteral("--peppol-rules"), QStringLiteral("3.0.21")} + m_written);
        QVERIFY(process.waitForStarted());
        // However long a busy machine takes: a validator that hangs is stopped by the test's own time limit.
        QVERIFY(process.waitForFinished(-1));
        // The two streams are read apart, so that messages on the error stream aren't counted as
        // verdicts.
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(out + err));
        const QStringList verdicts = out.split(u'\n', Qt::SkipEmptyParts);
        // One line of output per file is expected, so a document that the script passed over is
        // noticed as well.
        QCOMPARE(verdicts.size(), m_written.size());
        for (const QString& verdict : verdicts)
            QVERIFY2(verdict.startsWith(QStringLiteral("PASS ")), qPrintable(verdict));
    }
};

// Starts the full application object that fits the Qt modules linked in, unlike the guiless main,
// which gives QCoreApplication alone.
QTEST_MAIN(TestPeppolInvoice)
#include "tst_PeppolInvoice.moc"
