/*
 * Stages a deletion and a validation that cross, with a process for each desk. The deleting desk
 * plants the account, starts the validating desk and then has the server's head report nothing
 * new, so that both act on what they pulled earlier. It fixes the order of arrival by watching the
 * invoice's record on the server between the two actions, then clears the faults so that the desks
 * catch up. Both sides run the same store and screen checks and keep step through the flags ready,
 * validate, checked and end.
 */
#include "IssuedInvoice.h"

#include "Desks.h"
#include "Drive.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "platform/UuidText.h"
#include "shell/AccountScope.h"
#include "sync/SyncCoding.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPayloads.h"

#include <QJsonDocument>

namespace IssuedInvoice {

namespace {

// Must stay the first and last name given in prepareAccount: rows are found by it, and the issued
// invoice is checked against it.
const QString buyerName = QStringLiteral("Paul Lambert");
// role() adds the order of arrival after this and isRole() matches just this beginning, so both
// roles are recognised alike.
const QString rolePrefix = QStringLiteral("desk validating an invoice");

// What the account holds before the day: billing settings ready for a validation, the client and the client's draft
// invoice of one line. Gives the invoice's uuid.
QString prepareAccount(FakeServer::Account& account)
{
    const QString clientUuid = Desks::prepareBilling(account, QStringLiteral("Paul"), QStringLiteral("Lambert"));

    BillingDocument draft(DocumentKind::invoice);
    DocumentLine line;
    line.description = QStringLiteral("Reprogrammation stage 1");
    // The amount is in cents: 45000 is 450.00.
    line.unitCents = 45000;
    draft.setLines({line});
    const QString uuid = UuidText::make();
    // The last argument hangs the draft on the client, which is why deleting the client reaches
    // the invoice.
    account.putRecord(QStringLiteral("document"), uuid, Desks::payloadOf(draft), false, clientUuid);
    return uuid;
}

ModelContext* contextOf(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    return scope ? scope->context() : nullptr;
}

// Looks by uuid because the draft has no number until it is validated. Null covers both no open
// store and no such document, so it can be polled while the first pull runs.
std::shared_ptr<BillingDocument> documentOf(const Computer& computer, const QString& uuid)
{
    ModelContext* context = contextOf(computer);
    if (!context)
        return nullptr;
    for (const auto& document : context->fetch<BillingDocument>()) {
        if (document->uuid() == uuid)
            return document;
    }
    return nullptr;
}

// The -1 of a missing store can never pass for the 0 clients that checkStore waits for.
qsizetype clientCount(const Computer& computer)
{
    ModelContext* context = contextOf(computer);
    return context ? context->fetch<Client>().size() : -1;
}

// The desk's store holds the invoice issued under the number, without its client, with its buyer as printed; its
// engine has nothing left to send.
void checkStore(const Computer& computer, const QString& uuid, const QString& number)
{
    // Clients and number are put in one text so that they must be right at the same moment, and so
    // that a timeout shows what was there, such as "1 client(s), document without number".
    const auto state = [&] {
        const auto document = documentOf(computer, uuid);
        return QStringLiteral("%1 client(s), document %2")
            .arg(clientCount(computer))
            .arg(document ? document->number().value_or(QStringLiteral("without number")) : QStringLiteral("missing"));
    };
    const QString wanted = QStringLiteral("0 client(s), document ") + number;
    (void)QTest::qWaitFor([&] { return state() == wanted; }, 120000);
    QCOMPARE(state(), wanted);
    // The comparison above has passed, so the document is in the store and can be read without a
    // null check.
    const auto invoice = documentOf(computer, uuid);
    QCOMPARE(invoice->status(), DocumentStatus::issued);
    QVERIFY(!invoice->client());
    QCOMPARE(invoice->buyerInfo().name, buyerName);
    auto* scope = computer.window()->findChild<AccountScope*>();
    // A quiet engine is not enough: a change may still wait to be sent, or a deletion may still be
    // recorded in the store. The three must hold together.
    QTRY_VERIFY_WITH_TIMEOUT(!scope->syncEngine()->isRunning() && !scope->syncEngine()->hasUnsent()
            && contextOf(computer)->fetchCount<PendingDeletion>() == 0,
        120000);
}

// The client list no longer shows the client; the billing list shows the invoice by its number, and its editor the
// buyer as printed.
void checkScreen(const QString& number)
{
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    QVERIFY(Drive::waitGone(buyerName));
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY(Drive::clickPaintedRow(number));
    QVERIFY(Drive::find(number));
    // checkStore has already found no client in the store, so the name shown here comes from the
    // invoice's own copy of its buyer.
    QVERIFY(Drive::find(buyerName));
}

} // namespace

QString role(bool validationFirst)
{
    return rolePrefix + (validationFirst ? QStringLiteral(", first at the account") : QStringLiteral(", second"));
}

bool isRole(const QString& role)
{
    return role.startsWith(rolePrefix);
}

void onDeletingDesk(FakeServer& server, FakeServer::Account& account, const QString& email, bool validationFirst)
{
    const QString uuid = prepareAccount(account);
    Computer first;
    Desks::startSignedIn(first, server.baseUrl(), email);
    // Both records must be here before the head is frozen, or this desk would have nothing to
    // delete.
    QTRY_VERIFY_WITH_TIMEOUT(documentOf(first, uuid) && clientCount(first) == 1, 60000);

    Desks::OtherDesk second;
    // The validating process learns the invoice's uuid from its environment, so this goes in
    // before start().
    second.environment.insert(QStringLiteral("MERVALON_E2E_INVOICE"), uuid);
    QVERIFY(second.start(role(validationFirst), server.baseUrl(), email));
    // start() also gives true for a process that has ended.
    QVERIFY(second.process->state() != QProcess::NotRunning);

    // From now on neither desk hears of the other's change before making its own: the head tells of nothing new.
    server.inject("GET", QStringLiteral("/api/app/sync/head"),
        FakeServer::Fault::answer(
            FakeServer::Reply::json({{QStringLiteral("requests"), 0}, {QStringLiteral("cursor"), 0}})),
        -1);
    // Looks the record up again at each call, so that the waits below see what the desks have sent
    // since.
    const auto stored = [&account, &uuid] { return account.record(QStringLiteral("document"), uuid); };
    const auto numberOnServer = [&stored] { return stored()->payload.value(QStringLiteral("number")).toString(); };
    const auto deleteTheClient = [&] {
        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QVERIFY(Drive::contextClickRow(buyerName));
        QVERIFY(Drive::pick(QStringLiteral("Supprimer le client…")));
        QVERIFY(!Drive::answer(QStringLiteral("Supprimer définitivement")).isEmpty());
        QVERIFY(Drive::waitGone(buyerName));
        // Waits on the invoice's record, not the client's: the deletion takes the invoice along at
        // the account. This holds in both orders, so even an invoice validated first is marked
        // deleted for a while and has to come back.
        QTRY_VERIFY_WITH_TIMEOUT(stored()->deleted, 60000);
    };
    QString number;
    if (validationFirst) {
        QVERIFY(second.raise(QStringLiteral("validate")));
        // A number on the server's record shows that the validation has arrived, so the deletion
        // that follows is surely second.
        QTRY_VERIFY_WITH_TIMEOUT(!numberOnServer().isEmpty(), 120000);
        number = numberOnServer();
        deleteTheClient();
    } else {
        deleteTheClient();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(second.raise(QStringLiteral("validate")));
        // The record is already deleted here, so the validation has to bring it back as well as
        // number it.
        QTRY_VERIFY_WITH_TIMEOUT(!stored()->deleted && !numberOnServer().isEmpty(), 120000);
        number = numberOnServer();
    }
    // Catches a check that failed inside deleteTheClient, whose QVERIFY leaves just the lambda.
    if (QTest::currentTestFailed())
        return;

    // The desks hear of each other again.
    server.clearFaults();
    checkStore(first, uuid, number);
    QVERIFY(second.waitFor(QStringLiteral("checked")));
    QVERIFY(!stored()->deleted);
    // Settling the two changes must not give the invoice another number.
    QCOMPARE(numberOnServer(), number);
    // One more synchronisation brings no deletion back.
    Desks::syncOnce(first);
    QVERIFY(documentOf(first, uuid));
    QVERIFY(!stored()->deleted);
    checkScreen(number);
    // The second desk stays open until now, so the extra synchronisation above ran with both desks
    // alive.
    QVERIFY(second.raise(QStringLiteral("end")));
    QCOMPARE(Workshop::finished(*second.process), 0);
    QVERIFY(!stored()->deleted);
    first.quit();
}

// The same steps serve both orders, as the deleting desk decides when "validate" is raised.
void onValidatingDesk()
{
    const QString uuid = qEnvironmentVariable("MERVALON_E2E_INVOICE");
    Computer second;
    Desks::startSignedInAsTold(second);
    QTRY_VERIFY_WITH_TIMEOUT(documentOf(second, uuid), 60000);
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY(Drive::clickPaintedRow(buyerName));
    QVERIFY(Drive::find(QStringLiteral("Valider la facture")));
    // Raised once the draft is open on screen, so that after "validate" this desk acts on the
    // invoice as it was before the deletion.
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("ready")));

    QVERIFY(Desks::waitFor(Desks::handshake(), QStringLiteral("validate")));
    QVERIFY(Drive::click(QStringLiteral("Valider la facture")));
    // The answer gives back the question's text, which proves that the right dialog was confirmed.
    QVERIFY(
        Drive::answer(QStringLiteral("Valider et numéroter")).startsWith(QStringLiteral("Valider cette facture ?")));
    QTRY_VERIFY_WITH_TIMEOUT(documentOf(second, uuid)->number().has_value(), 60000);
    const QString number = *documentOf(second, uuid)->number();
    QVERIFY(Drive::find(number));

    // Can succeed only after the other desk has cleared the faults, since the client's deletion
    // has to be pulled first.
    checkStore(second, uuid, number);
    if (QTest::currentTestFailed())
        return;
    checkScreen(number);
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("checked")));
    QVERIFY(Desks::waitFor(Desks::handshake(), QStringLiteral("end")));
    // Looks once more after the other desk's last synchronisation: the invoice must still be here.
    QVERIFY(documentOf(second, uuid));
    second.quit();
}

} // namespace IssuedInvoice
