/*
 * Checks how billing documents move through their life: quotes become invoices, invoices are
 * credited, and payments or quote outcomes change a status. The tests build documents in a fresh
 * BillingFixture, act on them through BillingService and read the result back from the document
 * itself. Making a follow-up draft leaves its source untouched; it is validating that draft which
 * marks the quote as invoiced or adds to the credited amount of the invoice, so the order of steps
 * matters. The status tests start from amounts and statuses set by hand, while the last test walks
 * the whole chain.
 */
#include "ValidationFixture.h"

#include <QTest>

using namespace ValidationFixture;

namespace {

// A document of the kind holding 100.00 € + 21 % (121.00 €) unless told otherwise, numbered or not, with what is
// credited and paid.
std::shared_ptr<BillingDocument> document(BillingFixture& f, DocumentKind kind, bool numbered, DocumentStatus status,
    qint64 credited, qint64 paid, qint64 unitCents = 10000)
{
    // There is no client and a single line, so the total depends on unitCents alone: 10000 gives
    // 10000 + 2100 = 12100, -5000 gives -6050 and 0 gives 0.
    auto made = f.draft(kind, {BillingFixture::line(unitCents)}, nullptr);
    if (numbered)
        made->setNumber(QStringLiteral("X-1"));
    // Status and amounts go in through plain setters, so a test can start from a pair that
    // disagrees, such as a paid status with only 5000 of 12100 paid, and see the service settle
    // it.
    made->setStatus(status);
    made->setCreditedCents(credited);
    made->setPaidCents(paid);
    return made;
}

} // namespace

// Qt Test calls the private slots in turn. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row. Numbers start again at 1 in each test because the
// fixture holds the counters.
class TestBillingLifecycle : public QObject {
    Q_OBJECT

private slots:
    // Fills nearly every field of a quote with a recognisable value, so that each one can be seen
    // either to reach the invoice or to stay behind.
    void invoiceFromAQuote()
    {
        BillingFixture f;
        // The terms in the settings (21 days) differ from those of the quote (60 days), which
        // tells where the invoice takes its own from.
        f.settings()->setPaymentTermsDays(21);
        const auto quote = f.readyDraft(DocumentKind::quote);
        QList<DocumentLine> lines{BillingFixture::line(10000), BillingFixture::line(2500, 6, 2)};
        // The discount and the second VAT rate make the two lines differ in more than their price,
        // so a field lost in copying shows up in the comparison below.
        lines[1].discountPercent = 10;
        quote->setLines(lines);
        quote->setVatMode(VatMode::franchise);
        quote->setPaymentTermsDays(60);
        quote->setVehicleLabel(QStringLiteral("Audi A3 · 1-ABC-234"));
        quote->setServiceDate(BillingFixture::day(2026, 3, 2));
        quote->setNotes(QStringLiteral("Pièces comprises."));
        quote->setInternalNote(QStringLiteral("Client pressé"));
        PartyInfo buyer;
        buyer.name = QStringLiteral("Anne Lebrun");
        quote->setBuyer(buyer);
        // Validation gives the quote its number and issue date, both of which the invoice must
        // then refer to.
        QVERIFY(validateLocally(f, quote).ok());

        const auto made = BillingService::invoice(*quote, *f.context);
        // The draft comes back already belonging to the context that was passed in.
        QCOMPARE(made->modelContext(), f.context.get());
        QCOMPARE(made->kind(), DocumentKind::invoice);
        QCOMPARE(made->status(), DocumentStatus::draft);
        QCOMPARE(made->client(), quote->client());
        QCOMPARE(made->lines().size(), 2);
        for (int i = 0; i < 2; ++i) {
            DocumentLine copy = made->lines()[i];
            // A copied line needs an id of its own. Once that is checked, the old id is put back
            // in the local copy so that one comparison covers all the other fields of the line.
            QVERIFY(copy.id != lines[i].id);
            copy.id = lines[i].id;
            QCOMPARE(copy, lines[i]);
        }
        QCOMPARE(made->vatMode(), VatMode::franchise);
        // 21 and not 60: payment terms come from the current settings, while the VAT mode,
        // vehicle, service date and notes come from the quote.
        QCOMPARE(made->paymentTermsDays(), 21);
        QCOMPARE(made->vehicleLabel(), quote->vehicleLabel());
        QCOMPARE(made->serviceDate(), quote->serviceDate());
        QCOMPARE(made->notes(), quote->notes());
        // The internal note stays with the quote, and the buyer and seller snapshots stay empty on
        // the draft even though the quote had a buyer set.
        QCOMPARE(made->internalNote(), QString());
        QVERIFY(!made->buyer());
        QVERIFY(!made->seller());
        QCOMPARE(made->relatedUUID(), quote->uuid());
        QCOMPARE(made->relatedNumber(), QStringLiteral("D2026-0001"));
        QCOMPARE(made->relatedDate(), BillingFixture::day(2026, 3, 14));
        // Still issued and not invoiced, since the invoice is only a draft at this point.
        QCOMPARE(quote->status(), DocumentStatus::issued);
    }

    void creditNoteForAnInvoice()
    {
        BillingFixture f;
        const auto invoice = f.readyDraft();
        invoice->setServiceDate(BillingFixture::day(2026, 3, 2));
        invoice->setNotes(QStringLiteral("Merci."));
        invoice->setVehicleLabel(QStringLiteral("Golf"));
        QVERIFY(validateLocally(f, invoice).ok());

        // The invoice is validated first, so there is a number and an issue date for the credit
        // note to link to.
        const auto made = BillingService::creditNote(*invoice, *f.context);
        QCOMPARE(made->kind(), DocumentKind::credit);
        QCOMPARE(made->client(), invoice->client());
        QCOMPARE(made->lines().size(), 1);
        QVERIFY(made->lines().first().id != invoice->lines().first().id);
        QCOMPARE(made->lines().first().unitCents, 10000);
        // Unlike an invoice made from a quote, a credit note takes over the buyer of its source.
        QCOMPARE(made->buyer(), invoice->buyer());
        QCOMPARE(made->vehicleLabel(), QStringLiteral("Golf"));
        // The service date and the notes belong to the invoice and are not carried over, although
        // both were set on it.
        QVERIFY(!made->serviceDate());
        QCOMPARE(made->notes(), QString());
        QCOMPARE(made->relatedUUID(), invoice->uuid());
        QCOMPARE(made->relatedNumber(), invoice->number());
        QCOMPARE(made->relatedDate(), invoice->issueDate());

        // A draft source gives a link without number or date; deleting the new draft leaves the source as it was.
        const auto draftSource = f.readyDraft();
        const auto fromDraft = BillingService::creditNote(*draftSource, *f.context);
        QVERIFY(!fromDraft->relatedNumber());
        QVERIFY(!fromDraft->relatedDate());
        f.context->remove(made);
        QCOMPARE(invoice->status(), DocumentStatus::issued);
        QCOMPARE(invoice->creditedCents(), 0);
    }

    // Each row gives a document in some state and the status expected after refreshStatus. The
    // total is 12100 throughout, so an amount of 12099 or 12100 marks the boundary.
    void statusRule_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<DocumentStatus>("before");
        QTest::addColumn<qint64>("credited");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<DocumentStatus>("after");
        const auto invoice = DocumentKind::invoice;
        const auto credit = DocumentKind::credit;
        const auto quote = DocumentKind::quote;
        using S = DocumentStatus;
        // An unnumbered draft and a quote keep their status whatever was paid: the rule works on
        // numbered invoices and credit notes.
        QTest::newRow("draft invoice paid in full")
            << invoice << false << S::draft << qint64(0) << qint64(12100) << S::draft;
        QTest::newRow("quote") << quote << true << S::accepted << qint64(0) << qint64(12100) << S::accepted;
        // The status can also go backwards: 5000 does not cover 12100, so an invoice marked paid
        // returns to issued.
        QTest::newRow("invoice half paid") << invoice << true << S::paid << qint64(0) << qint64(5000) << S::issued;
        QTest::newRow("invoice paid") << invoice << true << S::issued << qint64(0) << qint64(12100) << S::paid;
        QTest::newRow("invoice credited and paid")
            << invoice << true << S::paid << qint64(12100) << qint64(12100) << S::credited;
        // Credit and payment add up: 10000 + 2100 = 12100 settles the invoice. The result is paid,
        // not credited, because the credit alone falls short of the total.
        QTest::newRow("invoice part credited, rest paid")
            << invoice << true << S::issued << qint64(10000) << qint64(2100) << S::paid;
        QTest::newRow("invoice credited") << invoice << true << S::issued << qint64(12100) << qint64(0) << S::credited;
        // With nothing credited any more, a credited invoice becomes issued again.
        QTest::newRow("invoice credit withdrawn")
            << invoice << true << S::credited << qint64(0) << qint64(0) << S::issued;
        // For a credit note the paid amount is the refund. It counts as paid at 12100 and as
        // issued at 12099.
        QTest::newRow("credit note refunded") << credit << true << S::issued << qint64(0) << qint64(12100) << S::paid;
        QTest::newRow("credit note part refunded")
            << credit << true << S::paid << qint64(0) << qint64(12099) << S::issued;
    }

    void statusRule()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(bool, numbered);
        QFETCH(DocumentStatus, before);
        QFETCH(qint64, credited);
        QFETCH(qint64, paid);
        QFETCH(DocumentStatus, after);
        BillingFixture f;
        const auto d = document(f, kind, numbered, before, credited, paid);
        BillingService::refreshStatus(*d);
        QCOMPARE(d->status(), after);
    }

    // Totals of every sign: credited only when something was credited and it covers the total, before paid.
    void statusRuleAcrossTotals_data()
    {
        QTest::addColumn<qint64>("unitCents");
        QTest::addColumn<qint64>("credited");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<DocumentStatus>("after");
        using S = DocumentStatus;
        QTest::newRow("negative, payment recorded") << qint64(-5000) << qint64(0) << qint64(100) << S::paid;
        // The total is -6050, and zero credited plus zero paid already covers it, so the invoice
        // counts as paid without any payment.
        QTest::newRow("negative, nothing") << qint64(-5000) << qint64(0) << qint64(0) << S::paid;
        // One cent is above zero and covers -6050, which is enough for credited to win over paid.
        QTest::newRow("negative, one cent credited") << qint64(-5000) << qint64(1) << qint64(0) << S::credited;
        QTest::newRow("zero, payment recorded") << qint64(0) << qint64(0) << qint64(100) << S::paid;
        // A zero total still needs a credited amount above zero to become credited; without one,
        // the row above ends as paid.
        QTest::newRow("zero, credited") << qint64(0) << qint64(100) << qint64(0) << S::credited;
        QTest::newRow("positive, paid") << qint64(10000) << qint64(0) << qint64(12100) << S::paid;
        QTest::newRow("positive, credited and paid") << qint64(10000) << qint64(12100) << qint64(100) << S::credited;
        QTest::newRow("positive, one cent short") << qint64(10000) << qint64(12099) << qint64(0) << S::issued;
    }

    void statusRuleAcrossTotals()
    {
        QFETCH(qint64, unitCents);
        QFETCH(qint64, credited);
        QFETCH(qint64, paid);
        QFETCH(DocumentStatus, after);
        BillingFixture f;
        const auto d = document(f, DocumentKind::invoice, true, DocumentStatus::issued, credited, 0, unitCents);
        // The document starts with nothing paid and the payment is recorded through the service,
        // which shows that recordPayment refreshes the status by itself.
        BillingService::recordPayment(*d, paid, f.clock.now());
        QCOMPARE(d->status(), after);
    }

    void payments()
    {
        BillingFixture f;
        const QDateTime when = BillingFixture::day(2026, 3, 20);
        const auto invoice = document(f, DocumentKind::invoice, true, DocumentStatus::issued, 0, 0);

        // A payment of 5000 out of 12100 is stored with its date but leaves the invoice open.
        BillingService::recordPayment(*invoice, 5000, when);
        QCOMPARE(invoice->paidCents(), 5000);
        QCOMPARE(invoice->paidDate(), when);
        QCOMPARE(invoice->status(), DocumentStatus::issued);
        // The amount replaces the earlier one: the total paid so far.
        BillingService::recordPayment(*invoice, 12100, when.addDays(1));
        QCOMPARE(invoice->paidCents(), 12100);
        QCOMPARE(invoice->paidDate(), when.addDays(1));
        QCOMPARE(invoice->status(), DocumentStatus::paid);
        // Recording zero takes the payment back: the date is cleared with the amount, and the
        // invoice is open again.
        BillingService::recordPayment(*invoice, 0, when);
        QCOMPARE(invoice->paidCents(), 0);
        QVERIFY(!invoice->paidDate());
        QCOMPARE(invoice->status(), DocumentStatus::issued);
        // A negative amount is stored as zero, with no date.
        BillingService::recordPayment(*invoice, -300, when);
        QCOMPARE(invoice->paidCents(), 0);
        QVERIFY(!invoice->paidDate());

        // A draft keeps the amount and date it is given, but its status does not move.
        const auto draft = document(f, DocumentKind::invoice, false, DocumentStatus::draft, 0, 0);
        BillingService::recordPayment(*draft, 12100, when);
        QCOMPARE(draft->paidCents(), 12100);
        QCOMPARE(draft->paidDate(), when);
        QCOMPARE(draft->status(), DocumentStatus::draft);
    }

    void quoteOutcomes_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<DocumentStatus>("before");
        QTest::addColumn<DocumentStatus>("given");
        QTest::addColumn<DocumentStatus>("after");
        using S = DocumentStatus;
        const auto quote = DocumentKind::quote;
        // A numbered quote can change its outcome freely, from accepted to refused or back to
        // issued, which stands for no answer yet.
        QTest::newRow("accepted") << quote << true << S::issued << S::accepted << S::accepted;
        QTest::newRow("refused") << quote << true << S::accepted << S::refused << S::refused;
        QTest::newRow("back to pending") << quote << true << S::accepted << S::issued << S::issued;
        // Three cases ignore the outcome: a quote that is still a draft, one already invoiced, and
        // a document that is not a quote.
        QTest::newRow("draft quote") << quote << false << S::draft << S::accepted << S::draft;
        QTest::newRow("invoiced quote") << quote << true << S::invoiced << S::refused << S::invoiced;
        QTest::newRow("invoice") << DocumentKind::invoice << true << S::issued << S::accepted << S::issued;
    }

    void quoteOutcomes()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(bool, numbered);
        QFETCH(DocumentStatus, before);
        QFETCH(DocumentStatus, given);
        QFETCH(DocumentStatus, after);
        BillingFixture f;
        const auto d = document(f, kind, numbered, before, 0, 0);
        BillingService::setQuoteOutcome(*d, given);
        QCOMPARE(d->status(), after);
    }

    // Quote, invoice, payments and credit note, each step through the service as the editor takes it.
    void fromQuoteToCreditNote()
    {
        BillingFixture f;
        const auto quote = f.readyDraft(DocumentKind::quote);
        // The quote must be validated before an outcome is given, as a draft would ignore it.
        QVERIFY(validateLocally(f, quote).ok());
        BillingService::setQuoteOutcome(*quote, DocumentStatus::accepted);

        const auto invoice = BillingService::invoice(*quote, *f.context);
        QVERIFY(validateLocally(f, invoice).ok());
        QCOMPARE(quote->status(), DocumentStatus::invoiced);
        // Once invoiced, the quote no longer takes an outcome, so this refusal changes nothing.
        BillingService::setQuoteOutcome(*quote, DocumentStatus::refused);
        QCOMPARE(quote->status(), DocumentStatus::invoiced);

        BillingService::recordPayment(*invoice, 5000, f.clock.now());
        QCOMPARE(invoice->status(), DocumentStatus::issued);
        // 12100 - 5000 = 7100 remains to be paid.
        QCOMPARE(invoice->dueCents(), 7100);
        BillingService::recordPayment(*invoice, 12100, f.clock.now());
        QCOMPARE(invoice->status(), DocumentStatus::paid);

        const auto credit = BillingService::creditNote(*invoice, *f.context);
        // The credit note is still a draft, so the invoice stays paid; validating it brings the
        // credited amount to 12100.
        QCOMPARE(invoice->status(), DocumentStatus::paid);
        QVERIFY(validateLocally(f, credit).ok());
        QCOMPARE(invoice->creditedCents(), 12100);
        QCOMPARE(invoice->status(), DocumentStatus::credited);
        // Taking the payment back does not reopen the invoice, because the credit of 12100 covers
        // the total without it.
        BillingService::recordPayment(*invoice, 0, f.clock.now());
        QCOMPARE(invoice->status(), DocumentStatus::credited);

        BillingService::recordPayment(*credit, grossCents(*credit), f.clock.now());
        QCOMPARE(credit->status(), DocumentStatus::paid);
        // Each kind has its own counter for the year, and each of the three validations used
        // exactly one number.
        QCOMPARE(f.settings()->localCounters(),
            (QMap<QString, qint64>{{QStringLiteral("quote|2026"), 1}, {QStringLiteral("invoice|2026"), 1},
                {QStringLiteral("credit|2026"), 1}}));
    }
};

// The test runs with a QCoreApplication and no GUI. The moc file is included after it because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestBillingLifecycle)
#include "tst_BillingLifecycle.moc"
