#include "Desks.h"
#include "Drive.h"
#include "FakeServer.h"
#include "Workshop.h"

#include "model/BillingDocument.h"
#include "model/ModelContext.h"
#include "platform/Money.h"
#include "platform/UuidText.h"
#include "shell/AccountScope.h"
#include "sync/SyncEngine.h"

#include <QJsonArray>

using namespace Desks;

namespace {

const QStringList emails{QStringLiteral("avoirs@example.be"), QStringLiteral("notes@example.be")};
const QString invoiceNumber = QStringLiteral("F2026-0001");
const QString rolePrefix = QStringLiteral("desk crediting the invoice");
const char* const invoiceVariable = "MERVALON_E2E_INVOICE";
// One line of 450,00 € at 21 %: 544,50 € with VAT, credited whole on each desk.
constexpr qint64 invoiceNet = 45000;
constexpr qint64 invoiceGross = 54450;
constexpr qint64 creditedTwice = 2 * invoiceGross;

QString role(bool otherFirst)
{
    return rolePrefix + (otherFirst ? QStringLiteral(", first at the account") : QStringLiteral(", second"));
}

// What the account holds before the day: billing settings ready for a validation, the client and the client's
// invoice F2026-0001, issued and credited by nothing yet. Gives the invoice's uuid.
QString prepareAccount(FakeServer::Account& account)
{
    const QString clientUuid = prepareBilling(account, QStringLiteral("Paul"), QStringLiteral("Lambert"));

    BillingDocument invoice(DocumentKind::invoice);
    DocumentLine line;
    line.description = QStringLiteral("Reprogrammation stage 1");
    line.quantity = 1;
    line.unitCents = invoiceNet;
    line.vatRate = 21;
    invoice.setLines({line});
    invoice.setNumber(invoiceNumber);
    invoice.setCounter(1);
    invoice.setPeriod(QStringLiteral("2026"));
    const QDateTime issued = QDate::currentDate().startOfDay();
    invoice.setIssueDate(issued);
    invoice.setDueDate(issued.addDays(15));
    PartyInfo buyer;
    buyer.name = QStringLiteral("Paul Lambert");
    invoice.setBuyer(buyer);
    invoice.setStatus(DocumentStatus::issued);
    const QString uuid = UuidText::make();
    account.putRecord(QStringLiteral("document"), uuid, payloadOf(invoice), false, clientUuid);
    return uuid;
}

AccountScope* scopeOf(const Computer& computer)
{
    return computer.window()->findChild<AccountScope*>();
}

std::shared_ptr<BillingDocument> invoiceOf(const Computer& computer, const QString& uuid)
{
    AccountScope* scope = scopeOf(computer);
    if (!scope || !scope->context())
        return nullptr;
    for (const auto& document : scope->context()->fetch<BillingDocument>()) {
        if (document->uuid() == uuid)
            return document;
    }
    return nullptr;
}

// The credit notes of the year's series, as the account numbers them.
QString creditNumber(int counter)
{
    return QStringLiteral("NC%1-%2").arg(QDate::currentDate().year()).arg(counter, 4, 10, QLatin1Char('0'));
}

// The credit notes of the desk's store, by uuid: their numbers, "draft" for one without.
QMap<QString, QString> creditNotesOf(const Computer& computer)
{
    QMap<QString, QString> notes;
    for (const auto& document : scopeOf(computer)->context()->fetch<BillingDocument>()) {
        if (document->kind() == DocumentKind::credit)
            notes.insert(document->uuid(), document->number().value_or(QStringLiteral("draft")));
    }
    return notes;
}

// The numbers of the numbered credit notes of the desk's store, in order.
QStringList creditNumbersOf(const Computer& computer)
{
    QStringList numbers = creditNotesOf(computer).values();
    numbers.removeAll(QStringLiteral("draft"));
    numbers.sort();
    return numbers;
}

// The desk's engine has nothing running and nothing left to send.
bool isIdle(const Computer& computer)
{
    SyncEngine* engine = scopeOf(computer)->syncEngine();
    return !engine->isRunning() && !engine->hasUnsent();
}

void waitIdle(const Computer& computer)
{
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(computer), 120000);
}

// Opens the invoice from the billing list and drafts its credit note, of its whole amount; gives the note's uuid.
QString draftTheCreditNote(const Computer& computer, const QString& uuid)
{
    if (!QTest::qWaitFor([&] { return invoiceOf(computer, uuid) != nullptr; }, 60000))
        return {};
    const QMap<QString, QString> before = creditNotesOf(computer);
    if (!Drive::clickRow(QStringLiteral("Facturation")) || !Drive::clickPaintedRow(invoiceNumber)
        || !Drive::click(QStringLiteral("Note de crédit"))
        || Drive::textStartingWith(QStringLiteral("Crédite la facture ") + invoiceNumber, nullptr, 60000).isEmpty())
        return {};
    QString made;
    for (const QString& note : creditNotesOf(computer).keys()) {
        if (!before.contains(note))
            made = note;
    }
    return QTest::qWaitFor([&] { return isIdle(computer); }, 120000) ? made : QString();
}

void validateTheCreditNote(const Computer& computer, const QString& note)
{
    QVERIFY(Drive::click(QStringLiteral("Valider la note")));
    QVERIFY(Drive::answer(QStringLiteral("Valider et numéroter"))
                .startsWith(QStringLiteral("Valider cette note de crédit ?")));
    QTRY_VERIFY_WITH_TIMEOUT(creditNotesOf(computer).value(note).startsWith(QStringLiteral("NC")), 120000);
    waitIdle(computer);
}

// Once both desks have heard of each other: the desk's store holds the invoice credited by both notes, and its page
// and its row in the billing list say by how much it is credited beyond its total.
void checkBothCredits(const Computer& computer, const QString& uuid)
{
    QTRY_COMPARE_WITH_TIMEOUT(invoiceOf(computer, uuid)->creditedCents(), creditedTwice, 120000);
    QCOMPARE(invoiceOf(computer, uuid)->status(), DocumentStatus::credited);
    QTRY_COMPARE_WITH_TIMEOUT(creditNumbersOf(computer), (QStringList{creditNumber(1), creditNumber(2)}), 120000);
    waitIdle(computer);

    const QString excess = Money::format(creditedTwice - invoiceGross) + QStringLiteral(" crédités en trop");
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY(Drive::clickPaintedRow(invoiceNumber));
    QVERIFY2(Drive::find(QStringLiteral("Créditée à hauteur de ") + Money::format(creditedTwice)
                 + QStringLiteral(" pour un total de ") + Money::format(invoiceGross) + QStringLiteral(" : ") + excess
                 + u'.'),
        qPrintable(Drive::describe(computer.window())));
    const QString row = Drive::paintedRow(invoiceNumber).join(u'|');
    QVERIFY2(row.contains(excess), qPrintable(row));
}

} // namespace

// The first desk, in this process, with the account server both desks share.
class TwoDeskCredits : public QObject {
    Q_OBJECT

private slots:
    void twoCreditsOfOneInvoiceAtOnce_data()
    {
        QTest::addColumn<bool>("otherFirst");
        QTest::newRow("the other desk's credit reaches the account first") << true;
        QTest::newRow("this desk's credit reaches the account first") << false;
    }

    // Both desks credit the invoice whole in the same moment: each asks for its number before the other's credit
    // note is on the account. Both are numbered; then each desk hears of the other's, the invoice is put right, and
    // both desks and the account hold it credited twice over, which both desks show.
    void twoCreditsOfOneInvoiceAtOnce()
    {
        QFETCH(bool, otherFirst);
        // Each scene's library is new: its account has an id of its own.
        FakeServer server;
        FakeServer::Account* account = nullptr;
        for (const QString& email : emails.first(otherFirst ? 1 : 2))
            account = &server.addAccount(email, password);
        const QString email = account->email;
        const QString uuid = prepareAccount(*account);

        Computer first;
        startSignedIn(first, server.baseUrl(), email);
        const QString note = draftTheCreditNote(first, uuid);
        QVERIFY(!note.isEmpty());
        OtherDesk second;
        second.environment.insert(QString::fromLatin1(invoiceVariable), uuid);
        QVERIFY(second.start(role(otherFirst), server.baseUrl(), email));
        QVERIFY(second.process->state() != QProcess::NotRunning);

        // From now on neither desk hears of the other by itself: the head tells of nothing new.
        server.inject("GET", QStringLiteral("/api/app/sync/head"),
            FakeServer::Fault::answer(
                FakeServer::Reply::json({{QStringLiteral("requests"), 0}, {QStringLiteral("cursor"), 0}})),
            -1);
        // The pull made before the later number finds the account as it was before the earlier credit note.
        const auto asBefore = [&server] {
            server.inject("GET", QStringLiteral("/api/app/sync"),
                FakeServer::Fault::answer(FakeServer::Reply::json(
                    {{QStringLiteral("records"), QJsonArray()}, {QStringLiteral("hasMore"), false}})));
        };
        if (otherFirst) {
            QVERIFY(second.raise(QStringLiteral("validate")));
            QVERIFY(second.waitFor(QStringLiteral("numbered")));
            asBefore();
            validateTheCreditNote(first, note);
        } else {
            validateTheCreditNote(first, note);
            if (QTest::currentTestFailed())
                return;
            asBefore();
            QVERIFY(second.raise(QStringLiteral("validate")));
            QVERIFY(second.waitFor(QStringLiteral("numbered")));
        }
        if (QTest::currentTestFailed())
            return;
        // Two credit notes of the whole invoice are on the account.
        QCOMPARE(account->counters.value(QStringLiteral("credit|%1").arg(QDate::currentDate().year())), 2);

        // The desks hear of each other again.
        server.clearFaults();
        checkBothCredits(first, uuid);
        if (QTest::currentTestFailed())
            return;
        const FakeServer::StoredRecord* onServer = account->record(QStringLiteral("document"), uuid);
        QTRY_COMPARE_WITH_TIMEOUT(
            onServer->payload.value(QStringLiteral("creditedCents")).toInteger(), creditedTwice, 120000);
        QCOMPARE(onServer->payload.value(QStringLiteral("status")).toString(), QStringLiteral("credited"));
        QVERIFY(second.waitFor(QStringLiteral("checked")));
        // Nothing goes back and forth any more.
        const qsizetype pushes = server.requests("POST", QStringLiteral("/api/app/sync")).size();
        syncOnce(first);
        QCOMPARE(server.requests("POST", QStringLiteral("/api/app/sync")).size(), pushes);
        QCOMPARE(invoiceOf(first, uuid)->creditedCents(), creditedTwice);
        QVERIFY(second.raise(QStringLiteral("end")));
        QCOMPARE(Workshop::finished(*second.process), 0);
        first.quit();
    }
};

// The second desk, the process started again in its role.
class OtherDeskCredits : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!Workshop::role().startsWith(rolePrefix))
            QSKIP("another scene's part");
    }

    void creditsTheInvoiceToo()
    {
        const QString uuid = qEnvironmentVariable(invoiceVariable);
        Computer second;
        startSignedInAsTold(second);
        const QString note = draftTheCreditNote(second, uuid);
        QVERIFY(!note.isEmpty());
        QVERIFY(raise(handshake(), QStringLiteral("ready")));

        QVERIFY(waitFor(handshake(), QStringLiteral("validate")));
        validateTheCreditNote(second, note);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(raise(handshake(), QStringLiteral("numbered")));

        checkBothCredits(second, uuid);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(raise(handshake(), QStringLiteral("checked")));
        QVERIFY(waitFor(handshake(), QStringLiteral("end")));
        QCOMPARE(invoiceOf(second, uuid)->creditedCents(), creditedTwice);
        second.quit();
    }
};

MERVALON_E2E_MAIN(TwoDeskCredits, OtherDeskCredits)

#include "tst_TwoDeskCredits.moc"
