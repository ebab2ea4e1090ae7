#include "FiguresFixture.h"

#include "billing/PeriodFigures.h"

#include <QTest>

namespace {

constexpr auto invoice = DocumentKind::invoice;
constexpr auto credit = DocumentKind::credit;

QDateTime in2026(int month, int day)
{
    return FiguresFixture::at(2026, month, day);
}

} // namespace

class TestClientListings : public QObject {
    Q_OBJECT

private slots:
    void annualListing()
    {
        FiguresFixture f;
        using F = FiguresFixture;
        const auto sale = [&](DocumentKind kind, const QDateTime& issued, qint64 netCents, const QString& vat,
                              const QString& company, VatMode mode = VatMode::standard) {
            return f.sale(kind, issued, netCents, vat, company, mode);
        };
        // 300.00 € less a 60.00 € credit note: 240.00 €, not listed.
        sale(invoice, in2026(2, 1), 30000, "BE0111111111", "Zeta");
        sale(credit, in2026(3, 1), 6000, "BE0111111111", "Zeta");
        // One number typed three ways; the earliest document names the row, whatever the store's order.
        sale(invoice, in2026(6, 1), 10000, "be0123456789", "Nom plus récent");
        sale(invoice, in2026(1, 15), 10000, "BE 0123.456.789", "garage Beta");
        sale(invoice, in2026(9, 1), 5000, "be-0123 456 789", "");
        // Exactly 250.00 € is listed, 249.99 € is not.
        sale(invoice, in2026(4, 1), 24999, "BE0222222222", "Juste sous");
        sale(invoice, in2026(4, 1), 25000, "BE0333333333", "Garage Gamma");
        // The VAT is the signed sum of invoices and credit notes: 400.00 € at 21 % less 100.00 €.
        sale(invoice, in2026(5, 1), 40000, "BE0444444444", "Alpha");
        sale(credit, in2026(5, 2), 10000, "BE0444444444", "Alpha");
        // A reverse-charge sale to a Belgian number still counts here.
        sale(invoice, in2026(5, 3), 50000, "BE0555555555", "Delta", VatMode::reverseCharge);
        // Not Belgian numbers, no number, another year, a quote: none counts.
        sale(invoice, in2026(5, 4), 90000, "NL123456789B01", "Pays-Bas");
        f.document(invoice, "N900", in2026(5, 4), {F::line(90000)}, VatMode::standard, "", "Sans numéro")
            ->setBuyer(std::nullopt);
        sale(invoice, FiguresFixture::at(2025, 12, 31, 23, 59), 90000, "BE0666666666", "L'an passé");
        sale(invoice, FiguresFixture::at(2027, 1, 1), 90000, "BE0666666666", "L'an prochain");
        sale(DocumentKind::quote, in2026(5, 5), 90000, "BE0777777777", "Devis");
        // The company of spaces counts as set; an empty company gives the buyer's name.
        sale(invoice, in2026(7, 1), 30000, "BE0888888888", "  ");
        sale(invoice, in2026(7, 2), 30000, "BE0999999999", "");

        const QList<CustomerTotal> expected{
            {"BE0999999999", "Anne Lebrun", 30000, 6300},
            {"BE0888888888", "  ", 30000, 6300},
            {"BE0444444444", "Alpha", 30000, 6300},
            {"BE0555555555", "Delta", 50000, 0},
            {"BE0123456789", "garage Beta", 25000, 5250},
            {"BE0333333333", "Garage Gamma", 25000, 5250},
        };
        const auto listing = PeriodFigures::annualCustomerListing(2026, *f.context);
        // Rows are ordered by name without regard to case; the locale decides where spaces go.
        QCOMPARE(listing.size(), expected.size());
        for (const CustomerTotal& row : expected)
            QVERIFY2(listing.contains(row), qPrintable(row.vatNumber));
        const auto position = [&](const QString& vat) {
            return std::find_if(listing.begin(), listing.end(), [&](const CustomerTotal& r) {
                return r.vatNumber == vat;
            }) - listing.begin();
        };
        QVERIFY(position("BE0444444444") < position("BE0999999999"));
        QVERIFY(position("BE0999999999") < position("BE0123456789"));
        QVERIFY(position("BE0123456789") < position("BE0333333333"));
        QVERIFY(position("BE0555555555") < position("BE0123456789"));

        QVERIFY(PeriodFigures::annualCustomerListing(2024, *f.context).isEmpty());
    }

    void intraCommunityListing()
    {
        FiguresFixture f;
        const auto sale = [&](DocumentKind kind, const QDateTime& issued, qint64 netCents, const QString& vat,
                              const QString& company, VatMode mode = VatMode::reverseCharge) {
            return f.sale(kind, issued, netCents, vat, company, mode);
        };
        sale(invoice, in2026(1, 10), 100000, "nl 1234.56789.b01", "Garage Amsterdam");
        sale(invoice, in2026(2, 10), 20000, "NL123456789B01", "Autre nom");
        sale(credit, in2026(3, 10), 10000, "NL123456789B01", "Garage Amsterdam");
        sale(invoice, in2026(1, 11), 70000, "GB 123 4567 89", "London Tuning");
        sale(invoice, in2026(1, 12), 60000, "CHE-123.456.789", "Zürich Motoren");
        // Cancelled exactly by its credit note: no row.
        sale(invoice, in2026(1, 13), 30000, "DE123456789", "Berlin");
        sale(credit, in2026(2, 13), 30000, "DE123456789", "Berlin");
        // Not in the listing: a Belgian number, a number of two characters, no number, the standard mode, the
        // next quarter.
        sale(invoice, in2026(1, 14), 40000, "BE0123456789", "Liège");
        sale(invoice, in2026(1, 15), 40000, "F-R", "Trop court");
        sale(invoice, in2026(1, 16), 40000, "", "Sans TVA");
        sale(invoice, in2026(1, 17), 40000, "FR12345678901", "Paris", VatMode::standard);
        sale(invoice, in2026(4, 1), 40000, "ES12345678Z", "Madrid");

        const AccountingPeriod quarter{AccountingPeriod::Kind::quarter, QDate(2026, 1, 1).startOfDay()};
        const QList<CustomerTotal> expected{
            {"CHE123456789", "Zürich Motoren", 60000, 0},
            {"GB123456789", "London Tuning", 70000, 0},
            {"NL123456789B01", "Garage Amsterdam", 110000, 0},
        };
        QCOMPARE(PeriodFigures::intraCommunityListing(quarter, *f.context), expected);
        QCOMPARE(PeriodFigures::intraCommunityListing(quarter.shifted(1), *f.context),
            (QList<CustomerTotal>{{"ES12345678Z", "Madrid", 40000, 0}}));
        // The annual listing keeps the Belgian one only.
        QCOMPARE(PeriodFigures::annualCustomerListing(2026, *f.context),
            (QList<CustomerTotal>{{"BE0123456789", "Liège", 40000, 0}}));
    }

    void vatNumbersOrderedByCodePoints()
    {
        FiguresFixture f;
        const auto line = FiguresFixture::line(10000);
        const QDateTime day = in2026(1, 10);
        // Letters outside ASCII are letters too; code point order puts "Ω" (U+03A9) after "Z".
        f.document(invoice, "N1", day, {line}, VatMode::reverseCharge, "\u03A9X123", "Grèce");
        f.document(invoice, "N2", day, {line}, VatMode::reverseCharge, "ZA123", "Afrique du Sud");
        f.document(invoice, "N3", day, {line}, VatMode::reverseCharge, "AT123", "Autriche");
        QStringList order;
        for (const CustomerTotal& row : PeriodFigures::intraCommunityListing(
                 {AccountingPeriod::Kind::month, QDate(2026, 1, 1).startOfDay()}, *f.context))
            order.append(row.vatNumber);
        QCOMPARE(order, QStringList({"AT123", "ZA123", "\u03A9X123"}));
    }

    void emptyStore()
    {
        FiguresFixture f;
        QVERIFY(PeriodFigures::annualCustomerListing(2026, *f.context).isEmpty());
        QVERIFY(PeriodFigures::intraCommunityListing(
            {AccountingPeriod::Kind::year, QDate(2026, 1, 1).startOfDay()}, *f.context)
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClientListings)
#include "tst_ClientListings.moc"
