/*
 * Checks which records PeriodFigures picks from a store, and in which order, for a period or for a
 * reference instant. A test fills its own FiguresFixture with records that belong in the result
 * and others that must stay out, then compares the numbers, suppliers or days late with an
 * expected list, so a missing, extra or misplaced record fails. Some fields are changed after a
 * first selection, which shows that a later one reads the current values.
 */
#include "FiguresFixture.h"

#include "billing/PeriodFigures.h"

#include <QTest>

namespace {

QStringList numbers(const QList<std::shared_ptr<BillingDocument>>& documents)
{
    // The placeholder lets a document without a number show up in a failed comparison instead of
    // reading an empty optional.
    QStringList result;
    for (const auto& document : documents)
        result.append(document->number().value_or(QStringLiteral("(none)")));
    return result;
}

AccountingPeriod march2026()
{
    // Moved by one step it gives April, which the tests use to see where excluded records go.
    return {AccountingPeriod::Kind::month, QDate(2026, 3, 1).startOfDay()};
}

} // namespace

class TestAccountingSelections : public QObject {
    Q_OBJECT

private slots:
    void documentsOfPeriod()
    {
        FiguresFixture f;
        const auto line = FiguresFixture::line(10000);
        // Inserted before number 0009 of the same day, so insertion order alone cannot give the
        // expected result.
        f.document(DocumentKind::invoice, "F2026-0010", FiguresFixture::at(2026, 3, 10), {line});
        f.document(DocumentKind::invoice, "F2026-0009", FiguresFixture::at(2026, 3, 10), {line});
        // Dated inside the month but absent from the expected list: quotes are not part of these
        // documents.
        f.document(DocumentKind::quote, "D2026-0001", FiguresFixture::at(2026, 3, 5), {line});
        f.document(DocumentKind::credit, "C2026-0001", FiguresFixture::at(2026, 3, 31, 23, 59), {line});
        f.document(DocumentKind::invoice, QString(), FiguresFixture::at(2026, 3, 12), {line});
        // The fixture ignores the date when the number is empty, so it is set afterwards. A date
        // without a number is not enough to be selected.
        auto unnumberedIssued = f.document(DocumentKind::invoice, QString(), {}, {line});
        unnumberedIssued->setIssueDate(FiguresFixture::at(2026, 3, 12));
        // The fixture stores the invalid date it is given, so the next line clears it to get a
        // number with no issue date at all.
        auto numberedWithoutDate = f.document(DocumentKind::invoice, "F2026-0099", {}, {line});
        numberedWithoutDate->setIssueDate(std::nullopt);
        // Midnight on 1 April is the end of March and so counts for April, while midnight on 1
        // March below is included.
        f.document(DocumentKind::invoice, "F2026-0020", FiguresFixture::at(2026, 4, 1), {line});
        f.document(DocumentKind::invoice, "F2026-0001", FiguresFixture::at(2026, 2, 28, 23, 59), {line});
        f.document(DocumentKind::invoice, "F2026-0002", FiguresFixture::at(2026, 3, 1), {line});
        // The raw kind is replaced after insertion, and the document is still expected among those
        // of March.
        auto proforma = f.document(DocumentKind::invoice, "P-1", FiguresFixture::at(2026, 3, 20), {line});
        proforma->setKindRaw(QStringLiteral("proforma"));
        // A credited invoice stays in the period's documents, although receivables leaves that
        // status out.
        auto credited = f.document(DocumentKind::invoice, "F2026-0011", FiguresFixture::at(2026, 3, 20), {line});
        credited->setStatus(DocumentStatus::credited);
        // Same day: code point order after composition puts "F" before the composed "É" and a full-width sign
        // (U+FF01) before an emoji (U+1F600), which UTF-16 units would order the other way.
        f.document(DocumentKind::invoice, "E\u0301-1", FiguresFixture::at(2026, 3, 25), {line});
        // In UTF-16 the emoji begins with the surrogate 0xD83D, which is below 0xFF01; hence the
        // difference in order.
        f.document(DocumentKind::invoice, "F\U0001F600", FiguresFixture::at(2026, 3, 25), {line});
        f.document(DocumentKind::invoice, "F\uFF01", FiguresFixture::at(2026, 3, 25), {line});
        // Case counts: "f" (U+0066) comes after every "F" (U+0046) and before "É" (U+00C9).
        f.document(DocumentKind::invoice, "f-1", FiguresFixture::at(2026, 3, 25), {line});

        // The issue date decides first and the number only within a day, so C2026-0001 of 31 March
        // comes last although "C" precedes "F".
        const QStringList expected{"F2026-0002", "F2026-0009", "F2026-0010", "F2026-0011", "P-1", "F\uFF01",
            "F\U0001F600", "f-1", "E\u0301-1", "C2026-0001"};
        QCOMPARE(numbers(PeriodFigures::documents(march2026(), *f.context)), expected);
        QCOMPARE(numbers(PeriodFigures::documents(march2026().shifted(1), *f.context)), QStringList{"F2026-0020"});
        // An issue date changed after a selection moves its document to its new period.
        numberedWithoutDate->setIssueDate(FiguresFixture::at(2026, 4, 2));
        QCOMPARE(numbers(PeriodFigures::documents(march2026().shifted(1), *f.context)),
            QStringList({"F2026-0020", "F2026-0099"}));
    }

    void expensesOfPeriod()
    {
        FiguresFixture f;
        const QDateTime noon = FiguresFixture::at(2026, 3, 15, 12);
        // Inserted first but expected after both "Bosch", as capitals come before small letters.
        f.expense(noon, "bosch");
        f.expense(noon, "A\u0301utoparts"); // composed "Á" comes after every ASCII letter
        f.expense(noon, "Bosch");
        f.expense(noon, "Bosch");
        f.expense(FiguresFixture::at(2026, 3, 1), "Zeta");
        f.expense(FiguresFixture::at(2026, 4, 1), "Avril");
        f.expense(FiguresFixture::at(2026, 2, 28, 23, 59), "Février");
        const auto selected = PeriodFigures::expenses(march2026(), *f.context);
        QStringList suppliers;
        for (const auto& expense : selected)
            suppliers.append(expense->supplier());
        // "Zeta" leads because its date is earlier; the supplier only orders expenses of the same
        // instant.
        QCOMPARE(suppliers, QStringList({"Zeta", "Bosch", "Bosch", "bosch", "A\u0301utoparts"}));
        // Equal keys keep the store's order.
        const auto all = f.context->fetch<Expense>();
        // The two "Bosch" have the same fields, so pointers are compared to tell them apart. They
        // were inserted third and fourth, hence indexes 2 and 3.
        QCOMPARE(selected[1], all[2]);
        QCOMPARE(selected[2], all[3]);

        // A date changed after a selection moves its expense to its new period.
        all[5]->setDate(FiguresFixture::at(2026, 3, 31, 23, 59));
        // "Zeta" moves to the first instant of April and leaves the selection, while "Avril" has
        // just moved into the last minute of March.
        all[4]->setDate(FiguresFixture::at(2026, 4, 1));
        suppliers.clear();
        for (const auto& expense : PeriodFigures::expenses(march2026(), *f.context))
            suppliers.append(expense->supplier());
        QCOMPARE(suppliers, QStringList({"Bosch", "Bosch", "bosch", "A\u0301utoparts", "Avril"}));
    }

    void paymentsOfPeriod()
    {
        FiguresFixture f;
        const auto line = FiguresFixture::line(10000);
        // Every document here is issued in January, so only the paid date can place it in March.
        const auto paid = [&](const QString& number, DocumentKind kind, qint64 cents, const QDateTime& when) {
            auto document = f.document(kind, number, FiguresFixture::at(2026, 1, 5), {line});
            document->setPaidCents(cents);
            document->setPaidDate(when);
            return document;
        };
        paid("F-late", DocumentKind::invoice, 12100, FiguresFixture::at(2026, 3, 20));
        paid("F-early", DocumentKind::invoice, 100, FiguresFixture::at(2026, 3, 2));
        // A paid date with an amount of zero is no payment.
        paid("F-zero", DocumentKind::invoice, 0, FiguresFixture::at(2026, 3, 3));
        // Quotes count here, unlike in the period's documents. This one shares its date with
        // "F-late" and is expected after it, so equal dates follow insertion order and not the
        // number.
        paid("D-quote", DocumentKind::quote, 5000, FiguresFixture::at(2026, 3, 20));
        paid("F-april", DocumentKind::invoice, 5000, FiguresFixture::at(2026, 4, 1));
        // An empty number makes a draft, which stays out even with an amount and a date in March.
        auto draft = paid("", DocumentKind::invoice, 5000, FiguresFixture::at(2026, 3, 4));
        QVERIFY(!draft->number());
        auto undated = paid("F-undated", DocumentKind::invoice, 5000, {});
        undated->setPaidDate(std::nullopt);
        QCOMPARE(
            numbers(PeriodFigures::payments(march2026(), *f.context)), QStringList({"F-early", "F-late", "D-quote"}));
    }

    void receivables()
    {
        FiguresFixture f;
        const QDate today(2026, 3, 29); // summer time starts at 2:00 that day
        const auto line = FiguresFixture::line(10000);
        // Each invoice totals 12100 cents with VAT. The day count goes back from today, a negative
        // one gives a due date ahead, and an empty one sets no due date.
        const auto open = [&](const QString& number, std::optional<int> daysAgo, int hour = 15) {
            auto document = f.document(DocumentKind::invoice, number, FiguresFixture::at(2026, 1, 2), {line});
            if (daysAgo)
                document->setDueDate(QDateTime(today.addDays(-*daysAgo), QTime(hour, 0)));
            return document;
        };
        // Due at 23:00, later than most of the reference times tried below, and still 0 days late.
        open("due-today", 0, 23);
        open("no-due-date", std::nullopt);
        open("due-yesterday", 1, 23);
        open("due-30", 30);
        open("due-31", 31, 0);
        open("due-60", 60);
        open("due-61", 61);
        open("due-90", 90);
        open("due-91", 91);
        open("due-in-5", -5, 0);
        // 12100 paid on 12100 leaves nothing due, so the invoice drops out; a full credit does the
        // same below.
        open("paid-in-full", 40)->setPaidCents(12100);
        open("credited-in-full", 40)->setCreditedCents(12100);
        auto partly = open("partly-paid", 10);
        // 12100 less 2100 leaves the 10000 checked at the end through index 6.
        partly->setPaidCents(2100);
        // Left out by its status alone, as no credited amount is recorded.
        open("credited-status", 40)->setStatus(DocumentStatus::credited);
        open("unknown-status", 3)->setStatusRaw(QStringLiteral("archived"));
        auto draft = open("", 50);
        QVERIFY(!draft->number());
        // Number, amount and an old due date are not enough: a credit note and a quote are not
        // receivables.
        f.document(DocumentKind::credit, "credit-note", FiguresFixture::at(2026, 1, 2), {line})
            ->setDueDate(QDateTime(today.addDays(-70), QTime(12, 0)));
        f.document(DocumentKind::quote, "quote", FiguresFixture::at(2026, 1, 2), {line})
            ->setDueDate(QDateTime(today.addDays(-70), QTime(12, 0)));

        // The longest overdue comes first. An invoice without a due date counts as 0 days late,
        // level with the one due today and ahead of the one due in five days.
        const QStringList expectedOrder{"due-91", "due-90", "due-61", "due-60", "due-31", "due-30", "partly-paid",
            "unknown-status", "due-yesterday", "due-today", "no-due-date", "due-in-5"};
        const QList<qint64> expectedDays{91, 90, 61, 60, 31, 30, 10, 3, 1, 0, 0, -5};
        // The time of day of the reference never changes the count, on either side of the change.
        for (const QTime& time : {QTime(0, 1), QTime(1, 59), QTime(3, 0), QTime(23, 59)}) {
            // "due-yesterday" was due at 23:00, barely an hour before the 0:01 reference, and must
            // still count one day.
            const auto found = PeriodFigures::receivables(*f.context, QDateTime(today, time));
            QStringList order;
            QList<qint64> days;
            for (const Receivable& receivable : found) {
                // Reading the number without a test relies on receivables leaving out documents
                // that have none.
                order.append(*receivable.document->number());
                days.append(receivable.daysLate);
                QCOMPARE(receivable.dueCents, receivable.document->dueCents());
            }
            QCOMPARE(order, expectedOrder);
            QCOMPARE(days, expectedDays);
            QCOMPARE(found[6].dueCents, 10000);
        }
    }

    // Whole calendar days between the due day and the reference day, whatever the hours in between.
    void daysLateAcrossSummerTime_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<qint64>("daysLate");

        // Only 31 minutes apart, but the day has changed, so this is 1 and not 0.
        QTest::newRow("spring: due the day before at 23:30")
            << FiguresFixture::at(2026, 3, 28, 23, 30) << FiguresFixture::at(2026, 3, 29, 0, 1) << qint64(1);
        QTest::newRow("spring: a week across")
            << FiguresFixture::at(2026, 3, 25) << FiguresFixture::at(2026, 4, 1, 23, 59) << qint64(7);
        // 25 October lasts 25 hours here, so 48 hours and 59 minutes pass between the two;
        // dividing by 24 hours would give 2.
        QTest::newRow("autumn: due the day before at 00:00")
            << FiguresFixture::at(2026, 10, 24) << FiguresFixture::at(2026, 10, 25, 23, 59) << qint64(1);
        // Just over six times 24 hours pass, yet the dates are seven days apart.
        QTest::newRow("autumn: a week across, late in the day")
            << FiguresFixture::at(2026, 10, 22, 23, 59) << FiguresFixture::at(2026, 10, 29, 0, 1) << qint64(7);
        QTest::newRow("due ahead across the change")
            << FiguresFixture::at(2026, 10, 30, 12) << FiguresFixture::at(2026, 10, 24, 23, 59) << qint64(-6);
        // 22:30 UTC is 00:30 on 31 March here, so the reference must be made local before its day
        // is taken.
        QTest::newRow("reference given in UTC")
            << FiguresFixture::at(2026, 3, 30) << QDateTime(QDate(2026, 3, 30), QTime(22, 30), Qt::UTC) << qint64(1);
    }

    void daysLateAcrossSummerTime()
    {
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, at);
        QFETCH(qint64, daysLate);
        FiguresFixture f;
        // 121 cents with VAT remain due, enough for the invoice to be listed.
        f.document(DocumentKind::invoice, "F-1", FiguresFixture::at(2026, 1, 2), {FiguresFixture::line(100)})
            ->setDueDate(due);
        const auto found = PeriodFigures::receivables(*f.context, at);
        // QCOMPARE leaves the test on failure, so the index below is reached only with one result.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].daysLate, daysLate);
    }

    void ageBuckets_data()
    {
        QTest::addColumn<qint64>("daysLate");
        QTest::addColumn<QString>("label");

        QTest::newRow("ahead") << qint64(-5) << "Pas encore échue";
        // Due today is not late yet and shares its text with dates ahead. The upper limits 30, 60
        // and 90 belong to the lower bucket, so 31, 61 and 91 open the next one.
        QTest::newRow("0") << qint64(0) << "Pas encore échue";
        QTest::newRow("1") << qint64(1) << "1 à 30 jours";
        QTest::newRow("30") << qint64(30) << "1 à 30 jours";
        QTest::newRow("31") << qint64(31) << "31 à 60 jours";
        QTest::newRow("60") << qint64(60) << "31 à 60 jours";
        QTest::newRow("61") << qint64(61) << "61 à 90 jours";
        QTest::newRow("90") << qint64(90) << "61 à 90 jours";
        QTest::newRow("91") << qint64(91) << "Plus de 90 jours";
        QTest::newRow("years") << qint64(4000) << "Plus de 90 jours";
    }

    void ageBuckets()
    {
        QFETCH(qint64, daysLate);
        QFETCH(QString, label);
        QCOMPARE(PeriodFigures::ageBucket(daysLate), label);
    }

    void emptyStore()
    {
        // With nothing stored, the four selections return empty lists.
        FiguresFixture f;
        QVERIFY(PeriodFigures::documents(march2026(), *f.context).isEmpty());
        QVERIFY(PeriodFigures::expenses(march2026(), *f.context).isEmpty());
        QVERIFY(PeriodFigures::payments(march2026(), *f.context).isEmpty());
        QVERIFY(PeriodFigures::receivables(*f.context, FiguresFixture::at(2026, 3, 1)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAccountingSelections)
#include "tst_AccountingSelections.moc"
