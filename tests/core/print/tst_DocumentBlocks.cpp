/*
 * Draws billing documents through DocumentPDF and checks the blocks around their lines: totals,
 * legal mentions, payment panel, footer and identity line, and also the file name proposed for
 * them. A test usually takes a document from PrintFixtures, changes it through its setters, draws
 * the pages and looks for exact texts in the display lists. The footer tests open a store in a
 * temporary folder instead, since the footer texts, and the seller of a draft without its own,
 * come from the billing settings kept there. Every test builds its own documents, so none depends
 * on another.
 */
#include "PrintFixtures.h"
#include "TestStore.h"

#include "billing/PaymentQR.h"
#include "model/BillingSettings.h"
#include "platform/Money.h"
#include "print/DocumentPDF.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace PrintFixtures;

namespace {

// Printed amounts have a no-break space before the euro sign. An expected text with an ordinary
// space would look the same and never match.
const QString eur = QStringLiteral("\u00A0€");

QString amount(const QString& figure)
{
    return figure + eur;
}

// Returns a copy of the last page, where the totals and what follows them stand. The document has
// to give at least one page, as last() must not be called on an empty list.
DisplayList lastPage(const std::shared_ptr<const BillingDocument>& document)
{
    return draw(DocumentPDF::pages(document)).last();
}

// The texts from "Total HTVA" to the grand total's amount.
QStringList totalsTexts(const DisplayList& page)
{
    // The slice below relies on the order of the texts in the list: the blocks from top to bottom,
    // and each label directly before its amount.
    const QStringList texts = page.texts();
    const qsizetype from = texts.indexOf(QStringLiteral("Total HTVA"));
    qsizetype to = texts.indexOf(QStringLiteral("TOTAL TVAC"), from);
    // Credit notes label their grand total differently, so the second label is tried when the
    // first is not found.
    if (to < 0)
        to = texts.indexOf(QStringLiteral("TOTAL CRÉDITÉ TVAC"), from);
    if (from < 0 || to < 0)
        return {};
    // The 2 takes in the label itself and the amount after it: with from at 10 and to at 14, six
    // texts are taken, 10 to 15.
    return texts.mid(from, to - from + 2);
}

// The order matters. The rows of mentions_data pick their texts by index, and mentions() collects
// what it finds in this order. The last text carries the date that mentions() sets as the end of
// validity.
const QStringList allMentions{
    QStringLiteral("Régime particulier de franchise des petites entreprises — TVA non applicable."),
    QStringLiteral("Autoliquidation — Article 196 de la directive 2006/112/CE. TVA due par le preneur."),
    QStringLiteral("Exonération de TVA — livraison/prestation hors Union européenne (art. 39 du Code TVA)."),
    QStringLiteral("TVA à reverser à l’État dans la mesure où elle a été initialement déduite."),
    QStringLiteral("Devis valable 30 jours. Bon pour accord (date et signature) :"),
    QStringLiteral("Devis valable jusqu’au 4 avr. 2026. Bon pour accord (date et signature) :"),
};

} // namespace

// Lookups compare whole texts, with their typographic apostrophes, no-break spaces and double
// spaces. A change in the printed wording therefore has to be repeated here letter for letter.
class TestDocumentBlocks : public QObject {
    Q_OBJECT

private slots:
    void totals_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<VatMode>("mode");
        QTest::addColumn<QList<DocumentLine>>("lines");
        QTest::addColumn<QStringList>("expected");
        // The 6 % line comes first while the 21 % total is expected first, so the order of the VAT
        // rows cannot come from the order of the lines. Two lines share 21 %, to show that they
        // are added up.
        const QList<DocumentLine> twoRates{line(QStringLiteral("Ligne 1"), 20000, 6),
            line(QStringLiteral("Ligne 2"), 10000, 21), line(QStringLiteral("Ligne 3"), 5050, 21)};
        // The VAT is worked out on the sum for each rate: 21 % of 150.50 is 31.605, rounded to
        // 31.61, and 6 % of 200.00 is 12.00. With the 350.50 before VAT that makes 394.11.
        QTest::newRow("invoice at 21 % and 6 %")
            << DocumentKind::invoice << VatMode::standard << twoRates
            << QStringList{QStringLiteral("Total HTVA"), amount(QStringLiteral("350,50")),
                   QStringLiteral("TVA 21 % sur ") + amount(QStringLiteral("150,50")), amount(QStringLiteral("31,61")),
                   QStringLiteral("TVA 6 % sur ") + amount(QStringLiteral("200,00")), amount(QStringLiteral("12,00")),
                   QStringLiteral("TOTAL TVAC"), amount(QStringLiteral("394,11"))};
        // Without a line there is no rate to list, so the standard mode prints no VAT row at all.
        // The franchise row below still has one, without a rate and at zero.
        QTest::newRow("quote without line") << DocumentKind::quote << VatMode::standard << QList<DocumentLine>()
                                            << QStringList{QStringLiteral("Total HTVA"), amount(QStringLiteral("0,00")),
                                                   QStringLiteral("TOTAL TVAC"), amount(QStringLiteral("0,00"))};
        QTest::newRow("franchise without line")
            << DocumentKind::invoice << VatMode::franchise << QList<DocumentLine>()
            << QStringList{QStringLiteral("Total HTVA"), amount(QStringLiteral("0,00")), QStringLiteral("TVA"),
                   amount(QStringLiteral("0,00")), QStringLiteral("TOTAL TVAC"), amount(QStringLiteral("0,00"))};
        // The line keeps its default rate of 21, but the mode decides: the VAT is zero and both
        // totals are the same. Thousands are set apart by a narrow no-break space.
        QTest::newRow("credit note, reverse charge")
            << DocumentKind::credit << VatMode::reverseCharge
            << QList<DocumentLine>{line(QStringLiteral("Ligne 1"), 123456)}
            << QStringList{QStringLiteral("Total HTVA"), amount(QStringLiteral("1\u202F234,56")), QStringLiteral("TVA"),
                   amount(QStringLiteral("0,00")), QStringLiteral("TOTAL CRÉDITÉ TVAC"),
                   amount(QStringLiteral("1\u202F234,56"))};
    }

    void totals()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(VatMode, mode);
        QFETCH(QList<DocumentLine>, lines);
        QFETCH(QStringList, expected);
        const auto doc = document(kind, lines, QStringLiteral("X-1"));
        doc->setVatMode(mode);
        // The whole slice is compared, so an extra, missing or misplaced VAT row fails as well as
        // a wrong amount.
        QCOMPARE(totalsTexts(lastPage(doc)), expected);
    }

    void mentions_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<VatMode>("mode");
        QTest::addColumn<bool>("withValidity");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("invoice, standard") << DocumentKind::invoice << VatMode::standard << false << QStringList();
        QTest::newRow("invoice, franchise")
            << DocumentKind::invoice << VatMode::franchise << false << QStringList{allMentions[0]};
        QTest::newRow("invoice, reverse charge")
            << DocumentKind::invoice << VatMode::reverseCharge << false << QStringList{allMentions[1]};
        // A standard credit note has a mention of its own. In the next row the export mention
        // takes its place instead of joining it.
        QTest::newRow("credit note, standard")
            << DocumentKind::credit << VatMode::standard << false << QStringList{allMentions[3]};
        QTest::newRow("credit note, export")
            << DocumentKind::credit << VatMode::exportSale << false << QStringList{allMentions[2]};
        QTest::newRow("quote without validity")
            << DocumentKind::quote << VatMode::standard << false << QStringList{allMentions[4]};
        QTest::newRow("quote valid until a date")
            << DocumentKind::quote << VatMode::standard << true << QStringList{allMentions[5]};
    }

    void mentions()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(VatMode, mode);
        QFETCH(bool, withValidity);
        QFETCH(QStringList, expected);
        const auto doc = document(kind, {line(QStringLiteral("Ligne 1"))});
        doc->setVatMode(mode);
        if (withValidity)
            doc->setValidUntil(day(2026, 4, 4));
        const QStringList texts = lastPage(doc).texts();
        // Every known mention is looked for, not just the expected one, so a mention printed where
        // it does not belong fails the test too.
        QStringList shown;
        for (const QString& mention : allMentions)
            if (texts.contains(mention))
                shown.append(mention);
        QCOMPARE(shown, expected);
        // The VAT cell of a line: the rate in the standard mode, a dash otherwise.
        QCOMPARE(texts.contains(QStringLiteral("21 %")), mode == VatMode::standard);
        // A dash on its own is also what an empty party prints. The check works because the
        // document has both a seller and a buyer, which leaves the VAT cell as the source of a
        // dash.
        QCOMPARE(texts.contains(QStringLiteral("—")), mode != VatMode::standard);
    }

    void payment_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<DocumentStatus>("status");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("bic");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString iban = QStringLiteral("BE68539007547034");
        const QString bic = QStringLiteral("GKCCBEBB");
        // payment() gives a draft neither number nor structured reference, so the panel has its
        // title and a request to pay on receipt, but no reference and no code to scan.
        QTest::newRow("draft invoice without due date")
            << DocumentKind::invoice << DocumentStatus::draft << false << iban << bic
            << QStringList{QStringLiteral("PAIEMENT"), QStringLiteral("À régler à réception par virement :")}
            << QStringList{QStringLiteral("PAYÉE"), QStringLiteral("Communication : +++090/9337/55493+++"),
                   QStringLiteral("Scannez pour payer")};
        QTest::newRow("issued invoice") << DocumentKind::invoice << DocumentStatus::issued << true << iban << bic
                                        << QStringList{QStringLiteral("À régler avant le 20 mars 2026 par virement :"),
                                               QStringLiteral("IBAN : BE68539007547034  ·  BIC : GKCCBEBB"),
                                               QStringLiteral("Communication : +++090/9337/55493+++"),
                                               QStringLiteral("Scannez pour payer")}
                                        << QStringList{QStringLiteral("PAYÉE")};
        // When the BIC is missing, its separator goes too: the text has to end right after the
        // IBAN.
        QTest::newRow("seller without BIC")
            << DocumentKind::invoice << DocumentStatus::issued << true << iban << QString()
            << QStringList{QStringLiteral("IBAN : BE68539007547034")} << QStringList();
        // Without an IBAN there is no account to pay to, so both the bank line and the code to
        // scan go, although the BIC is known.
        QTest::newRow("seller without IBAN")
            << DocumentKind::invoice << DocumentStatus::issued << true << QString() << bic << QStringList()
            << QStringList{
                   QStringLiteral("IBAN : BE68539007547034  ·  BIC : GKCCBEBB"), QStringLiteral("Scannez pour payer")};
        QTest::newRow("paid invoice") << DocumentKind::invoice << DocumentStatus::paid << true << iban << bic
                                      << QStringList{QStringLiteral("PAYÉE")}
                                      << QStringList{QStringLiteral("Scannez pour payer")};
        // The quote and the credit note have a due date and full bank details, so it is their kind
        // alone that keeps the payment panel away.
        QTest::newRow("quote") << DocumentKind::quote << DocumentStatus::issued << true << iban << bic << QStringList()
                               << QStringList{QStringLiteral("PAIEMENT")};
        QTest::newRow("credit note") << DocumentKind::credit << DocumentStatus::issued << true << iban << bic
                                     << QStringList() << QStringList{QStringLiteral("PAIEMENT")};
    }

    void payment()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(DocumentStatus, status);
        QFETCH(bool, due);
        QFETCH(QString, iban);
        QFETCH(QString, bic);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // No number is passed, since the fixture would then mark the document as issued. The
        // status comes from the row and is set below.
        const auto doc = document(kind, {line(QStringLiteral("Ligne 1"))});
        PartyInfo seller = PrintFixtures::seller();
        seller.iban = iban;
        seller.bic = bic;
        doc->setSeller(seller);
        if (status != DocumentStatus::draft) {
            doc->setNumber(QStringLiteral("F2026-0009"));
            doc->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        }
        doc->setStatus(status);
        // One line of 100.00 at 21 % makes 121.00, so this pays the invoice in full.
        if (status == DocumentStatus::paid)
            doc->setPaidCents(12100);
        if (due)
            doc->setDueDate(day(2026, 3, 20));
        // The page is kept in a variable because stamp below points into its items.
        const DisplayList page = lastPage(doc);
        for (const QString& text : present)
            QVERIFY2(hasText(page, text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!hasText(page, text), qPrintable(text));
        const auto* stamp = findText(page, QStringLiteral("PAYÉE"));
        // Only the paid row has a stamp; whether it is there was checked above. Page y grows
        // downwards, so a point further along the text with a smaller y means that the stamp rises
        // to the right.
        if (stamp)
            QVERIFY(stamp->transform.map(QPointF(1, 0)).y() < stamp->transform.map(QPointF(0, 0)).y());
        // The footer names the IBAN only when there is one.
        QCOMPARE(page.texts().join(QLatin1Char(' ')).contains(QStringLiteral("IBAN BE68")), !iban.isEmpty());
    }

    // When the payment code asks for less than the total (a part paid, a credit note), the payment panel says what
    // is left to pay, as the editor's row does; a settled invoice says nothing is left, an untouched one says nothing.
    void amountDue_data()
    {
        QTest::addColumn<qint64>("paidCents");
        QTest::addColumn<qint64>("creditedCents");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("qrAmount");
        // The invoice totals 522.60: 431.90 plus 21 % VAT, 90.699 rounded to 90.70. The rows take
        // from that what is paid or credited: 522.60 - 272.60 = 250.00 and 522.60 - 121.00 =
        // 401.60.
        QTest::newRow("nothing paid") << qint64(0) << qint64(0) << QString() << QStringLiteral("EUR522.60");
        QTest::newRow("part paid") << qint64(27260) << qint64(0) << Money::format(25000) << QStringLiteral("EUR250.00");
        QTest::newRow("part credited") << qint64(0) << qint64(12100) << Money::format(40160)
                                       << QStringLiteral("EUR401.60");
        // At zero the panel still says what is left, but there is no payment code. An empty
        // qrAmount stands for no payload, and an empty shown, as in the first row, for no line.
        QTest::newRow("settled") << qint64(52260) << qint64(0) << Money::format(0) << QString();
    }

    void amountDue()
    {
        QFETCH(qint64, paidCents);
        QFETCH(qint64, creditedCents);
        QFETCH(QString, shown);
        QFETCH(QString, qrAmount);
        const auto doc = document(DocumentKind::invoice, {line(QStringLiteral("Reprogrammation"), 43190)});
        doc->setSeller(PrintFixtures::seller());
        doc->setNumber(QStringLiteral("F2026-0012"));
        doc->setStatus(DocumentStatus::issued);
        doc->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        doc->setPaidCents(paidCents);
        doc->setCreditedCents(creditedCents);
        const QStringList texts = lastPage(doc).texts();
        QVERIFY(texts.contains(QStringLiteral("TOTAL TVAC")));
        // The grand total stays the full 522.60 in every row. Payments and credits change only the
        // amount left to pay.
        QVERIFY(texts.contains(Money::format(52260)));
        // All lines with this start are collected, so a line printed twice fails as well as one
        // with a wrong amount.
        QStringList dueLines;
        for (const QString& text : texts)
            if (text.startsWith(QStringLiteral("Reste à payer")))
                dueLines.append(text);
        QCOMPARE(dueLines, shown.isEmpty() ? QStringList() : QStringList{QStringLiteral("Reste à payer : ") + shown});
        // The payload is built from the same document as the page, so the printed remainder and
        // the amount a bank app would read are held to the same row.
        const std::optional<QString> payload = PaymentQR::payload(*doc);
        QCOMPARE(payload.has_value(), !qrAmount.isEmpty());
        // The payload has one field on each line. Splitting it makes the amount match a whole
        // field and not a part of one.
        if (payload)
            QVERIFY2(payload->split(u'\n').contains(qrAmount), qPrintable(*payload));
    }

    void footer_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<int>("lineCount");
        // The list has one entry for each page, so its length is also the number of pages
        // expected.
        QTest::addColumn<QList<bool>>("footerOnPage");
        QTest::newRow("invoice") << DocumentKind::invoice << 1 << QList<bool>{true};
        // Twenty lines spill over onto a second page, which shows that the footer text waits for
        // the last one.
        QTest::newRow("quote of two pages") << DocumentKind::quote << 20 << QList<bool>{false, true};
        QTest::newRow("credit note") << DocumentKind::credit << 1 << QList<bool>{false};
    }

    // The settings' footer texts on the last page of quotes and invoices; the seller of the settings on a draft
    // without a snapshot; the accent rule and identity line on every page.
    void footer()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(int, lineCount);
        QFETCH(QList<bool>, footerOnPage);
        // Declared before the context so that it is destroyed after it: the folder must still
        // exist while the store is open.
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        QVERIFY(context);
        const auto settings = BillingSettings::current(*context, std::nullopt);
        PartyInfo current;
        current.company = QStringLiteral("Atelier Courant");
        settings->setSeller(current);
        settings->setFooter(QStringLiteral("Conditions générales des factures."));
        settings->setQuoteFooter(QStringLiteral("Conditions générales des devis."));
        // Built directly and not with PrintFixtures::document, which would set a seller and hide
        // the one from the settings.
        auto doc = std::make_shared<BillingDocument>(kind);
        doc->setLines(shortLines(lineCount));
        // The document has to be in the store to reach the billing settings changed above.
        context->insert(doc);
        // For a credit note this is the invoice text, and its row expects that text to be absent.
        const QString expected = kind == DocumentKind::quote ? QStringLiteral("Conditions générales des devis.")
                                                             : QStringLiteral("Conditions générales des factures.");
        const QList<DisplayList> pages = draw(DocumentPDF::pages(doc));
        QCOMPARE(pages.size(), footerOnPage.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QCOMPARE(hasText(pages[i], expected), footerOnPage[i]);
            QVERIFY(hasText(pages[i], QStringLiteral("Atelier Courant · Belgique")));
        }
        QVERIFY(hasText(pages.first(), QStringLiteral("Atelier Courant")));

        // Once issued, the frozen seller stays whatever the settings become.
        doc->setSeller(PrintFixtures::seller());
        doc->setNumber(QStringLiteral("N-1"));
        // Emptying the seller in the settings shows that the name now comes from the document
        // itself.
        settings->setSeller(PartyInfo());
        QVERIFY(hasText(draw(DocumentPDF::pages(doc)).first(), QStringLiteral("Garage Dupont SRL")));
    }

    // A seller's identity too long for one line wraps between its parts: the e-mail address, the IBAN, the VAT
    // number and the telephone number are each read whole on one line, and every part is printed once.
    void identityLineWrapsBetweenParts_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("email");
        // Text layout may break a line after a hyphen, so this address would be cut in two if the
        // line were wrapped like ordinary text.
        QTest::newRow("hyphenated address") << QStringLiteral("Garage Dupont SRL")
                                            << QStringLiteral("jean-pierre.dupont@garage-dupont-et-fils-liege.be");
        QTest::newRow("long company") << QStringLiteral("Atelier de Reprogrammation Moteur Dupont et Fils SRL")
                                      << QStringLiteral("atelier-reprogrammation@dupont-performance.be");
    }

    void identityLineWrapsBetweenParts()
    {
        QFETCH(QString, company);
        QFETCH(QString, email);
        const auto doc = document(DocumentKind::invoice, {line(QStringLiteral("Reprogrammation"), 43190)});
        PartyInfo seller = PrintFixtures::seller();
        seller.company = company;
        seller.street = QStringLiteral("Chaussée de Louvain 1234, boîte 56");
        seller.email = email;
        seller.phone = QStringLiteral("+32 470 12 34 56");
        doc->setSeller(seller);
        doc->setNumber(QStringLiteral("F2026-0012"));
        doc->setStatus(DocumentStatus::issued);
        // The parts are listed in the order in which they are printed, since they are joined and
        // compared as one text below.
        const QStringList parts{company, QStringLiteral("Chaussée de Louvain 1234, boîte 56, 4000 Liège, Belgique"),
            QStringLiteral("TVA BE0123456749"), QStringLiteral("IBAN BE68539007547034"), email,
            QStringLiteral("+32 470 12 34 56")};
        // The identity line's lines are the last texts of the page.
        const QString whole = parts.join(QStringLiteral(" · "));
        const QStringList texts = lastPage(doc).texts();
        QStringList identity;
        // Walks back from the end of the page while each text is a piece of the whole identity,
        // and prepends it to restore the reading order. The first text that is not such a piece
        // ends the walk.
        for (qsizetype at = texts.size() - 1; at >= 0 && whole.contains(texts.at(at)); --at)
            identity.prepend(texts.at(at));
        // An identity that fitted on one line would prove nothing about wrapping, so at least two
        // lines are required.
        QVERIFY2(identity.size() > 1, qPrintable(texts.join(u'|')));
        // The separator at a line break is not printed, and the join puts it back. This gives the
        // whole only if every break fell between two parts: a break inside the e-mail address
        // would get a separator in its middle.
        QCOMPARE(identity.join(QStringLiteral(" · ")), whole);
    }

    void tallFooter_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<int>("wordsEach");
        QTest::addColumn<int>("notes");
        // The three rows reach past one page in different ways: many paragraphs of a few words,
        // fewer paragraphs of sixty words that wrap, and ninety lines of notes that come before a
        // long footer.
        QTest::newRow("invoice, a footer of short lines") << DocumentKind::invoice << 2 << 160 << 1 << 0;
        QTest::newRow("quote, wrapped paragraphs") << DocumentKind::quote << 20 << 40 << 60 << 0;
        QTest::newRow("invoice with long notes") << DocumentKind::invoice << 5 << 140 << 3 << 90;
    }

    // A footer text taller than a page continues on the next pages like the notes: nothing leaves the page or
    // overlaps, every footer line is printed once and in order after the totals, and the page counter counts the
    // footer's pages.
    void tallFooter()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(int, lineCount);
        QFETCH(int, paragraphs);
        QFETCH(int, wordsEach);
        QFETCH(int, notes);
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        QVERIFY(context);
        const auto settings = BillingSettings::current(*context, std::nullopt);
        QStringList footer;
        for (int i = 1; i <= paragraphs; ++i) {
            // The number in each heading makes the order of the paragraphs visible. The words that
            // follow run from clause0 to clause8 and repeat, so a wrapped line starts with either
            // "Condition " or "clause", which is how the loop below knows footer lines.
            QStringList clause{QStringLiteral("Condition %1 :").arg(i)};
            for (int w = 0; w < wordsEach; ++w)
                clause.append(QStringLiteral("clause%1").arg(w % 9));
            footer.append(clause.join(QLatin1Char(' ')));
        }
        // Both texts are set alike, so the same checks hold whichever of the two the kind of the
        // document uses.
        settings->setFooter(footer.join(QLatin1Char('\n')));
        settings->setQuoteFooter(footer.join(QLatin1Char('\n')));
        auto doc = std::make_shared<BillingDocument>(kind);
        doc->setLines(shortLines(lineCount));
        QStringList noteLines;
        for (int i = 1; i <= notes; ++i)
            noteLines.append(QStringLiteral("Remarque %1.").arg(i));
        doc->setNotes(noteLines.join(QLatin1Char('\n')));
        context->insert(doc);

        const QList<DisplayList> pages = draw(DocumentPDF::pages(doc));
        // With a single page nothing would be continued, and the checks below would pass without
        // testing that.
        QVERIFY(pages.size() >= 2);
        QStringList printed;
        // -1 means not found yet. The page of the totals is the last one that shows their label,
        // the footer's page the first one with a footer line.
        int totalsPage = -1;
        int firstFooterPage = -1;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QCOMPARE(layoutFaults(pages[i], 40, 34), QStringList());
            QVERIFY(hasText(pages[i], QStringLiteral("Page %1/%2").arg(i + 1).arg(pages.size())));
            // The notice of a next page has to be on every page except the last, where it would
            // point to nothing.
            QCOMPARE(hasText(pages[i], QStringLiteral("Suite page suivante…")), i < pages.size() - 1);
            if (hasText(pages[i], QStringLiteral("Total HTVA")))
                totalsPage = int(i);
            for (const QString& text : pages[i].texts()) {
                if (text.startsWith(QStringLiteral("Condition ")) || text.startsWith(QStringLiteral("clause"))) {
                    printed.append(text);
                    if (firstFooterPage < 0)
                        firstFooterPage = int(i);
                }
            }
        }
        // Wrapping drops the space at each line break, and joining the lines with spaces puts it
        // back. A line that is lost, printed twice or out of order makes the two texts differ.
        QCOMPARE(printed.join(QLatin1Char(' ')), footer.join(QLatin1Char(' ')));
        QVERIFY(totalsPage >= 0 && firstFooterPage >= totalsPage);
        // The footer ends on the last page; it starts under the notes' last line, never above it.
        QVERIFY(pages.last().texts().contains(printed.last()));
        if (notes > 0) {
            // Only the last note is looked for. The footer may start on the same page as that
            // note, but not on an earlier one.
            int lastNotePage = -1;
            for (qsizetype i = 0; i < pages.size(); ++i)
                if (hasText(pages[i], QStringLiteral("Remarque %1.").arg(notes)))
                    lastNotePage = int(i);
            QVERIFY(lastNotePage >= 0 && lastNotePage <= firstFooterPage);
        }
    }

    void emptySellerOutsideStore()
    {
        // With no store there are no settings to take a seller from, and the document has none of
        // its own. The page must still be drawn, with the country alone in the identity line and
        // no separator after it.
        auto doc = std::make_shared<BillingDocument>(DocumentKind::invoice);
        const DisplayList page = draw(DocumentPDF::pages(doc)).first();
        QVERIFY(hasText(page, QStringLiteral("Belgique")));
        QVERIFY(textsStarting(page, QStringLiteral("Belgique ·")).isEmpty());
        // Both parties are empty: each shows a dash.
        QCOMPARE(page.texts().count(QStringLiteral("—")), 2);
    }

    void defaultName_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Both a company and a name are given, and the company is the one used. The name serves
        // when the company is empty, as in the draft quote below.
        QTest::newRow("numbered invoice, company")
            << DocumentKind::invoice << QStringLiteral("F2026-0001") << QStringLiteral("Garage Martin")
            << QStringLiteral("Paul Martin") << QStringLiteral("F2026-0001 — Garage Martin.pdf");
        // A draft has no number, so its kind and "brouillon" stand in for it. Without a buyer the
        // dash goes too.
        QTest::newRow("draft credit note, no buyer") << DocumentKind::credit << QString() << QString() << QString()
                                                     << QStringLiteral("Note de crédit brouillon.pdf");
        QTest::newRow("draft quote, name")
            << DocumentKind::quote << QString() << QString() << QStringLiteral("Marie Lambert")
            << QStringLiteral("Devis brouillon — Marie Lambert.pdf");
        QTest::newRow("draft invoice") << DocumentKind::invoice << QString() << QStringLiteral("SRL") << QString()
                                       << QStringLiteral("Facture brouillon — SRL.pdf");
        // A slash in the number or the company is passed on unchanged, so the result is a name to
        // propose and may hold a character that a path takes as a separator.
        QTest::newRow("slash kept") << DocumentKind::invoice << QStringLiteral("F2026/7") << QStringLiteral("A/B")
                                    << QString() << QStringLiteral("F2026/7 — A/B.pdf");
    }

    void defaultName()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QString, number);
        QFETCH(QString, company);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        BillingDocument doc(kind);
        // A document without a number is what the draft rows need, so an empty column sets
        // nothing.
        if (!number.isEmpty())
            doc.setNumber(number);
        PartyInfo buyer;
        buyer.company = company;
        buyer.name = name;
        doc.setBuyer(buyer);
        QCOMPARE(DocumentPDF::defaultName(doc), expected);
    }
};

// The application object has to exist before a page is laid out, because Qt needs a
// QGuiApplication to measure text with fonts. The exit code is the result of qExec, which is 0
// when every test passes.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestDocumentBlocks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DocumentBlocks.moc"
