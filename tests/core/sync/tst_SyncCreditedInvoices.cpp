#include "FixedClock.h"
#include "SyncFixture.h"

#include "billing/BillingService.h"
#include "billing/InvoiceCredits.h"

#include <chrono>

namespace {

const QString pushPath = QStringLiteral("/api/app/sync");
const QString numberingPath = QStringLiteral("/api/app/numbering/next");
// The invoice's one line: 450,00 € at 21 %, 544,50 € with VAT.
constexpr qint64 invoiceNet = 45000;
constexpr qint64 invoiceGross = 54450;

// Two desks of one account holding the same numbered invoice, each running only when told to.
struct TwoDesks {
    SyncServer s;
    std::unique_ptr<SyncSide> a = s.side();
    std::unique_ptr<SyncSide> b = s.side();
    FixedClock clock;
    QString invoiceUuid;

    TwoDesks()
    {
        for (SyncSide* desk : {a.get(), b.get()})
            desk->engine->setDebounceDelay(std::chrono::hours(1));
        auto settings = BillingService::currentSettings(*a->context);
        PartyInfo seller;
        seller.company = QStringLiteral("Garage Durand");
        seller.street = QStringLiteral("Rue de la Gare 12");
        seller.city = QStringLiteral("Namur");
        seller.vatNumber = QStringLiteral("BE0123456749");
        seller.iban = QStringLiteral("BE68539007547034");
        settings->setSeller(seller);

        auto invoice
            = BillingService::newDraft(DocumentKind::invoice, a->client(QStringLiteral("Lambert")), *a->context);
        invoice->setLines({line(invoiceNet)});
        invoice->setNumber(QStringLiteral("F2026-0001"));
        invoice->setCounter(1);
        invoice->setPeriod(QStringLiteral("2026"));
        invoice->setIssueDate(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        invoice->setBuyer(invoice->buyerInfo());
        invoice->setStatus(DocumentStatus::issued);
        invoiceUuid = invoice->uuid();
        a->sync();
        b->sync();
    }

    static DocumentLine line(qint64 net)
    {
        DocumentLine made;
        made.description = QStringLiteral("Reprogrammation stage 1");
        made.quantity = 1;
        made.unitCents = net;
        made.vatRate = 21;
        return made;
    }

    std::shared_ptr<BillingDocument> invoiceOn(const SyncSide& desk) const
    {
        return desk.find<BillingDocument>(invoiceUuid);
    }

    // A credit note of the invoice for this amount before VAT, drafted on the desk.
    std::shared_ptr<BillingDocument> creditDraft(SyncSide& desk, qint64 net) const
    {
        auto note = BillingService::creditNote(*invoiceOn(desk), *desk.context);
        note->setLines({line(net)});
        return note;
    }

    // Validates the draft with the account's numbering, bringing the desk up to date first when asked.
    ValidationResult validate(SyncSide& desk, const std::shared_ptr<BillingDocument>& note, bool catchUp = false)
    {
        BillingService::NumberingServer server{
            APIClient(desk.network, &desk.settings, desk.timeScale), desk.token, &desk.settings};
        if (catchUp)
            server.catchUp = [engine = desk.engine.get()] { return engine->syncAndWait(); };
        return Await::result(BillingService::validate(note, desk.context, clock, server));
    }

    SyncSide& desk(QChar name) { return name == u'A' ? *a : *b; }
    static void run(SyncSide& desk) { (void)Await::result(desk.engine->syncAndWait()); }
    int pushes() const { return s.count("POST", pushPath); }

    qint64 creditedOnServer()
    {
        const FakeServer::StoredRecord* record = s.account().record(QStringLiteral("document"), invoiceUuid);
        return record ? record->payload.value(QStringLiteral("creditedCents")).toInteger(-1) : -1;
    }
};

} // namespace

class TestSyncCreditedInvoices : public QObject {
    Q_OBJECT

private slots:
    void creditsMadeAtOnceConverge_data();
    void creditsMadeAtOnceConverge();
    void aCreditMadeElsewhereCountsBeforeTheNumber_data();
    void aCreditMadeElsewhereCountsBeforeTheNumber();
};

void TestSyncCreditedInvoices::creditsMadeAtOnceConverge_data()
{
    QTest::addColumn<qint64>("netOnA");
    QTest::addColumn<qint64>("netOnB");
    QTest::addColumn<QString>("runs");
    QTest::newRow("whole twice, A reaches the account first") << invoiceNet << invoiceNet << "AB";
    QTest::newRow("whole twice, B reaches the account first") << invoiceNet << invoiceNet << "BA";
    QTest::newRow("whole twice, A runs again before B") << invoiceNet << invoiceNet << "AAB";
    QTest::newRow("whole twice, B runs again before A") << invoiceNet << invoiceNet << "BBA";
    QTest::newRow("whole twice, each pulls the other once") << invoiceNet << invoiceNet << "ABBA";
    QTest::newRow("whole and part, A first") << invoiceNet << qint64(10000) << "AB";
    QTest::newRow("whole and part, B first") << invoiceNet << qint64(10000) << "BA";
    QTest::newRow("two parts within the total, A first") << qint64(20000) << qint64(10000) << "AB";
    QTest::newRow("two parts within the total, B first") << qint64(20000) << qint64(10000) << "BA";
}

// Two desks credit one invoice in the same moment, neither knowing of the other's credit note: whatever the order
// in which they reach the account and pull, both desks and the account end with the invoice credited by both notes,
// and then stop sending it.
void TestSyncCreditedInvoices::creditsMadeAtOnceConverge()
{
    QFETCH(qint64, netOnA);
    QFETCH(qint64, netOnB);
    QFETCH(QString, runs);
    TwoDesks d;
    const auto noteA = d.creditDraft(*d.a, netOnA);
    const auto noteB = d.creditDraft(*d.b, netOnB);
    QVERIFY(d.validate(*d.a, noteA).ok());
    QVERIFY(d.validate(*d.b, noteB).ok());
    // Each desk counts its own credit note alone.
    QCOMPARE(d.invoiceOn(*d.a)->creditedCents(), BillingService::grossCents(*noteA));
    QCOMPARE(d.invoiceOn(*d.b)->creditedCents(), BillingService::grossCents(*noteB));

    for (const QChar name : runs)
        TwoDesks::run(d.desk(name));
    // Then both desks run in turn until a round sends nothing: a few rounds, never an endless exchange.
    int rounds = 0;
    for (int before = -1; before != d.pushes() && rounds < 5; ++rounds) {
        before = d.pushes();
        TwoDesks::run(*d.a);
        TwoDesks::run(*d.b);
    }
    QVERIFY2(rounds <= 3, qPrintable(QStringLiteral("%1 rounds").arg(rounds)));

    const qint64 credited = BillingService::grossCents(*noteA) + BillingService::grossCents(*noteB);
    const DocumentStatus status = credited >= invoiceGross ? DocumentStatus::credited : DocumentStatus::issued;
    for (SyncSide* desk : {d.a.get(), d.b.get()}) {
        const auto invoice = d.invoiceOn(*desk);
        QCOMPARE(invoice->creditedCents(), credited);
        QCOMPARE(invoice->status(), status);
        QCOMPARE(InvoiceCredits::excessCents(*invoice), std::max<qint64>(credited - invoiceGross, 0));
        QVERIFY(!desk->engine->hasUnsent());
    }
    QCOMPARE(d.creditedOnServer(), credited);
    QCOMPARE(d.a->state(), d.b->state());
    // Both credit notes stay, under consecutive numbers.
    QStringList numbers{
        *d.b->find<BillingDocument>(noteA->uuid())->number(), *d.a->find<BillingDocument>(noteB->uuid())->number()};
    numbers.sort();
    QCOMPARE(numbers, (QStringList{QStringLiteral("NC2026-0001"), QStringLiteral("NC2026-0002")}));
}

void TestSyncCreditedInvoices::aCreditMadeElsewhereCountsBeforeTheNumber_data()
{
    QTest::addColumn<qint64>("netElsewhere");
    QTest::addColumn<qint64>("netHere");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("refusal"); // empty: validated
    QTest::newRow("credited whole elsewhere")
        << invoiceNet << invoiceNet << true << BillingError::creditTooHigh(0).message();
    QTest::newRow("credited in part elsewhere, too much here")
        << qint64(20000) << invoiceNet << true << BillingError::creditTooHigh(invoiceGross - 24200).message();
    QTest::newRow("credited in part elsewhere, the rest here") << qint64(20000) << qint64(25000) << true << QString();
    QTest::newRow("account unreachable") << qint64(20000) << qint64(10000) << false
                                         << BillingError::of(BillingError::Code::invoiceNotUpToDate).message();
}

// A desk that credits an invoice another desk credited earlier hears of it before asking for a number, and refuses
// what goes beyond the invoice as it would with both credit notes made on it.
void TestSyncCreditedInvoices::aCreditMadeElsewhereCountsBeforeTheNumber()
{
    QFETCH(qint64, netElsewhere);
    QFETCH(qint64, netHere);
    QFETCH(bool, reachable);
    QFETCH(QString, refusal);
    TwoDesks d;
    const auto elsewhere = d.creditDraft(*d.a, netElsewhere);
    QVERIFY(d.validate(*d.a, elsewhere).ok());
    TwoDesks::run(*d.a);
    const auto here = d.creditDraft(*d.b, netHere);
    if (!reachable)
        d.s.server().inject("GET", pushPath, FakeServer::Fault::status(503), -1);
    const qsizetype numbersAsked = d.s.count("POST", numberingPath);

    const ValidationResult result = d.validate(*d.b, here, true);

    QCOMPARE(result.ok() ? QString() : result.error().message(), refusal);
    QCOMPARE(d.s.count("POST", numberingPath), numbersAsked + (refusal.isEmpty() ? 1 : 0));
    QCOMPARE(here->number().has_value(), refusal.isEmpty());
    if (!refusal.isEmpty())
        return;
    const qint64 credited = BillingService::grossCents(*elsewhere) + BillingService::grossCents(*here);
    QCOMPARE(d.invoiceOn(*d.b)->creditedCents(), credited);
    TwoDesks::run(*d.b);
    TwoDesks::run(*d.a);
    QCOMPARE(d.creditedOnServer(), credited);
    QCOMPARE(d.invoiceOn(*d.a)->creditedCents(), credited);
    QCOMPARE(d.invoiceOn(*d.a)->status(), DocumentStatus::credited);
}

QTEST_MAIN(TestSyncCreditedInvoices)

#include "tst_SyncCreditedInvoices.moc"
