/*
 * Checks how a draft becomes a numbered, issued document when it is validated in local mode. Rows
 * of builder functions or values prepare a draft in a fresh fixture, validation runs on it, and
 * the tests then compare the error or the fields, the counters kept in the settings, and what the
 * store holds. Refusals must leave document and store as they were, while a failed save leaves its
 * changes pending. Counters are kept per kind and period, so tests that issue several documents
 * depend on the order in which they validate them and on the fixture's clock.
 */
#include "FaultyDisk.h"
#include "ValidationFixture.h"

#include "billing/Numbering.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace ValidationFixture;
using Code = BillingError::Code;
using Build = std::function<std::shared_ptr<BillingDocument>(BillingFixture&)>;

namespace {

// An invoice validated in the local mode, of unitCents before VAT at 21 %.
std::shared_ptr<BillingDocument> issuedInvoice(BillingFixture& f, qint64 unitCents = 10000)
{
    // With the default 10000 cents the issued invoice comes to 12100 cents including VAT. The
    // credit limits expected in the tests start from that figure.
    auto invoice = f.readyDraft();
    invoice->setLines({BillingFixture::line(unitCents)});
    const auto result = validateLocally(f, invoice);
    // QVERIFY cannot be used here, because it returns without a value on failure. A refused
    // invoice is therefore only logged and handed back as it is, and the caller's own checks have
    // to fail on it.
    if (!result)
        qWarning() << "the invoice was not validated:" << result.error().message();
    return invoice;
}

// Builds an unvalidated credit note for the invoice's client, linked to the invoice by its UUID.
// It goes through draft(), which does not fill in the seller, so a credit note meant to pass the
// seller check needs an earlier readyDraft() or completeSeller() in the same fixture.
std::shared_ptr<BillingDocument> creditNoteOf(
    BillingFixture& f, const std::shared_ptr<BillingDocument>& invoice, qint64 unitCents)
{
    auto credit = f.draft(DocumentKind::credit, {BillingFixture::line(unitCents)}, invoice->client());
    credit->setRelatedUUID(invoice->uuid());
    return credit;
}

} // namespace

// Qt Test runs each private slot as a test and calls a function once per row of the slot with the
// same name plus _data. Every test creates its own BillingFixture, so counters, clock and settings
// do not carry over from one row to the next.
class TestBillingValidation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FaultyDisk::install(); }
    // Runs after every test function and every data row, even one that stopped at a failed check,
    // so an armed write failure cannot reach the next test.
    void cleanup() { FaultyDisk::disarm(); }

    // Each row breaks one rule and every rule after it, so the row also shows the order of the checks.
    void checksInTheirOrder_data()
    {
        // The values streamed into a row must have exactly the column's type, hence the explicit
        // Build(...) around each lambda. The lambdas run later, inside the test, on that row's
        // fixture.
        QTest::addColumn<Build>("build");
        QTest::addColumn<BillingError>("error");
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

        // A number alone is enough for the refusal, although the status is still draft.
        row("numbered, status draft, no lines") << Build([](BillingFixture& f) {
            auto d = f.draft(DocumentKind::invoice, {}, nullptr);
            d->setNumber(QStringLiteral("F2026-0007"));
            return d;
        }) << BillingError::of(Code::notDraft);
        row("no lines, no buyer, no seller")
            << Build([](BillingFixture& f) { return f.draft(DocumentKind::invoice, {}, nullptr); })
            << BillingError::of(Code::noLines);
        // A line of only white space counts as blank, and its quantity of 3 does not change that.
        row("only lines left blank, no buyer") << Build([](BillingFixture& f) {
            DocumentLine spaces;
            spaces.description = QStringLiteral(" \n ");
            spaces.quantity = 3;
            return f.draft(DocumentKind::invoice, {DocumentLine(), spaces}, nullptr);
        }) << BillingError::of(Code::noLines);
        // The lines are not blank, but 1000 - 1000 = 0. The missing buyer would be reported only
        // after this.
        row("lines that cancel out") << Build([](BillingFixture& f) {
            return f.draft(DocumentKind::invoice, {BillingFixture::line(1000), BillingFixture::line(-1000)}, nullptr);
        }) << BillingError::of(Code::zeroTotal);
        row("negative credit note without invoice or buyer") << Build([](BillingFixture& f) {
            return f.draft(DocumentKind::credit, {BillingFixture::line(-1000)}, nullptr);
        }) << BillingError::of(Code::creditNotPositive);
        row("no buyer, no seller") << Build([](BillingFixture& f) {
            return f.draft(DocumentKind::invoice, {BillingFixture::line(1000)}, nullptr);
        }) << BillingError::of(Code::noBuyer);
        // A quote needs a complete seller too. The error lists every missing item, and the order
        // of the list is part of the comparison.
        row("empty seller") << Build(
            [](BillingFixture& f) { return f.draft(DocumentKind::quote, {BillingFixture::line(1000)}, f.client()); })
                            << BillingError::sellerIncomplete(
                                   {QStringLiteral("raison sociale"), QStringLiteral("adresse"),
                                       QStringLiteral("numéro de TVA / d’entreprise"), QStringLiteral("IBAN")});
        // Clearing the city alone makes the whole address count as missing. The company and VAT
        // number filled in by completeSeller() are not listed.
        row("seller without address and IBAN, bad pattern") << Build([](BillingFixture& f) {
            f.completeSeller();
            PartyInfo seller = f.settings()->seller();
            seller.city.clear();
            seller.iban.clear();
            f.settings()->setSeller(seller);
            f.settings()->setInvoicePattern(QStringLiteral("F{AAAA}"));
            return f.draft(DocumentKind::invoice, {BillingFixture::line(1000)}, f.client());
        }) << BillingError::sellerIncomplete({QStringLiteral("adresse"), QStringLiteral("IBAN")});
        row("credit note without invoice, bad pattern") << Build([](BillingFixture& f) {
            f.settings()->setCreditPattern(QStringLiteral("NC{MM}-{N}"));
            return f.readyDraft(DocumentKind::credit);
        }) << BillingError::of(Code::invoiceNotIssued);
        row("credit note of a draft invoice") << Build([](BillingFixture& f) {
            const auto invoice = f.readyDraft();
            return creditNoteOf(f, invoice, 100);
        }) << BillingError::of(Code::invoiceNotIssued);
        // A null pointer tells the test that the preparation failed; its QVERIFY on the document
        // then stops the row. The quote has a number, but only an invoice can be credited.
        row("credit note of an issued quote") << Build([](BillingFixture& f) {
            const auto quote = f.readyDraft(DocumentKind::quote);
            if (!validateLocally(f, quote).ok())
                return std::shared_ptr<BillingDocument>();
            return creditNoteOf(f, quote, 100);
        }) << BillingError::of(Code::invoiceNotIssued);
        // The credit note is made before the removal because it takes its client and UUID from the
        // invoice. Afterwards its UUID leads to no document, which gives the same error as an
        // invoice that was never issued.
        row("credit note of a deleted invoice") << Build([](BillingFixture& f) {
            const auto invoice = issuedInvoice(f);
            auto credit = creditNoteOf(f, invoice, 100);
            f.context->remove(invoice);
            return credit;
        }) << BillingError::of(Code::invoiceNotIssued);
        // 100.01 € + 21 % is 121.01 €, one cent above the invoice's 121.00 €.
        row("credit note one cent above the invoice")
            << Build([](BillingFixture& f) { return creditNoteOf(f, issuedInvoice(f), 10001); })
            << BillingError::creditTooHigh(12100);
        // What is left is 12100 - 2100 = 10000 cents, and the credit note comes to 12100 with VAT.
        // The full payment must not lower the limit, or the error would carry another amount.
        row("credit note above what is left, payments aside") << Build([](BillingFixture& f) {
            const auto invoice = issuedInvoice(f);
            invoice->setCreditedCents(2100);
            BillingService::recordPayment(*invoice, 12100, f.clock.now());
            return creditNoteOf(f, invoice, 10000);
        }) << BillingError::creditTooHigh(10000);
        row("pattern without counter") << Build([](BillingFixture& f) {
            f.settings()->setQuotePattern(QStringLiteral("D{AAAA}-"));
            return f.readyDraft(DocumentKind::quote);
        })
                                       << BillingError::invalidPattern(QStringLiteral(
                                              "Le format doit contenir le compteur {N} (ou {N:4} pour 4 chiffres)."));
        // The pattern itself has 33 characters, while the number it gives for counter 1 would have
        // only 29. The length of the pattern as typed is enough to refuse it.
        row("pattern too long") << Build([](BillingFixture& f) {
            f.settings()->setInvoicePattern(QStringLiteral("FACTURE-ATELIER-DURAND-{AAAA}-{N}"));
            return f.readyDraft();
        }) << BillingError::invalidPattern(QStringLiteral("Format trop long (30 caractères maximum)."));
    }

    void checksInTheirOrder()
    {
        // The steps run in a fixed order: build, save, snapshot, validate, compare. A row whose
        // builder returns null stops before anything is validated.
        QFETCH(Build, build);
        QFETCH(BillingError, error);
        BillingFixture f;
        const auto document = build(f);
        QVERIFY(document);
        // Saving first clears the pending changes left by the builder, so a change found by
        // hasChanges() at the end can only come from the refused validation.
        QVERIFY(f.save());
        const DraftState before = DraftState::of(f, *document);

        const ValidationResult result = validateLocally(f, document);
        // The texts are compared first because a mismatch then prints both messages; the next
        // check compares the error values themselves.
        QCOMPARE(failureOf(result), error.message());
        QVERIFY(result.error() == ValidationError(error));
        QVERIFY(DraftState::of(f, *document) == before);
        QVERIFY(!f.context->hasChanges());
    }

    void acceptedEdges_data()
    {
        QTest::addColumn<Build>("build");
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // Only credit notes must have a positive total; an invoice may be negative as long as it
        // is not zero.
        row("negative invoice") << Build([](BillingFixture& f) {
            auto d = f.readyDraft();
            d->setLines({BillingFixture::line(-5000)});
            return d;
        });
        // The limit is 12100 - 2101 = 9999 cents. VAT on 8264 is 1735.44, rounded to 1735, so the
        // total reaches the limit exactly and equality has to pass.
        row("credit note of exactly what is left") << Build([](BillingFixture& f) {
            const auto invoice = issuedInvoice(f);
            invoice->setCreditedCents(2101);
            return creditNoteOf(f, invoice, 8264); // 82.64 € + 17.35 € VAT = 99.99 €, what is left
        });
        // The credit note comes to 12100 cents, the whole invoice. It passes because payments do
        // not reduce what can be credited.
        row("credit note of an invoice paid in full") << Build([](BillingFixture& f) {
            const auto invoice = issuedInvoice(f);
            BillingService::recordPayment(*invoice, 12100, f.clock.now());
            return creditNoteOf(f, invoice, 10000);
        });
        // A buyer set on the document is enough without a client, and validation must keep it as
        // it was entered.
        row("buyer snapshot without client") << Build([](BillingFixture& f) {
            f.completeSeller();
            auto d = f.draft(DocumentKind::quote, {BillingFixture::line(100)}, nullptr);
            PartyInfo buyer;
            buyer.name = QStringLiteral("Client de passage");
            d->setBuyer(buyer);
            return d;
        });
    }

    void acceptedEdges()
    {
        QFETCH(Build, build);
        BillingFixture f;
        const auto document = build(f);
        // Copied before validation, so that the check at the end can tell whether a buyer already
        // on the draft was replaced.
        const std::optional<PartyInfo> buyer = document->buyer();

        // A validated result reads "(validée)" here and a refused one gives its message, so a
        // failing row shows the reason for the refusal.
        QCOMPARE(failureOf(validateLocally(f, document)), QStringLiteral("(validée)"));
        QVERIFY(document->number());
        QCOMPARE(document->status(), DocumentStatus::issued);
        if (buyer)
            QCOMPARE(document->buyer(), buyer);
    }

    // A line with neither text nor amount is dropped from the numbered document, in the store too; a line with
    // either stays, blank-looking or not.
    void blankLinesAreDropped_data()
    {
        QTest::addColumn<QList<DocumentLine>>("lines");
        QTest::addColumn<QStringList>("kept");
        auto line = [](const char* description, qint64 unitCents, double quantity = 1) {
            DocumentLine made = BillingFixture::line(unitCents, 21, quantity);
            made.description = QString::fromUtf8(description);
            return made;
        };
        QTest::newRow("two untouched lines after the work")
            << QList{line("Reprogrammation", 40000), line("", 0), line("", 0)} << QStringList{"Reprogrammation"};
        // The line of two spaces has a quantity of 4 but a price of 0, so it is dropped like the
        // empty one.
        QTest::newRow("blank lines between, order kept") << QList{line("", 0), line("Stage 1", 40000), line("  ", 0, 4),
            line("Banc", 5000)} << QStringList{"Stage 1", "Banc"};
        // Either half is enough to keep a line: the first has a price and no text, the second a
        // text and a price of zero.
        QTest::newRow("a price without text, a text without price") << QList{line("", 12000),
            line("Diagnostic offert", 0), line("", 0)} << QStringList{"", "Diagnostic offert"};
    }

    void blankLinesAreDropped()
    {
        QFETCH(QList<DocumentLine>, lines);
        QFETCH(QStringList, kept);
        BillingFixture f;
        auto quote = f.readyDraft(DocumentKind::quote);
        quote->setLines(lines);
        // Taken before validation, because dropping lines must leave the total as it was.
        const qint64 gross = grossCents(*quote);

        QCOMPARE(failureOf(validateLocally(f, quote)), QStringLiteral("(validée)"));
        QVERIFY(quote->number());
        QCOMPARE(grossCents(*quote), gross);
        const QString uuid = quote->uuid();
        // The document and the context are both released before the folder is opened again, so the
        // lines compared below are read from the store and not from objects still in memory.
        quote.reset();
        f.context.reset();
        f.context = TestStore::open(f.folder);
        const auto stored = BillingService::find(uuid, *f.context);
        QVERIFY(stored);
        QVERIFY(stored->number());
        QStringList descriptions;
        for (const DocumentLine& line : stored->lines())
            descriptions << line.description;
        QCOMPARE(descriptions, kept);
    }

    void localCounters_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QList<qint64>>("counters");
        // The start values are cast because a plain int would not match the qint64 column.
        QTest::newRow("start 1") << qint64(1) << QList<qint64>{1, 2, 3};
        QTest::newRow("start 100") << qint64(100) << QList<qint64>{100, 101};
        // A start below 1 is treated as 1, so no series hands out zero or a negative number.
        QTest::newRow("start 0") << qint64(0) << QList<qint64>{1, 2};
        QTest::newRow("start negative") << qint64(-5) << QList<qint64>{1, 2};
    }

    void localCounters()
    {
        QFETCH(qint64, start);
        QFETCH(QList<qint64>, counters);
        BillingFixture f;
        f.settings()->setInvoiceStart(start);
        for (const qint64 expected : counters) {
            const auto invoice = f.readyDraft();
            QCOMPARE(failureOf(validateLocally(f, invoice)), QStringLiteral("(validée)"));
            QCOMPARE(invoice->counter(), expected);
            QCOMPARE(invoice->number(), QStringLiteral("F2026-") + QString::number(expected).rightJustified(4, u'0'));
        }
        // The settings keep the last number handed out, not the next one, under a key made of kind
        // and period.
        QCOMPARE(
            f.settings()->localCounters(), (QMap<QString, qint64>{{QStringLiteral("invoice|2026"), counters.last()}}));
    }

    // The last number of the 64-bit range is handed out once; after it the validation is refused, nothing changed.
    void counterAtTheEndOfItsRange()
    {
        BillingFixture f;
        const qint64 last = std::numeric_limits<qint64>::max();
        // The stored value is the last number used, so last - 1 leaves exactly one number to hand
        // out.
        f.settings()->setLocalCounters({{QStringLiteral("quote|2026"), last - 1}});
        const auto first = f.readyDraft(DocumentKind::quote);
        QVERIFY(validateLocally(f, first).ok());
        QCOMPARE(first->counter(), last);

        const auto second = f.readyDraft(DocumentKind::quote);
        QVERIFY(f.save());
        const DraftState before = DraftState::of(f, *second);
        const ValidationResult result = validateLocally(f, second);
        QVERIFY(result.error() == ValidationError(BillingError::of(BillingError::Code::counterExhausted)));
        QVERIFY(DraftState::of(f, *second) == before);
        QVERIFY(!second->number());
        // The counter stays at the maximum; adding one more would overflow the signed 64-bit
        // range.
        QCOMPARE(f.settings()->localCounters().value(QStringLiteral("quote|2026")), last);
        QVERIFY(!f.context->hasChanges());
    }

    void loweringTheStartDoesNotLowerTheCounter()
    {
        BillingFixture f;
        f.settings()->setInvoiceStart(100);
        QVERIFY(validateLocally(f, f.readyDraft()).ok());
        f.settings()->setInvoiceStart(1);
        const auto next = f.readyDraft();
        QVERIFY(validateLocally(f, next).ok());
        // The series had reached 100, so it goes on at 101. Going back to the new start of 1 would
        // later hand out 100 a second time.
        QCOMPARE(next->counter(), 101);
    }

    // Each kind and period is a series of its own; a new year starts again from the start value.
    void seriesByKindAndPeriod()
    {
        BillingFixture f;
        // The period follows from the date parts in the pattern: year and month give "2026-12", a
        // year alone gives "2026", and no date part gives "all".
        f.settings()->setCreditPattern(QStringLiteral("NC{AA}{MM}-{N:3}"));
        f.settings()->setQuotePattern(QStringLiteral("DEV-{N}"));
        f.clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 30)));
        const auto december = issuedInvoice(f);
        const auto quote = f.readyDraft(DocumentKind::quote);
        QVERIFY(validateLocally(f, quote).ok());
        const auto credit = creditNoteOf(f, december, 100);
        QVERIFY(validateLocally(f, credit).ok());

        // One minute after the December documents, the yearly invoice series starts again at 1,
        // while the undated quote series goes on to DEV-2.
        f.clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 30)));
        const auto january = issuedInvoice(f);
        const auto nextQuote = f.readyDraft(DocumentKind::quote);
        QVERIFY(validateLocally(f, nextQuote).ok());

        QCOMPARE(december->number(), QStringLiteral("F2026-0001"));
        QCOMPARE(december->issueDate(), BillingFixture::day(2026, 12, 31));
        QCOMPARE(credit->number(), QStringLiteral("NC2612-001"));
        QCOMPARE(credit->period(), QStringLiteral("2026-12"));
        QCOMPARE(quote->number(), QStringLiteral("DEV-1"));
        QCOMPARE(quote->period(), QStringLiteral("all"));
        QCOMPARE(january->number(), QStringLiteral("F2027-0001"));
        QCOMPARE(january->period(), QStringLiteral("2027"));
        QCOMPARE(january->issueDate(), BillingFixture::day(2027, 1, 1));
        QCOMPARE(nextQuote->number(), QStringLiteral("DEV-2"));
        QCOMPARE(f.settings()->localCounters(),
            (QMap<QString, qint64>{{QStringLiteral("invoice|2026"), 1}, {QStringLiteral("invoice|2027"), 1},
                {QStringLiteral("credit|2026-12"), 1}, {QStringLiteral("quote|all"), 2}}));
    }

    void invoiceFields()
    {
        BillingFixture f;
        const auto invoice = f.readyDraft();
        // A seller already on the draft is replaced by the one in the settings, unlike a buyer
        // already on the draft, which is kept.
        PartyInfo oldSeller;
        oldSeller.company = QStringLiteral("Ancien nom");
        invoice->setSeller(oldSeller);

        QVERIFY(validateLocally(f, invoice).ok());
        QCOMPARE(invoice->counter(), 1);
        QCOMPARE(invoice->period(), QStringLiteral("2026"));
        QCOMPARE(invoice->number(), QStringLiteral("F2026-0001"));
        // Today, not the day the draft was made; due 15 days later, across the change to summer time.
        QCOMPARE(invoice->issueDate(), BillingFixture::day(2026, 3, 14));
        QCOMPARE(invoice->dueDate(), BillingFixture::day(2026, 3, 29));
        // The last two digits are the remainder of the first ten divided by 97: 2600000001 = 97 ×
        // 26804123 + 70.
        QCOMPARE(invoice->structuredReference(), QStringLiteral("+++260/0000/00170+++"));
        QVERIFY(!invoice->validUntil());
        QCOMPARE(invoice->status(), DocumentStatus::issued);
        QCOMPARE(invoice->buyer(), PartyInfo::fromClient(*invoice->client()));
        QCOMPARE(invoice->seller(), f.settings()->seller());

        // The snapshot stays what it was when the client changes afterwards.
        invoice->client()->setCity(QStringLiteral("Namur"));
        QCOMPARE(invoice->buyer()->city, QStringLiteral("Bruxelles"));
    }

    // Invoices of a monthly series in two months, then of a series without a date, then of the yearly series again
    // in the same year: every one has its own payment reference.
    void paymentReferencesAcrossPatterns()
    {
        BillingFixture f;
        const QList<std::pair<QString, QDateTime>> steps{
            {QStringLiteral("F{AAAA}-{N:4}"), BillingFixture::day(2026, 1, 10)},
            {QStringLiteral("F{AAAA}{MM}-{N:3}"), BillingFixture::day(2026, 1, 12)},
            {QStringLiteral("F{AAAA}{MM}-{N:3}"), BillingFixture::day(2026, 2, 3)},
            {QStringLiteral("F-{N}"), BillingFixture::day(2026, 2, 4)},
            {QStringLiteral("F{AAAA}-{N:4}"), BillingFixture::day(2026, 3, 1)},
        };
        QStringList numbers;
        QStringList references;
        for (const auto& [pattern, date] : steps) {
            f.settings()->setInvoicePattern(pattern);
            f.clock.set(date);
            const auto invoice = f.readyDraft();
            QVERIFY(validateLocally(f, invoice).ok());
            numbers.append(invoice->number().value_or(QString()));
            references.append(invoice->structuredReference().value_or(QString()));
        }
        // The first four invoices all have counter 1, so a reference made from the year and the
        // counter alone would repeat. The last step returns to the yearly series, which kept its
        // place and goes on at 2.
        QCOMPARE(numbers, QStringList({"F2026-0001", "F202601-001", "F202602-001", "F-1", "F2026-0002"}));
        QCOMPARE(references,
            QStringList({"+++260/0000/00170+++", "+++269/0100/00168+++", "+++269/0200/00161+++", "+++269/2000/00132+++",
                "+++260/0000/00271+++"}));
    }

    void quoteAndCreditFields()
    {
        BillingFixture f;
        f.settings()->setQuoteValidityDays(45);
        f.settings()->setPaymentTermsDays(0);
        const auto quote = f.readyDraft(DocumentKind::quote);
        QVERIFY(validateLocally(f, quote).ok());
        QCOMPARE(quote->number(), QStringLiteral("D2026-0001"));
        // 45 days from 14 March 2026: 17 to the end of the month, then 28 in April.
        QCOMPARE(quote->validUntil(), BillingFixture::day(2026, 4, 28));
        QVERIFY(!quote->dueDate());
        QVERIFY(!quote->structuredReference());

        const auto invoice = issuedInvoice(f);
        const auto dueToday = f.readyDraft();
        dueToday->setPaymentTermsDays(0);
        QVERIFY(validateLocally(f, dueToday).ok());
        // A term of 0 days still gives a due date, the day of issue, rather than none.
        QCOMPARE(dueToday->dueDate(), dueToday->issueDate());

        const auto credit = creditNoteOf(f, invoice, 100);
        QVERIFY(validateLocally(f, credit).ok());
        QCOMPARE(credit->number(), QStringLiteral("NC2026-0001"));
        QVERIFY(!credit->dueDate());
        QVERIFY(!credit->validUntil());
        QVERIFY(!credit->structuredReference());
    }

    void theSourceDocumentFollows()
    {
        BillingFixture f;
        const auto quote = f.readyDraft(DocumentKind::quote);
        QVERIFY(validateLocally(f, quote).ok());
        BillingService::setQuoteOutcome(*quote, DocumentStatus::accepted);
        // Making the invoice leaves the quote accepted. The quote becomes invoiced only once that
        // invoice is validated.
        const auto fromQuote = BillingService::invoice(*quote, *f.context);
        QCOMPARE(quote->status(), DocumentStatus::accepted);
        QVERIFY(validateLocally(f, fromQuote).ok());
        QCOMPARE(quote->status(), DocumentStatus::invoiced);

        // An invoice that names an invoice or a credit note changes nothing there.
        const auto credit = creditNoteOf(f, fromQuote, 100);
        QVERIFY(validateLocally(f, credit).ok());
        for (const auto& named : {fromQuote, credit}) {
            const QString statusBefore = named->statusRaw();
            const auto other = f.readyDraft();
            other->setRelatedUUID(named->uuid());
            QVERIFY(validateLocally(f, other).ok());
            QCOMPARE(named->statusRaw(), statusBefore);
        }

        // Crediting what is left makes the invoice credited.
        const auto rest = creditNoteOf(f, fromQuote, 10000 - 100);
        QVERIFY(validateLocally(f, rest).ok());
        // The first credit note is 100 + 21 = 121 cents and the second 9900 + 2079 = 11979,
        // together the full 12100.
        QCOMPARE(fromQuote->creditedCents(), 12100);
        QCOMPARE(fromQuote->status(), DocumentStatus::credited);
    }

    // The counter and the numbered document reach the file in one save.
    void counterAndDocumentAreSavedTogether()
    {
        BillingFixture f;
        const auto invoice = f.readyDraft();
        const QString uuid = invoice->uuid();
        QVERIFY(f.save());
        QVERIFY(validateLocally(f, invoice).ok());
        QVERIFY(!f.context->hasChanges());

        // The store is opened again so that both values are read from what the single save wrote.
        f.context = TestStore::open(f.folder);
        QVERIFY(f.context);
        const auto stored = BillingService::find(uuid, *f.context);
        QVERIFY(stored);
        QCOMPARE(stored->number(), QStringLiteral("F2026-0001"));
        QCOMPARE(f.settings()->localCounters().value(QStringLiteral("invoice|2026")), 1);
    }

    // A failed save reports the store's error and leaves number and counter pending together, so the next save
    // writes both and no number is handed out twice.
    void failedSaveKeepsNumberAndCounterTogether()
    {
        BillingFixture f;
        const auto invoice = f.readyDraft();
        const QString uuid = invoice->uuid();
        // The draft is on disk before the fault is armed, so the write that fails belongs to the
        // validation.
        QVERIFY(f.save());

        FaultyDisk::failFromWrite(1);
        const ValidationResult result = validateLocally(f, invoice);
        // Disarmed before the first check, so that the later saves can succeed.
        FaultyDisk::disarm();
        QVERIFY(!result.ok());
        QVERIFY(result.error().store());
        QCOMPARE(result.error().message(), result.error().store()->message());
        QCOMPARE(invoice->number(), QStringLiteral("F2026-0001"));
        QVERIFY(f.context->hasChanges());

        // Validating another invoice saves the pending changes as well. It gets 2 because the
        // first invoice keeps number 1 despite its failed save.
        const auto next = f.readyDraft();
        QVERIFY(validateLocally(f, next).ok());
        QCOMPARE(next->counter(), 2);
        f.context = TestStore::open(f.folder);
        QCOMPARE(BillingService::find(uuid, *f.context)->number(), QStringLiteral("F2026-0001"));
        QCOMPARE(f.settings()->localCounters().value(QStringLiteral("invoice|2026")), 2);
    }
};

// Runs the tests with a core application and no GUI. The .moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBillingValidation)
#include "tst_BillingValidation.moc"
