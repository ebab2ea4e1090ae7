/*
 * Checks how a document's stored kind, status and due date become a badge, and how stored VAT
 * values map to picker positions. The badge cases write raw strings into a BillingDocument and
 * compare label and colour together, at a fixed current time. The picker cases look up a mode and
 * a rate separately, with -1 meaning that no option matches. Both tables include values outside
 * the known ones, since stored text may hold anything.
 */
#include "billing/BillingOptions.h"
#include "billing/DocumentBadge.h"
#include "model/BillingDocument.h"

#include <QTest>

using Colour = DocumentBadge::Colour;

namespace {

// A fixed time keeps the overdue cases independent of the day the test runs. At 10:00 the start of
// the same day is already past, yet an invoice due that day still expects "À PAYER": lateness goes
// by day, not by hour.
const QDateTime now(QDate(2026, 3, 14), QTime(10, 0));

} // namespace

class TestDocumentBadge : public QObject {
    Q_OBJECT

private slots:
    void badge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Colour>("colour");

        const QDate yesterday(2026, 3, 13);
        const QDate today(2026, 3, 14);
        QTest::newRow("draft quote") << "quote"
                                     << "draft" << QDate() << "BROUILLON" << Colour::muted;
        QTest::newRow("issued quote") << "quote"
                                      << "issued" << QDate() << "ENVOYÉ" << Colour::accent;
        QTest::newRow("issued invoice") << "invoice"
                                        << "issued" << today << "À PAYER" << Colour::accent;
        QTest::newRow("issued credit") << "credit"
                                       << "issued" << QDate() << "ÉMISE" << Colour::accent;
        QTest::newRow("accepted") << "quote"
                                  << "accepted" << QDate() << "ACCEPTÉ" << Colour::success;
        QTest::newRow("refused") << "quote"
                                 << "refused" << QDate() << "REFUSÉ" << Colour::refused;
        QTest::newRow("invoiced") << "quote"
                                  << "invoiced" << QDate() << "FACTURÉ" << Colour::success;
        // The due date is past here and in the credited case, but a settled status wins over
        // lateness.
        QTest::newRow("paid invoice") << "invoice"
                                      << "paid" << yesterday << "PAYÉE" << Colour::success;
        QTest::newRow("refunded credit") << "credit"
                                         << "paid" << QDate() << "REMBOURSÉE" << Colour::success;
        QTest::newRow("credited") << "invoice"
                                  << "credited" << yesterday << "CRÉDITÉE" << Colour::refused;
        QTest::newRow("overdue invoice") << "invoice"
                                         << "issued" << yesterday << "EN RETARD" << Colour::overdue;
        // Only the kind differs from the overdue invoice above: a quote past its date keeps its
        // ordinary badge.
        QTest::newRow("issued quote past its date") << "quote"
                                                    << "issued" << yesterday << "ENVOYÉ" << Colour::accent;
        // Reading the unknown status as a draft also keeps the past due date from showing as
        // overdue.
        QTest::newRow("unknown status reads as draft") << "invoice"
                                                       << "lost" << yesterday << "BROUILLON" << Colour::muted;
        QTest::newRow("unknown kind reads as invoice") << "bill"
                                                       << "issued" << yesterday << "EN RETARD" << Colour::overdue;
    }

    void badge()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QDate, due);
        QFETCH(QString, label);
        QFETCH(Colour, colour);

        // The starting kind is a placeholder that setKindRaw() replaces, so the kind under test
        // goes through the raw text, including the unknown "bill".
        BillingDocument document(DocumentKind::quote);
        document.setKindRaw(kind);
        document.setStatusRaw(status);
        // An invalid QDate in the table means no due date, and the document's field is then left
        // unset.
        if (due.isValid())
            document.setDueDate(due.startOfDay());
        QCOMPARE(DocumentBadge::of(document, now), (DocumentBadge{label, colour}));
    }

    void pickerOptions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("rateIndex");
        QTest::newRow("first options") << "standard" << 21.0 << 0 << 0;
        QTest::newRow("last options") << "export" << 0.0 << 3 << 3;
        QTest::newRow("middle options") << "franchise" << 12.0 << 1 << 1;
        // The capital S must not match "standard": modes are compared with case.
        QTest::newRow("unknown values") << "Standard" << 5.5 << -1 << -1;
        // A rate 0.0001 away from 6 must already count as different, which limits the tolerance a
        // comparison may use.
        QTest::newRow("empty mode, rate near an option") << "" << 6.0001 << -1 << -1;
    }

    // A stored value off the lists selects nothing instead of being taken for the nearest option.
    void pickerOptions()
    {
        QFETCH(QString, mode);
        QFETCH(double, rate);
        QFETCH(int, modeIndex);
        QFETCH(int, rateIndex);
        // No real index is negative, so -1 keeps "no match" apart from index 0, the first option.
        QCOMPARE(BillingOptions::vatModeIndex(mode).value_or(-1), modeIndex);
        QCOMPARE(BillingOptions::vatRateIndex(rate).value_or(-1), rateIndex);
    }
};

QTEST_GUILESS_MAIN(TestDocumentBadge)
#include "tst_DocumentBadge.moc"
