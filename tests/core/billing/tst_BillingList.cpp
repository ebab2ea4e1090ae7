/*
 * Checks the list of billing documents: which rows a filter and a search keep, their order, and
 * the unpaid total and overdue count shown with them. Documents go into the context of a fixture
 * with a fixed clock, a BillingList is built over both, and rows are recognised by the tag in
 * their internal note. The figures cover the whole context whatever the filter or search. Several
 * tests edit documents after the list has read them, since what it keeps must follow. Pending
 * events are run before rows are read after an edit, while totals are also read straight away.
 */
#include "BillingFixture.h"
#include "ValidationFixture.h"

#include "billing/BillingList.h"
#include "billing/BillingService.h"
#include "queries/RecordListModel.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

using Case = BillingFilter::Case;

// An edit of the overdue invoice or of the ready draft of the fixture, once the list has read them.
using Edit
    = std::function<void(BillingFixture& f, BillingDocument& overdue, const std::shared_ptr<BillingDocument>& ready)>;

namespace {

// Eight documents covering the kinds, the statuses, the numbers and the unknown raw texts, each tagged in its
// internal note. The clock stands on 14 March 2026.
struct Documents {
    // Owns the context and the clock that a list refers to, so it must outlive any list built on
    // it.
    BillingFixture f;
    // The invoice that is late on the fixture's date: 100.00 plus 21 % makes 121.00, due on 10
    // March with nothing paid. It is kept so that tests can edit or remove it.
    std::shared_ptr<BillingDocument> overdue;

    // Builds one document from raw texts and inserts it. An absent number or date stays unset, and
    // a lineCents of zero sets no lines.
    std::shared_ptr<BillingDocument> add(const QString& tag, const QString& kind, const QString& status,
        std::optional<QString> number, std::optional<QDate> issued, std::optional<QDate> due, qint64 lineCents = 0,
        qint64 paidCents = 0)
    {
        auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
        // The raw setters replace the kind given to the constructor. They accept texts such as
        // "bill" or "lost", which the enums cannot express.
        document->setKindRaw(kind);
        document->setStatusRaw(status);
        document->setNumber(number);
        document->setInternalNote(tag);
        // All are created on 22 February, so it is the issue dates that put the numbered ones in
        // order.
        document->setCreatedAt(f.clock.now().addDays(-20));
        if (issued)
            document->setIssueDate(issued->startOfDay());
        if (due)
            document->setDueDate(due->startOfDay());
        if (lineCents > 0)
            document->setLines({BillingFixture::line(lineCents)});
        document->setPaidCents(paidCents);
        f.context->insert(document);
        return document;
    }

    Documents()
    {
        add("quote draft", "quote", "draft", std::nullopt, std::nullopt, std::nullopt);
        add("quote sent", "quote", "issued", "D2026-0001", QDate(2026, 3, 1), std::nullopt);
        overdue
            = add("overdue invoice", "invoice", "issued", "F2026-0001", QDate(2026, 3, 2), QDate(2026, 3, 10), 10000);
        // 5000 plus 21 % is 6050, all of it paid, yet the status still says issued. This separates
        // what goes by status from what goes by amount.
        add("settled invoice", "invoice", "issued", "F2026-0002", QDate(2026, 3, 5), QDate(2026, 3, 30), 5000, 6050);
        add("paid invoice", "invoice", "paid", "F2026-0003", QDate(2026, 2, 1), QDate(2026, 3, 1), 5000, 6050);
        add("credit note", "credit", "issued", "NC2026-0001", QDate(2026, 3, 6), std::nullopt, 2000);
        add("numbered, unknown status", "invoice", "lost", "F2026-0004", QDate(2026, 3, 7), std::nullopt, 3000);
        add("unknown kind", "bill", "issued", "F2026-0005", QDate(2026, 3, 8), QDate(2026, 4, 8), 1000);
        // Issued by its status but without a number, which shows which of the two makes a draft.
        add("issued without number", "invoice", "issued", std::nullopt, std::nullopt, std::nullopt);
        // Lets anything queued by the inserts run before a test builds its list.
        QCoreApplication::processEvents();
    }
};

// Reads the rows in the order of the model, so the result can check order as well as content.
QStringList tags(const BillingList& list)
{
    QStringList found;
    for (int row = 0; row < list.model().rowCount(); ++row)
        found << list.model().at<BillingDocument>(row)->internalNote();
    return found;
}

// Used where only the set of rows matters. The list is taken by value, so the caller's own stays
// in its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestBillingList : public QObject {
    Q_OBJECT

private slots:
    void labels()
    {
        QStringList labels;
        for (BillingFilter filter : BillingFilter::allCases())
            labels << filter.label();
        QCOMPARE(labels,
            (QStringList{"Tout", "Devis", "Factures", "Notes de crédit", "À encaisser", "En retard", "Brouillons"}));
        // A label is matched exactly: another case or a trailing space gives no filter at all.
        QCOMPARE(BillingFilter::fromLabel(QStringLiteral("À encaisser")), BillingFilter(Case::unpaid));
        QCOMPARE(BillingFilter::fromLabel(QStringLiteral("à encaisser")), std::nullopt);
        QCOMPARE(BillingFilter::fromLabel(QStringLiteral("Tout ")), std::nullopt);
    }

    void filters_data()
    {
        QTest::addColumn<BillingFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << BillingFilter(Case::all)
                             << QStringList{"quote draft", "quote sent", "overdue invoice", "settled invoice",
                                    "paid invoice", "credit note", "numbered, unknown status", "unknown kind",
                                    "issued without number"};
        QTest::newRow("quotes") << BillingFilter(Case::quote) << QStringList{"quote draft", "quote sent"};
        // The kind "bill" is not known and is listed with the invoices, so the document does not
        // vanish from every filter but the first.
        QTest::newRow("invoices, an unknown kind among them")
            << BillingFilter(Case::invoice)
            << QStringList{"overdue invoice", "settled invoice", "paid invoice", "numbered, unknown status",
                   "unknown kind", "issued without number"};
        QTest::newRow("credit notes") << BillingFilter(Case::credit) << QStringList{"credit note"};
        // The status decides here, not the amount: the settled invoice is listed with nothing left
        // to pay, while the one with the status "lost" is left out.
        QTest::newRow("to collect: issued invoices only") << BillingFilter(
            Case::unpaid) << QStringList{"overdue invoice", "settled invoice", "unknown kind", "issued without number"};
        QTest::newRow("overdue") << BillingFilter(Case::overdue) << QStringList{"overdue invoice"};
        // The missing number decides, so the invoice with an issued status is listed as well.
        QTest::newRow("drafts by number, not status")
            << BillingFilter(Case::draft) << QStringList{"quote draft", "issued without number"};
    }

    void filters()
    {
        QFETCH(BillingFilter, filter);
        QFETCH(QStringList, expected);
        Documents d;
        BillingList list(*d.f.context, d.f.clock);
        list.setFilter(filter);
        // Both sides are sorted because the rows above are written in the order of insertion, not
        // in that of the list.
        QCOMPARE(sorted(tags(list)), sorted(expected));
    }

    void summaryOverAllDocuments()
    {
        Documents d;
        BillingList list(*d.f.context, d.f.clock);
        // The filter and the search leave no row visible, yet the figures below must stay the
        // same.
        list.setFilter(Case::quote);
        list.setSearch(QStringLiteral("nothing matches this"));
        // 121.00 overdue, 0 left on the settled one, 12.10 on the unknown kind; paid, credit and draft never count.
        QCOMPARE(list.unpaidTotal(), qint64(13310));
        QCOMPARE(list.overdueCount(), 1);

        // Only the clock moves, to the first moment after 8 April. The invoices due on 10 March,
        // 30 March and 8 April are now late; the settled one counts too, since its status is still
        // issued.
        d.f.clock.set(QDateTime(QDate(2026, 4, 9), QTime(0, 0)));
        QCOMPARE(list.overdueCount(), 3);
    }

    // Amounts are kept per document and read again when the document changes or goes.
    void summaryFollowsTheDocuments()
    {
        Documents d;
        BillingList list(*d.f.context, d.f.clock);
        QCOMPARE(list.unpaidTotal(), qint64(13310));
        // 13310 - 2100 = 11210, read without running events first.
        d.overdue->setPaidCents(2100);
        QCOMPARE(list.unpaidTotal(), qint64(11210));
        // The new line makes 24200 and the 2100 already paid still counts, so 22100 remains on
        // this invoice beside the 1210 of the other.
        d.overdue->setLines({BillingFixture::line(20000)});
        QCOMPARE(list.unpaidTotal(), qint64(1210 + 24200 - 2100));
        // The document itself lives on through d.overdue, but once out of the context it no longer
        // counts.
        d.f.context->remove(d.overdue);
        QCOMPARE(list.unpaidTotal(), qint64(1210));
        QCOMPARE(list.overdueCount(), 0);

        auto inserted = std::make_shared<BillingDocument>(DocumentKind::invoice);
        inserted->setStatus(DocumentStatus::issued);
        inserted->setLines({BillingFixture::line(100)});
        // A document inserted after the list was built joins the total: 100 plus 21 % is 121.
        d.f.context->insert(inserted);
        QCOMPARE(list.unpaidTotal(), qint64(1210 + 121));
    }

    // Each row holds an edit and what the list must show afterwards: the tag of the first row, the
    // unpaid total and the overdue count.
    void figuresFollowAnEdit_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("first");
        QTest::addColumn<qint64>("unpaid");
        QTest::addColumn<int>("overdue");
        // The Edit parameter turns each lambda into the type declared for the column; streamed as
        // it is, a lambda would have a type of its own.
        const auto row = [](const char* name, const Edit& edit, const QString& first, qint64 unpaid, int overdue) {
            QTest::newRow(name) << edit << first << unpaid << overdue;
        };
        // Before any edit: the invoice issued on 8 March first, 121.00 overdue and 12.10 to collect elsewhere.
        row(
            "nothing", [](auto&, auto&, auto&) {}, "unknown kind", 13310, 1);
        // The payment goes through the service, so the status becomes paid and the invoice leaves
        // both figures: 13310 - 12100 = 1210.
        row(
            "paid in full",
            [](BillingFixture& f, BillingDocument& overdue, auto&) {
                BillingService::recordPayment(overdue, 12100, f.clock.now());
            },
            "unknown kind", 1210, 0);
        // A later due date changes the overdue count only; the amount is still to be collected.
        row(
            "due after today",
            [](BillingFixture& f, BillingDocument& overdue, auto&) { overdue.setDueDate(f.day(2026, 3, 31)); },
            "unknown kind", 13310, 0);
        // Reverse charge drops the VAT, so 10000 replaces 12100 while the invoice stays overdue.
        row(
            "without VAT", [](auto&, BillingDocument& overdue, auto&) { overdue.setVatMode(VatMode::reverseCharge); },
            "unknown kind", 10000 + 1210, 1);
        // 20000 at 21 % gives 24200 and 5000 at 6 % gives 5300; with the other 1210 the total is
        // 30710.
        row(
            "other lines",
            [](auto&, BillingDocument& overdue, auto&) {
                overdue.setLines({BillingFixture::line(20000), BillingFixture::line(5000, 6)});
            },
            "unknown kind", 24200 + 5300 + 1210, 1);
        // 9 March is one day after the issue date of the document that was first, just enough to
        // overtake it.
        row(
            "issued later",
            [](BillingFixture& f, BillingDocument& overdue, auto&) { overdue.setIssueDate(f.day(2026, 3, 9)); },
            "overdue invoice", 13310, 1);
        // Validation issues the draft on the clock's date, 14 March, which puts it first and adds
        // its 12100 to the total. It is not overdue yet.
        row(
            "the draft validated",
            [](BillingFixture& f, auto&, const std::shared_ptr<BillingDocument>& ready) {
                QVERIFY(ValidationFixture::validateLocally(f, ready).ok());
            },
            "ready draft", 13310 + 12100, 1);
    }

    // What the list keeps of each document follows the edits made after it read them: the order, what remains to
    // collect and the overdue count.
    void figuresFollowAnEdit()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, first);
        QFETCH(qint64, unpaid);
        QFETCH(int, overdue);
        Documents d;
        auto ready = d.f.readyDraft();
        ready->setInternalNote(QStringLiteral("ready draft"));
        // Created 60 days back, the draft starts at the bottom, so only its validation can bring
        // it to the top.
        ready->setCreatedAt(d.f.clock.now().addDays(-60));
        QCoreApplication::processEvents();
        BillingList list(*d.f.context, d.f.clock);
        // Reading the figures before the edit makes the list work them out once; a value kept from
        // here and not renewed would fail the checks below.
        QCOMPARE(list.unpaidTotal(), qint64(13310));
        QCOMPARE(list.overdueCount(), 1);

        edit(d.f, *d.overdue, ready);
        QCoreApplication::processEvents();
        QCOMPARE(tags(list).value(0), first);
        QCOMPARE(list.unpaidTotal(), unpaid);
        QCOMPARE(list.overdueCount(), overdue);
        // The filter must agree with the count: as many rows as overdueCount reports.
        list.setFilter(Case::overdue);
        QCOMPARE(tags(list).size(), overdue);
        // A list made afterwards reads the same.
        BillingList again(*d.f.context, d.f.clock);
        QCOMPARE(tags(again).value(0), first);
        QCOMPARE(again.unpaidTotal(), unpaid);
    }

    // Two amounts that together pass the largest count of cents give that count, not a negative total; as one of them
    // comes down or goes, the total is read again from the amounts.
    void sumsSaturate()
    {
        BillingFixture f;
        // About two thirds of the largest value, so one amount fits and two do not. Dividing
        // before multiplying keeps this expression itself in range.
        const qint64 large = std::numeric_limits<qint64>::max() / 3 * 2;
        QList<std::shared_ptr<BillingDocument>> documents;
        for (int i = 0; i < 2; ++i) {
            auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
            document->setStatus(DocumentStatus::issued);
            document->setLines({BillingFixture::line(100)});
            // A negative payment raises what is due to large + 121. It is set directly because
            // recordPayment would turn it into zero.
            document->setPaidCents(-large);
            f.context->insert(document);
            documents << document;
        }
        BillingList list(*f.context, f.clock);
        QCOMPARE(list.unpaidTotal(), std::numeric_limits<qint64>::max());
        // The first document now owes 121 and the second large + 121. Subtracting the change from
        // the capped total would give a wrong figure, hence the fresh sum.
        documents.first()->setPaidCents(0);
        QCOMPARE(list.unpaidTotal(), large + 121 + 121);
        f.context->remove(documents.first());
        QCOMPARE(list.unpaidTotal(), large + 121);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<BillingFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        // Blank text leaves both quotes in place, so only the filter applies.
        QTest::newRow("spaces and tabs are no search")
            << " \t  " << BillingFilter(Case::quote) << QStringList{"sent to Élodie", "draft for Turbo"};
        QTest::newRow("lower case finds the number")
            << "d2026-0007" << BillingFilter(Case::all) << QStringList{"sent to Élodie"};
        QTest::newRow("without accents") << "elodie" << BillingFilter(Case::all) << QStringList{"sent to Élodie"};
        // The draft has a client with a company, and both the person's name and the company name
        // must find it.
        QTest::newRow("the buyer's name under a company")
            << "lenoir" << BillingFilter(Case::all) << QStringList{"draft for Turbo"};
        QTest::newRow("the company") << "TURBO sa" << BillingFilter(Case::all) << QStringList{"draft for Turbo"};
        // One query can mix the number and the buyer's name, here without the start of the number.
        QTest::newRow("across two parts") << "0007 élodie" << BillingFilter(Case::all) << QStringList{"sent to Élodie"};
        QTest::newRow("the vehicle") << "golf" << BillingFilter(Case::all) << QStringList{"sent to Élodie"};
        // The name matches a quote, but the filter keeps invoices only: a row must pass both.
        QTest::newRow("under a filter") << "dupont" << BillingFilter(Case::invoice) << QStringList();
        QTest::newRow("a miss") << "zzz" << BillingFilter(Case::all) << QStringList();
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(BillingFilter, filter);
        QFETCH(QStringList, expected);
        BillingFixture f;
        auto sent = std::make_shared<BillingDocument>(DocumentKind::quote);
        sent->setStatus(DocumentStatus::issued);
        sent->setNumber(QStringLiteral("D2026-0007"));
        sent->setInternalNote(QStringLiteral("sent to Élodie"));
        sent->setVehicleLabel(QStringLiteral("Volkswagen Golf 2.0 TDI"));
        // This document gets its name from a buyer snapshot and has no client, while the one below
        // has a client and no snapshot, so both sources of a name are searched.
        PartyInfo buyer;
        buyer.name = QStringLiteral("Élodie Dupont");
        sent->setBuyer(buyer);
        f.context->insert(sent);

        auto client = f.client(QStringLiteral("Lenoir"));
        client->setCompany(QStringLiteral("Turbo SA"));
        f.draft(DocumentKind::quote, {}, client)->setInternalNote(QStringLiteral("draft for Turbo"));
        QCoreApplication::processEvents();

        BillingList list(*f.context, f.clock);
        list.setFilter(filter);
        list.setSearch(query);
        QCOMPARE(sorted(tags(list)), sorted(expected));
    }

    // A document without snapshot is found by its client's name as it is now.
    void searchFollowsTheClient()
    {
        BillingFixture f;
        auto client = f.client(QStringLiteral("Lenoir"));
        f.draft(DocumentKind::invoice, {}, client)->setInternalNote(QStringLiteral("draft"));
        BillingList list(*f.context, f.clock);
        // The search is set once, before the rename, so the list itself must notice that the
        // client has changed.
        list.setSearch(QStringLiteral("martin"));
        QCoreApplication::processEvents();
        QCOMPARE(tags(list), QStringList());
        // Only the client is edited. The document is not touched, yet its row must appear under
        // the search already in force.
        client->setLastName(QStringLiteral("Martin"));
        QCoreApplication::processEvents();
        QCOMPARE(tags(list), QStringList{"draft"});
    }

    // Latest issue date first, the creation date standing in for drafts; equal keys keep the newest creation first.
    void order()
    {
        BillingFixture f;
        // Adds an invoice created some days before the clock's date. With an issue date it also
        // gets a number; without one it stays a draft.
        auto add = [&f](const QString& tag, std::optional<QDate> issued, int createdDaysAgo) {
            auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
            document->setInternalNote(tag);
            document->setCreatedAt(f.clock.now().addDays(-createdDaysAgo));
            if (issued) {
                document->setNumber(tag);
                document->setIssueDate(issued->startOfDay());
            }
            f.context->insert(document);
        };
        // Inserted before the other invoice of 1 March but expected after it, so the order of
        // insertion cannot make the tie come out right.
        add("issued 1 March, created first", QDate(2026, 3, 1), 30);
        add("draft of yesterday", std::nullopt, 1);
        add("issued 1 March, created later", QDate(2026, 3, 1), 20);
        add("issued 10 March", QDate(2026, 3, 10), 25);
        add("old draft", std::nullopt, 60);
        QCoreApplication::processEvents();
        BillingList list(*f.context, f.clock);
        // The keys run 13 March (creation), 10 March, twice 1 March and 13 January (creation). The
        // tie goes to the invoice created 20 days ago over the one created 30 days ago.
        QCOMPARE(tags(list),
            (QStringList{"draft of yesterday", "issued 10 March", "issued 1 March, created later",
                "issued 1 March, created first", "old draft"}));
    }
};

// A QCoreApplication is enough here, and its event queue is what the processEvents calls above
// run.
QTEST_GUILESS_MAIN(TestBillingList)
#include "tst_BillingList.moc"
