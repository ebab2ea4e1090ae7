/*
 * Checks the rules behind the document editor: totals and VAT rows, the payment card, limits and
 * edits of lines, lines made from a client's jobs, and the texts for parties and pickers. Most
 * tests build a document or line in memory, call one rule and compare the rows or cells it
 * returns; those that need clients, jobs or settings take them from BillingFixture. Amounts are
 * whole cents, while rates and discounts are percentages. Expected amounts mostly go through
 * Money::format, so those cases test the figures rather than the money format.
 */
#include "BillingFixture.h"

#include "billing/DocumentLineRules.h"
#include "billing/DocumentParties.h"
#include "billing/DocumentPayment.h"
#include "billing/DocumentTotalsRows.h"
#include "model/DocumentTotals.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/Money.h"

#include <QTest>

#include <limits>

using Row = DocumentTotalsRows::Row;
using PartyLine = DocumentParties::PartyLine;

namespace {

// Adds the discount, which the fixture's helper is not given. For example, line(1000, 21, 1.5, 10)
// is 1.5 × 1000 less 10 %, so 1350 cents net at 21 % VAT.
DocumentLine line(qint64 unitCents, double rate, double quantity = 1, double discount = 0)
{
    DocumentLine made = BillingFixture::line(unitCents, rate, quantity);
    made.discountPercent = discount;
    return made;
}

Row row(const QString& label, qint64 cents, bool strong = false)
{
    return {label, Money::format(cents), strong};
}

// The taxed base is part of the label, so a wrongly grouped base fails the comparison even when
// the VAT amount happens to be right.
QString vatLabel(double rate, qint64 baseCents)
{
    return QStringLiteral("TVA ") + Money::rate(rate) + QStringLiteral(" sur ") + Money::format(baseCents);
}

} // namespace

class TestDocumentEditorRules : public QObject {
    Q_OBJECT

private slots:
    // ---- Totals

    void totalsRows_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<VatMode>("mode");
        QTest::addColumn<QList<DocumentLine>>("lines");
        QTest::addColumn<QList<Row>>("upper");
        QTest::addColumn<QString>("mention");
        QTest::addColumn<QList<Row>>("lower");
        const auto draftInvoice = DocumentKind::invoice;

        // Without lines there is no VAT row, but both totals are still shown at zero.
        QTest::newRow("no lines") << draftInvoice << VatMode::standard << QList<DocumentLine>{}
                                  << QList<Row>{row("Total HTVA", 0)} << QString()
                                  << QList<Row>{row("Total TVAC", 0, true)};
        QTest::newRow("one rate group, base summed")
            << draftInvoice << VatMode::standard << QList<DocumentLine>{line(1000, 21), line(2000, 21)}
            << QList<Row>{row("Total HTVA", 3000), row(vatLabel(21, 3000), 630)} << QString()
            << QList<Row>{row("Total TVAC", 3630, true)};
        // The two 6 % lines are not adjacent, yet they form one group: 1500 gives 90, and 2000 at
        // 21 % gives 420. Net 3500 plus 510 makes 4010. Groups follow the rate, not the order of
        // the lines.
        QTest::newRow("highest rate first")
            << draftInvoice << VatMode::standard << QList<DocumentLine>{line(1000, 6), line(2000, 21), line(500, 6)}
            << QList<Row>{row("Total HTVA", 3500), row(vatLabel(21, 2000), 420), row(vatLabel(6, 1500), 90)}
            << QString() << QList<Row>{row("Total TVAC", 4010, true)};
        // Three lines of 1 cent: 0.21 each, rounded once for the group (0.63 → 1), not per line (0 each).
        QTest::newRow("one rounding per rate group")
            << draftInvoice << VatMode::standard << QList<DocumentLine>{line(1, 21), line(1, 21), line(1, 21)}
            << QList<Row>{row("Total HTVA", 3), row(vatLabel(21, 3), 1)} << QString()
            << QList<Row>{row("Total TVAC", 4, true)};
        // 21 % of 50 is 10.5 and becomes 11; 12 % of -50 is exactly -6. The net is 0, yet the
        // total is 5, because each group is taxed on its own and a zero net must not hide the VAT
        // rows.
        QTest::newRow("halves away from zero")
            << draftInvoice << VatMode::standard << QList<DocumentLine>{line(50, 21), line(-50, 12)}
            << QList<Row>{row("Total HTVA", 0), row(vatLabel(21, 50), 11), row(vatLabel(12, -50), -6)} << QString()
            << QList<Row>{row("Total TVAC", 5, true)};
        // 1000 × 1.5 less 10 % is 1350; its VAT of 283.5 rounds to 284. The discount is taken off
        // before VAT is worked out.
        QTest::newRow("quantity and discount")
            << DocumentKind::quote << VatMode::standard << QList<DocumentLine>{line(1000, 21, 1.5, 10)}
            << QList<Row>{row("Total HTVA", 1350), row(vatLabel(21, 1350), 284)} << QString()
            << QList<Row>{row("Total TVAC", 1634, true)};
        // Both lines carry a rate, but outside the standard mode the rates are ignored: no VAT
        // row, a total equal to the net 2000, and a legal mention instead.
        const QList<DocumentLine> mixed{line(1000, 21), line(1000, 6)};
        QTest::newRow("franchise") << draftInvoice << VatMode::franchise << mixed << QList<Row>{row("Total HTVA", 2000)}
                                   << "Régime particulier de franchise des petites entreprises — TVA non applicable."
                                   << QList<Row>{row("Total TVAC", 2000, true)};
        QTest::newRow("reverse charge")
            << draftInvoice << VatMode::reverseCharge << mixed << QList<Row>{row("Total HTVA", 2000)}
            << "Autoliquidation — Article 196 de la directive 2006/112/CE. TVA due par le preneur."
            << QList<Row>{row("Total TVAC", 2000, true)};
        QTest::newRow("export") << draftInvoice << VatMode::exportSale << mixed << QList<Row>{row("Total HTVA", 2000)}
                                << "Exonération de TVA — livraison/prestation hors Union européenne (art. 39 du Code "
                                   "TVA)."
                                << QList<Row>{row("Total TVAC", 2000, true)};
        QTest::newRow("credit note") << DocumentKind::credit << VatMode::standard << QList<DocumentLine>{line(1000, 21)}
                                     << QList<Row>{row("Total HTVA", 1000), row(vatLabel(21, 1000), 210)} << QString()
                                     << QList<Row>{row("Total crédité TVAC", 1210, true)};
    }

    void totalsRows()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(VatMode, mode);
        QFETCH(QList<DocumentLine>, lines);
        QFETCH(QList<Row>, upper);
        QFETCH(QString, mention);
        QFETCH(QList<Row>, lower);
        BillingDocument document(kind);
        document.setVatMode(mode);
        document.setLines(lines);
        const DocumentTotalsRows rows = DocumentTotalsRows::of(document);
        QCOMPARE(rows.upper, upper);
        // The mention is optional. Turning its absence into an empty string lets the table write
        // "no mention" as QString().
        QCOMPARE(rows.mention.value_or(QString()), mention);
        QCOMPARE(rows.lower, lower);
        // A numbered credit note never owes anything.
        if (kind == DocumentKind::credit) {
            // A number is what adds "Reste à payer" to an invoice, so the credit note's lower rows
            // are compared again once it has one.
            document.setNumber(QStringLiteral("NC-1"));
            QCOMPARE(DocumentTotalsRows::of(document).lower, lower);
        }
    }

    void whatIsStillToBePaid_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<qint64>("credited");
        QTest::addColumn<QList<Row>>("lower");
        // One line of 10000 cents at 21 % gives this 12100 in each case.
        const Row total = row("Total TVAC", 12100, true);
        // Without a number there is no "Reste à payer" row, since nothing is owed on a draft.
        QTest::newRow("draft invoice") << false << qint64(0) << qint64(0) << QList<Row>{total};
        QTest::newRow("unpaid") << true << qint64(0) << qint64(0)
                                << QList<Row>{total, row("Reste à payer", 12100, true)};
        // Payments and credits both reduce what is owed: 12100 - 5000 - 2100 = 5000.
        QTest::newRow("partly paid and credited")
            << true << qint64(5000) << qint64(2100) << QList<Row>{total, row("Reste à payer", 5000, true)};
        // Once nothing is left the row stays, but it is no longer strong.
        QTest::newRow("paid") << true << qint64(12100) << qint64(0) << QList<Row>{total, row("Reste à payer", 0)};
        QTest::newRow("credited") << true << qint64(0) << qint64(12100) << QList<Row>{total, row("Reste à payer", 0)};
        // The remainder stops at zero: 12100 - 20000 is shown as 0, not as -7900.
        QTest::newRow("overpaid") << true << qint64(20000) << qint64(0) << QList<Row>{total, row("Reste à payer", 0)};
    }

    void whatIsStillToBePaid()
    {
        QFETCH(bool, numbered);
        QFETCH(qint64, paid);
        QFETCH(qint64, credited);
        QFETCH(QList<Row>, lower);
        BillingDocument invoice(DocumentKind::invoice);
        invoice.setLines({line(10000, 21)});
        // The number alone separates the draft case from the others; the status is not touched
        // here.
        if (numbered)
            invoice.setNumber(QStringLiteral("F-1"));
        invoice.setPaidCents(paid);
        invoice.setCreditedCents(credited);
        QCOMPARE(DocumentTotalsRows::of(invoice).lower, lower);
    }

    // ---- Payment

    void thePaymentCard_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<qint64>("credited");
        QTest::addColumn<qint64>("full");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("invoice") << DocumentKind::invoice << qint64(0) << qint64(12100) << "Paiement"
                                 << "Payée en totalité";
        // The full amount of an invoice is its total less what was credited: 12100 - 2100 = 10000.
        // A fully credited one comes down to 0.
        QTest::newRow("partly credited invoice") << DocumentKind::invoice << qint64(2100) << qint64(10000) << "Paiement"
                                                 << "Payée en totalité";
        QTest::newRow("fully credited invoice") << DocumentKind::invoice << qint64(12100) << qint64(0) << "Paiement"
                                                << "Payée en totalité";
        // A credit note ignores the credited amount: with 500 set, the full refund is still 12100.
        QTest::newRow("credit note refunds its whole total")
            << DocumentKind::credit << qint64(500) << qint64(12100) << "Remboursement"
            << "Remboursée en totalité";
    }

    void thePaymentCard()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(qint64, credited);
        QFETCH(qint64, full);
        QFETCH(QString, title);
        QFETCH(QString, button);
        BillingDocument document(kind);
        document.setLines({line(10000, 21)});
        document.setCreditedCents(credited);
        QCOMPARE(DocumentPayment::fullAmountCents(document), full);
        QCOMPARE(DocumentPayment::title(kind), title);
        QCOMPARE(DocumentPayment::fullButton(kind), button);
        // The card is checked before and after numbering on the same document, so the number alone
        // must make it appear.
        QVERIFY(!DocumentPayment::shown(document));
        document.setNumber(QStringLiteral("X-1"));
        QVERIFY(DocumentPayment::shown(document));
    }

    void thePaidLine()
    {
        BillingDocument invoice(DocumentKind::invoice);
        invoice.setPaidDate(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
        // The line needs both an amount and a date. Here the date is set but nothing is paid;
        // further down the amount stays and the date is cleared. Each gives no line.
        QCOMPARE(DocumentPayment::paidLine(invoice), std::nullopt);
        invoice.setPaidCents(4550);
        QCOMPARE(DocumentPayment::paidLine(invoice), Money::format(4550) + QStringLiteral(" reçus le 14 mars 2026"));
        invoice.setPaidDate(std::nullopt);
        QCOMPARE(DocumentPayment::paidLine(invoice), std::nullopt);

        BillingDocument quote(DocumentKind::quote);
        // A number is not enough for a quote: it has no payment card even once numbered.
        quote.setNumber(QStringLiteral("D-1"));
        QVERIFY(!DocumentPayment::shown(quote));
    }

    // ---- Lines

    void typedValuesStayInRange_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("quantityAccepted");
        QTest::addColumn<qint64>("unitCents");
        QTest::addColumn<bool>("unitAccepted");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("discountAccepted");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("ordinary") << 1.5 << true << qint64(1000) << true << 10.0 << true;
        // The bounds themselves are accepted: a quantity of one million, a unit price of 100 000
        // 000 cents and a discount of 100 %.
        QTest::newRow("at the bounds") << 1e6 << true << qint64(100'000'000) << true << 100.0 << true;
        QTest::newRow("just beyond") << 1e6 + 0.01 << false << qint64(100'000'001) << false << 100.01 << false;
        QTest::newRow("far beyond") << 1e300 << false << std::numeric_limits<qint64>::max() << false << 1e9 << false;
        // NaN makes every ordered comparison false, so a rule written as "refuse when above the
        // maximum" would let it through; the value has to be shown to lie inside the range. Cents
        // are integers and cannot be NaN, hence the ordinary 0.
        QTest::newRow("not numbers") << nan << false << qint64(0) << true << infinity << false;
        // Quantities and unit prices may be negative, but a discount may not go below 0.
        QTest::newRow("negative") << -2.0 << true << qint64(-100) << true << -1.0 << false;
    }

    void typedValuesStayInRange()
    {
        QFETCH(double, quantity);
        QFETCH(bool, quantityAccepted);
        QFETCH(qint64, unitCents);
        QFETCH(bool, unitAccepted);
        QFETCH(double, discount);
        QFETCH(bool, discountAccepted);
        QCOMPARE(DocumentLineRules::acceptsQuantity(quantity), quantityAccepted);
        QCOMPARE(DocumentLineRules::acceptsUnitCents(unitCents), unitAccepted);
        QCOMPARE(DocumentLineRules::acceptsDiscount(discount), discountAccepted);
    }

    // At the bounds a line's net is exact, and a document of many such lines still fits 64-bit cents.
    void theBoundsKeepTotalsExact()
    {
        DocumentLine largest = line(DocumentLineRules::maxUnitCents, 21, DocumentLineRules::maxQuantity);
        // 10^8 cents times 10^6 units is 10^14 cents for one line, the largest net the bounds
        // allow.
        QCOMPARE(largest.netCents(), qint64(100'000'000) * 1'000'000);
        largest.quantity = 999'999.99;
        largest.unitCents = 99'999'999;
        QCOMPARE(largest.netCents(), qint64(99'999'998'000'000)); // 99 999 999 × 999 999,99 = …000 000,01
        const QList<DocumentLine> many(
            10'000, line(DocumentLineRules::maxUnitCents, 21, DocumentLineRules::maxQuantity));
        const DocumentTotals totals(many, VatMode::standard);
        // 10 000 lines of 10^14 make 10^18 cents. A qint64 ends near 9.2 × 10^18, so raising
        // either bound in DocumentLineRules eats directly into that margin.
        QCOMPARE(totals.netCents, qint64(1'000'000'000'000'000'000));
        // The VAT fits as well, but not every route to it does: multiplying the net by 21 in
        // 64-bit integers before dividing would need 2.1 × 10^19 and overflow.
        QCOMPARE(totals.vatCents(), qint64(210'000'000'000'000'000));
    }

    void editsFindTheirLineById()
    {
        BillingDocument document(DocumentKind::invoice);
        // The edits below look lines up by id, so the test relies on each line having its own.
        // Prices differ as well, which shows which line was changed.
        const DocumentLine first = line(100, 21), middle = line(200, 21), last = line(300, 21);
        document.setLines({first, middle, last});
        QVERIFY(DocumentLineRules::updateLine(document, middle.id, [](DocumentLine& l) { l.unitCents = 250; }));
        QCOMPARE(document.lines().at(1).unitCents, qint64(250));

        // Removal must close the gap without reordering: the first and last lines keep their
        // relative place.
        DocumentLineRules::removeLine(document, middle.id);
        QCOMPARE(document.lines().size(), 2);
        QCOMPARE(document.lines().at(0).id, first.id);
        QCOMPARE(document.lines().at(1).id, last.id);
        // A line gone meanwhile takes no write.
        const QList<DocumentLine> before = document.lines();
        // A false result tells the caller that the line no longer exists. Comparing the whole list
        // then shows that no neighbour received the 999.
        QVERIFY(!DocumentLineRules::updateLine(document, middle.id, [](DocumentLine& l) { l.unitCents = 999; }));
        QCOMPARE(document.lines(), before);
    }

    void readOnlyCells()
    {
        const DocumentLine discounted = line(1000, 21, 1.5, 12.5);
        // The total is 1000 × 1.5 less 12.5 %, that is 1312.5, rounded to 1313. The quantity uses
        // a decimal comma and carries no unit.
        QCOMPARE(DocumentLineRules::readOnlyCells(discounted, VatMode::standard),
            (DocumentLineRules::Cells{
                "1,5", Money::format(1000), Money::rate(12.5), Money::rate(21), Money::format(1313)}));
        QCOMPARE(Money::rate(12.5), QStringLiteral("12,5 %"));
        const DocumentLine plain = line(1000, 6);
        // Two different reasons give a dash here: the discount is zero, and in franchise mode the
        // rate is not shown although the line carries 6.
        QCOMPARE(DocumentLineRules::readOnlyCells(plain, VatMode::franchise),
            (DocumentLineRules::Cells{"1", Money::format(1000), "—", "—", Money::format(1000)}));
        QCOMPARE(
            DocumentLineRules::readOnlyCells(line(1000, 21, 1.5, 10), VatMode::standard).total, Money::format(1350));
    }

    // A draft's fields show the unit price as money; a rate the picker does not offer shows no rate.
    void fieldCells()
    {
        const DocumentLine priced = line(37190, 21, 1.5, 12.5);
        // Editable cells differ from the read-only ones: the unit price and discount come without
        // their signs, while the rate keeps its "%" to match the picker's text. The total is
        // formatted as in the read-only row.
        QCOMPARE(DocumentLineRules::fieldCells(priced),
            (DocumentLineRules::Cells{"1,5", "371,90", "12,5", "21 %", Money::format(priced.netCents())}));
        QCOMPARE(DocumentLineRules::fieldCells(line(4550, 6)).unitPrice, QStringLiteral("45,50"));
        // The thousands separator is U+202F, a narrow no-break space; an ordinary space would fail
        // the comparison.
        QCOMPARE(DocumentLineRules::fieldCells(line(123450, 6)).unitPrice, QStringLiteral("1\u202F234,50"));
        // A zero discount reads "0" in a field, where the read-only row shows a dash. The rate 7
        // leaves its cell empty, but the line's net is still shown.
        QCOMPARE(DocumentLineRules::fieldCells(line(4500, 7)),
            (DocumentLineRules::Cells{"1", "45,00", "0", QString(), Money::format(4500)}));
    }

    void jobsOfTheClient()
    {
        BillingFixture f;
        auto client = f.client();
        const auto vehicle = [&](const QString& brand, const QString& plate) {
            auto made = std::make_shared<Vehicle>();
            made->setBrand(brand);
            made->setPlate(plate);
            f.context->insert(made);
            made->setClient(client);
            return made;
        };
        const auto job = [&](const std::shared_ptr<Vehicle>& on, int dayOfMonth, const QString& service) {
            auto made = std::make_shared<Job>();
            made->setDate(BillingFixture::day(2026, 3, dayOfMonth));
            made->setService(service);
            made->setStage(QStringLiteral("—"));
            made->setPrice(121.0);
            f.context->insert(made);
            made->setVehicle(on);
            return made;
        };
        // The plate is stored in lower case and the other vehicle has none. The label expected
        // further down has the plate in capitals.
        const auto golf = vehicle(QStringLiteral("Volkswagen"), QStringLiteral("1-abc-123"));
        const auto clio = vehicle(QStringLiteral("Renault"), QString());
        // Jobs are added out of date order, with one on the 8th for each vehicle, so the expected
        // list tests both the sorting and the order within one date.
        job(golf, 3, QStringLiteral("Stage 1"));
        job(golf, 8, QStringLiteral("EGR off"));
        job(clio, 12, QStringLiteral("Vidange"));
        job(clio, 8, QStringLiteral("AdBlue"));

        QStringList labels;
        for (const auto& entry : DocumentLineRules::jobEntries(*client))
            labels.append(entry.label);
        // Newest first across vehicles; one date keeps the client's order (the first vehicle's job first).
        QCOMPARE(labels,
            QStringList({"12 mars 2026 — Vidange — Renault", "8 mars 2026 — EGR off — Volkswagen",
                "8 mars 2026 — AdBlue — Renault", "3 mars 2026 — Stage 1 — Volkswagen"}));

        auto document = f.draft(DocumentKind::invoice, {}, client);
        const auto settings = f.settings();
        const auto entries = DocumentLineRules::jobEntries(*client);
        // Entry 3 is the oldest job, on the first vehicle, and entry 0 the newest, on the second.
        // The first job added gives the empty document its vehicle label; later jobs from another
        // vehicle leave that label alone.
        DocumentLineRules::addJob(*document, *entries.at(3).job, *settings);
        QCOMPARE(document->vehicleLabel(), QStringLiteral("Volkswagen · 1-ABC-123"));
        DocumentLineRules::addJob(*document, *entries.at(0).job, *settings);
        DocumentLineRules::addJob(*document, *entries.at(0).job, *settings);
        QCOMPARE(document->vehicleLabel(), QStringLiteral("Volkswagen · 1-ABC-123"));
        // Adding the same job twice gives two lines: repeats are neither merged nor refused, so
        // one job plus a repeated one makes three.
        QCOMPARE(document->lines().size(), 3);
        // The job's price of 121.00 includes VAT, while a line holds the net: 121 / 1.21 = 100.00,
        // or 10000 cents.
        QCOMPARE(document->lines().at(1).unitCents, qint64(10000));
        // Jobs bring their dates into the entry labels, but adding them leaves the document's
        // service date unset.
        QVERIFY(!document->serviceDate());
    }

    void aNewLineTakesTheDefaultRate()
    {
        BillingFixture f;
        // The rate is set before the line is made, because emptyLine() reads the settings at that
        // moment.
        f.settings()->setDefaultVatRate(6);
        const DocumentLine made = DocumentLineRules::emptyLine(*f.settings());
        QCOMPARE(made.vatRate, 6.0);
        QCOMPARE(made.quantity, 1.0);
        QCOMPARE(made.unitCents, qint64(0));
        QVERIFY(made.description.isEmpty());
        // Two new lines with the same contents must still have different ids, or updateLine() and
        // removeLine() could not tell them apart.
        QVERIFY(made.id != DocumentLineRules::emptyLine(*f.settings()).id);
    }

    // ---- Parties

    void partyBlocks_data()
    {
        QTest::addColumn<PartyInfo>("party");
        QTest::addColumn<QList<PartyLine>>("expected");
        using Style = PartyLine::Style;
        PartyInfo empty;
        QTest::newRow("empty party") << empty << QList<PartyLine>{{"Aucun client choisi", Style::empty}};
        PartyInfo named;
        named.name = QStringLiteral("Anne Lebrun");
        // The country is cleared explicitly, so the single expected line does not depend on what a
        // new PartyInfo holds there.
        named.country = QString();
        QTest::newRow("name only") << named << QList<PartyLine>{{"Anne Lebrun", Style::title}};
        // Starts from the named party and adds the rest. With a company present, the company
        // becomes the title and the person's name moves to the second line; alone, as in the
        // previous case, the name is the title.
        PartyInfo full = named;
        full.company = QStringLiteral("Garage du Pont");
        full.street = QStringLiteral("Rue Haute 1");
        full.postalCode = QStringLiteral("4000");
        full.city = QStringLiteral("Liège");
        full.country = QStringLiteral("Belgique");
        full.vatNumber = QStringLiteral("BE0123456749");
        // Postal code and city share one line, and the VAT number gets its "TVA : " prefix here
        // rather than in the stored value.
        QTest::newRow("company and name")
            << full
            << QList<PartyLine>{{"Garage du Pont", Style::title}, {"Anne Lebrun", Style::name},
                   {"Rue Haute 1", Style::detail}, {"4000 Liège", Style::detail}, {"Belgique", Style::detail},
                   {"TVA : BE0123456749", Style::detail}};
    }

    void partyBlocks()
    {
        QFETCH(PartyInfo, party);
        QFETCH(QList<PartyLine>, expected);
        // The second argument is the text for a party with nothing to show; the empty case expects
        // it back as one line in the empty style.
        QCOMPARE(DocumentParties::partyLines(party, DocumentParties::noClient), expected);
    }

    void pickerEntries()
    {
        BillingFixture f;
        auto company = std::make_shared<Client>();
        company->setCompany(QStringLiteral("Transports Delvaux"));
        f.context->insert(company);
        // This client has no first or last name, so the company stands in for the person's name
        // and appears on both sides of the dash.
        QCOMPARE(DocumentParties::clientEntry(*company), QStringLiteral("Transports Delvaux — Transports Delvaux"));
        auto person = f.client();
        QCOMPARE(DocumentParties::clientEntry(*person), QStringLiteral("Anne Lebrun"));
        // A client without vehicles gives an empty list, with no placeholder entry in it.
        QVERIFY(DocumentParties::vehicleEntries(*person).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocumentEditorRules)
#include "tst_DocumentEditorRules.moc"
