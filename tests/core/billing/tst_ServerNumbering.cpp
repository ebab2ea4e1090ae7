/*
 * Checks how a billing document gets its number from the server, run against a fake server with a
 * real library and settings behind it. A validation first sends the smallest counter it still owes
 * for its own series (the ensure request), then asks for the next number, then checks the document
 * again before writing the number on it. The tests bend that path by injecting faults, delays or
 * held replies, and by changing the document while the reply is awaited. They then compare three
 * places that must agree: the document, the counters on the server and the entries still pending
 * in the settings. Each test builds its own fixture, so no counter carries over from one to
 * another.
 */
#include "AccountFixture.h"
#include "ValidationFixture.h"

#include "billing/PendingNumbering.h"
#include "library/Library.h"

#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace ValidationFixture;
using Code = BillingError::Code;
using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;

namespace {

// Both paths serve as the key under which a fault is injected and as the value expected in the
// request log.
const QString next = QStringLiteral("/api/app/numbering/next");
const QString ensure = QStringLiteral("/api/app/numbering/ensure");

// A signed-in account on the fake server with its own library.
struct Online {
    // The order of these members matters, because they are initialised in the order they are
    // declared: signing in writes the account's id into id, which must already have had its 0, and
    // the billing fixture is then built with the id that was written. Moving id below token would
    // reset it to 0.
    AccountFixture account;
    qint64 id = 0;
    QString token = account.signedInAccount(&id);
    BillingFixture f{id};

    // The returned value carries the address of this object's settings, so the Online must outlive
    // any validation started with it. A timeScale below 1 shortens the client's time limits, which
    // lets a time-out be tested without waiting for the real one.
    BillingService::NumberingServer server(double timeScale = 1)
    {
        return {account.api(timeScale), token, &account.settings};
    }
    // Runs up to the first wait and returns while the request is on its way; the tests use that
    // gap to look at the document or change it. The task must be kept and awaited later. The
    // context is passed as a plain pointer, which one test below makes vanish during the wait.
    QCoro::Task<ValidationResult> start(const std::shared_ptr<BillingDocument>& document, double timeScale = 1)
    {
        return BillingService::validate(document, f.context.get(), f.clock, server(timeScale));
    }
    ValidationResult validate(const std::shared_ptr<BillingDocument>& document, double timeScale = 1)
    {
        return Await::result(start(document, timeScale));
    }
    FakeServer::Account& onServer() { return *account.server.account(id); }
    QMap<QString, qint64> pending() { return PendingNumbering::entries(account.settings, id); }
    // Keeps the requests to both numbering paths in the order they were sent, as copies, so the
    // list stays usable when the server's log is cleared or grows.
    QList<FakeServer::Request> numberingRequests() const
    {
        QList<FakeServer::Request> found;
        for (const auto& request : account.server.requests()) {
            if (request.path.startsWith(QStringLiteral("/api/app/numbering")))
                found.append(request);
        }
        return found;
    }
};

using Setup = std::function<void(Online&)>;
using Change = std::function<void(Online&, const std::shared_ptr<BillingDocument>&)>;

} // namespace

class TestServerNumbering : public QObject {
    Q_OBJECT

private slots:
    // The desk sends its configured start as a minimum and takes the counter from the reply; the
    // number and the payment reference are then derived from that counter.
    void theServerNumbers()
    {
        Online o;
        o.f.settings()->setInvoiceStart(100);
        const auto first = o.f.readyDraft();
        // failureOf gives this fixed text for a success and the error's message otherwise, so a
        // failing comparison prints the reason.
        QCOMPARE(failureOf(o.validate(first)), QStringLiteral("(validée)"));

        const FakeServer::Request& request = o.account.server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, next);
        QCOMPARE(request.header("Authorization"), "Bearer " + o.token.toUtf8());
        QCOMPARE(request.json(),
            (QJsonObject{{QStringLiteral("series"), QStringLiteral("invoice")},
                {QStringLiteral("period"), QStringLiteral("2026")}, {QStringLiteral("minimum"), 100},
                {QStringLiteral("document"), first->uuid()}}));
        // With nothing numbered yet on the server, the minimum of 100 becomes the counter itself.
        QCOMPARE(first->counter(), 100);
        QCOMPARE(first->number(), QStringLiteral("F2026-0100"));
        // The first ten digits are 2600000100, which end in the counter 100; the last two are the
        // remainder of that value divided by 97, here 72.
        QCOMPARE(first->structuredReference(), QStringLiteral("+++260/0000/10072+++"));

        // A start below 1 is raised to 1 before it is sent, so -4 goes out as 1. The quote gets 1
        // although the invoices already stand at 100, since each series counts alone.
        o.f.settings()->setQuoteStart(-4);
        const auto quote = o.f.readyDraft(DocumentKind::quote);
        QVERIFY(o.validate(quote).ok());
        QCOMPARE(o.account.server.lastRequest().json().value(QStringLiteral("minimum")).toInteger(), 1);
        QCOMPARE(quote->number(), QStringLiteral("D2026-0001"));

        // The server's counter, not the local ones.
        o.onServer().counters.insert(QStringLiteral("invoice|2026"), 411);
        const auto second = o.f.readyDraft();
        QVERIFY(o.validate(second).ok());
        QCOMPARE(second->counter(), 412);
        // A number given by the server leaves no trace in the local counters, and the validation
        // saves its own changes.
        QVERIFY(o.f.settings()->localCounters().isEmpty());
        QVERIFY(!o.f.context->hasChanges());
    }

    // The minimum is a request to the server, not a check on its reply: asked for at least 100 and
    // answered 3, the desk uses 3.
    void theServersValueEvenBelowTheMinimum()
    {
        Online o;
        o.f.settings()->setInvoiceStart(100);
        o.account.server.inject("POST", next, Fault::answer(Reply::json({{QStringLiteral("value"), 3}})));
        const auto invoice = o.f.readyDraft();
        QVERIFY(o.validate(invoice).ok());
        QCOMPARE(invoice->counter(), 3);
        QCOMPARE(invoice->number(), QStringLiteral("F2026-0003"));
    }

    // Each row gives a way to break the request, the time scale and the exact error expected. The
    // values are wrapped explicitly in Setup and ValidationError because QTest requires the type
    // of each streamed value to match its column.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<double>("timeScale");
        QTest::addColumn<ValidationError>("error");
        const ValidationError offline = BillingError::of(Code::needsConnection);
        auto fault = [](const Fault& f, int times = 1) {
            return Setup([f, times](Online& o) { o.account.server.inject("POST", next, f, times); });
        };
        // Changes the address in the settings rather than the server, so the connection itself is
        // refused.
        QTest::newRow("server unreachable")
            << Setup([](Online& o) { o.account.settings.setValue(APIClient::serverKey, refusedAddress()); }) << 1.0
            << offline;
        QTest::newRow("connection dropped") << fault(Fault::drop(), -1) << 1.0 << offline;
        // The reply comes after 1500 ms, well past the time limit once it is scaled down to a
        // hundredth.
        QTest::newRow("time-out") << fault(Fault::delay(1500)) << 0.01
                                  << ValidationError(BillingError::of(Code::serverTimedOut));
        QTest::newRow("401 with message") << fault(Fault::answer(Reply::error(401, QStringLiteral("Jeton révoqué"))))
                                          << 1.0 << ValidationError(APIError::unauthorized("Jeton révoqué"));
        // With no body to read a message from, the client supplies its own text, whereas the row
        // above keeps the server's.
        QTest::newRow("401 without body") << fault(
            Fault::status(401)) << 1.0 << ValidationError(APIError::unauthorized("Session expirée, reconnectez-vous."));
        // The code email_not_verified sent along with the message is what the expected error
        // reflects: unverified, and not a general refusal.
        QTest::newRow("403 unverified") << fault(Fault::answer(
            Reply::error(403, QStringLiteral("Confirmez votre adresse e-mail."), QStringLiteral("email_not_verified"))))
                                        << 1.0
                                        << ValidationError(APIError::unverified("Confirmez votre adresse e-mail."));
        QTest::newRow("422") << fault(Fault::answer(Reply::error(
            422, QStringLiteral("Série inconnue"), {}, {{QStringLiteral("series"), QStringLiteral("inconnue")}})))
                             << 1.0
                             << ValidationError(APIError::validation(
                                    "Série inconnue", {{QStringLiteral("series"), QStringLiteral("inconnue")}}));
        QTest::newRow("500") << fault(Fault::answer(Reply::error(500, QStringLiteral("Panne du serveur")))) << 1.0
                             << ValidationError(APIError::server("Panne du serveur"));
        // A number sent as a string is not converted: "7" is an invalid reply, just as 0 is in the
        // next row, since counters start at 1.
        QTest::newRow("value as text") << fault(Fault::answer(Reply::json({{QStringLiteral("value"), "7"}}))) << 1.0
                                       << ValidationError(APIError::invalidResponse());
        QTest::newRow("value 0") << fault(Fault::answer(Reply::json({{QStringLiteral("value"), 0}}))) << 1.0
                                 << ValidationError(APIError::invalidResponse());
    }

    // The document stays a draft and the same validation succeeds once the server answers.
    void failuresChangeNothing()
    {
        QFETCH(Setup, setup);
        QFETCH(double, timeScale);
        QFETCH(ValidationError, error);
        Online o;
        const auto invoice = o.f.readyDraft();
        // Saved first, so that unsaved changes seen after the failure can only come from the
        // validation.
        QVERIFY(o.f.save());
        const DraftState before = DraftState::of(o.f, *invoice);
        setup(o);

        const ValidationResult result = o.validate(invoice, timeScale);
        // The message is compared first because it reads well when it differs; the equality below
        // also covers the kind of error and its details.
        QCOMPARE(failureOf(result), error.message());
        QVERIFY(result.error() == error);
        QVERIFY(DraftState::of(o.f, *invoice) == before);
        QVERIFY(!o.f.context->hasChanges());
        QVERIFY(!BillingService::isValidating(*invoice));

        // Undoes both sorts of setup, the injected faults and the replaced server address,
        // whichever the row used. The retry runs at normal time scale.
        o.account.server.clearFaults();
        o.account.settings.setValue(APIClient::serverKey, o.account.server.baseUrl());
        QCOMPARE(failureOf(o.validate(invoice)), QStringLiteral("(validée)"));
        QVERIFY(invoice->number());
    }

    // A document that asks again for its number, after an answer that never reached the desk or reached a desk that
    // stopped before saving it, gets the same number: the series has no gap.
    void aNumberAskedAgainIsTheSame_data()
    {
        // The rows differ in when the server handles the first request: before the retry with its
        // answer lost, after the retry, or in full but with the answer never written to the
        // document.
        QTest::addColumn<QString>("lost");
        QTest::newRow("answered after the time-out") << "late";
        QTest::newRow("asked again before the server answered the first") << "held";
        QTest::newRow("answered to a desk that stopped before saving") << "stopped";
    }

    void aNumberAskedAgainIsTheSame()
    {
        QFETCH(QString, lost);
        Online o;
        // The server stands at 6, so the first number given is 7 and any repeat for the same
        // document must give 7 again.
        o.onServer().counters.insert(QStringLiteral("invoice|2026"), 6);
        const auto invoice = o.f.readyDraft();
        // The server remembers a given number by series, period and document uuid, which is how it
        // recognises a repeated request.
        const QString given = QStringLiteral("invoice|2026|") + invoice->uuid();
        if (lost == u"stopped") {
            // Calls the API directly, without a validation: the server has given 7 to this uuid
            // while the document knows nothing of it, as after a stop before saving.
            const auto answered = Await::result(o.account.api().numberingNext(
                QStringLiteral("invoice"), QStringLiteral("2026"), 1, invoice->uuid(), o.token));
            QCOMPARE(answered.value(), 7);
        } else {
            // The server keeps the request unanswered until it is released, and the short time
            // scale makes the desk give up meanwhile.
            o.account.server.inject("POST", next, Fault::hold());
            const ValidationResult timedOut = o.validate(invoice, 0.01);
            QCOMPARE(failureOf(timedOut), BillingError::of(Code::serverTimedOut).message());
            QVERIFY(!invoice->number());
            QCOMPARE(o.account.server.heldCount(), 1);
            if (lost == u"late") {
                // The first request is handled only now, after the desk gave up. It takes 7, and
                // the retry below has to find it.
                o.account.server.releaseHeld();
                QCOMPARE(o.onServer().numbered.value(given), 7);
            }
        }
        QVERIFY(o.validate(invoice).ok());
        // Here the order is reversed: the retry has already taken 7, and the older request
        // arriving afterwards must not move the counter to 8.
        if (lost == u"held") {
            o.account.server.releaseHeld();
            QCOMPARE(o.onServer().numbered.value(given), 7);
        }
        QCOMPARE(o.numberingRequests().last().json().value(QStringLiteral("document")).toString(), invoice->uuid());
        QCOMPARE(invoice->counter(), 7);
        QCOMPARE(invoice->number(), QStringLiteral("F2026-0007"));
        // Two requests for one document moved the counter once, from 6 to 7.
        QCOMPARE(o.onServer().counters.value(QStringLiteral("invoice|2026")), 7);
        QVERIFY(o.f.save());

        // The next document takes the next number.
        const auto following = o.f.readyDraft();
        QVERIFY(o.validate(following).ok());
        QCOMPARE(following->number(), QStringLiteral("F2026-0008"));
        QCOMPARE(o.onServer().counters.value(QStringLiteral("invoice|2026")), 8);
    }

    // While the number is on its way the document counts as being validated and a second validation is refused
    // without asking the server.
    void oneValidationAtATime()
    {
        Online o;
        const auto invoice = o.f.readyDraft();
        o.account.server.inject("POST", next, Fault::delay(200));
        auto first = o.start(invoice);
        // Already true when start returns, before any reply, so there is no moment in which a
        // second validation could slip in.
        QVERIFY(BillingService::isValidating(*invoice));

        const ValidationResult second = o.validate(invoice);
        QCOMPARE(failureOf(second), BillingError::of(Code::validationInProgress).message());

        QVERIFY(Await::result(std::move(first)).ok());
        QVERIFY(!BillingService::isValidating(*invoice));
        // The refused validation sent nothing; a second request would show up here.
        QCOMPARE(o.numberingRequests().size(), 1);
        QCOMPARE(invoice->counter(), 1);
        // Another document of the store is not held up by it.
        QVERIFY(!BillingService::isValidating(*o.f.readyDraft()));
    }

    // Neither the document nor its client can be deleted while the number is on its way.
    void noDeletionDuringTheWait()
    {
        Online o;
        const auto invoice = o.f.readyDraft();
        const auto client = invoice->client();
        QVERIFY(client);
        o.account.server.inject("POST", next, Fault::delay(200));
        auto validation = o.start(invoice);
        // Library::remove declines without an error while the validation runs, so the result shows
        // only in isDeleted. The client is held as well because the awaited document belongs to
        // it.
        Library::remove(invoice, *o.f.context);
        Library::remove(client, *o.f.context);
        QVERIFY(!invoice->isDeleted());
        QVERIFY(!client->isDeleted());

        QVERIFY(Await::result(std::move(validation)).ok());
        QVERIFY(invoice->number());
        Library::remove(client, *o.f.context);
        QVERIFY(!client->isDeleted()); // it now has a numbered document
    }

    // What changed while the number was on its way is checked again before the number is given.
    void changesDuringTheWait_data()
    {
        // Each change is applied after the request has left, so the first checks have passed and
        // only the second round can report the error.
        QTest::addColumn<Change>("change");
        QTest::addColumn<ValidationError>("error");
        QTest::newRow("lines removed") << Change([](Online&, const auto& d) { d->setLines({}); })
                                       << ValidationError(BillingError::of(Code::noLines));
        QTest::newRow("numbered elsewhere")
            << Change([](Online&, const auto& d) { d->setNumber(QStringLiteral("F2026-0099")); })
            << ValidationError(BillingError::of(Code::notDraft));
        // An emptied seller reports its missing fields by name and in this order, which the
        // comparison of the errors depends on.
        QTest::newRow("seller cleared")
            << Change([](Online& o, const auto&) { o.f.settings()->setSeller({}); })
            << ValidationError(BillingError::sellerIncomplete({QStringLiteral("raison sociale"),
                   QStringLiteral("adresse"), QStringLiteral("numéro de TVA / d’entreprise"), QStringLiteral("IBAN")}));
        // Removes the document straight from the context, since Library::remove would refuse
        // during the wait.
        QTest::newRow("deleted") << Change([](Online& o, const auto& d) { o.f.context->remove(d); })
                                 << ValidationError(BillingError::of(Code::documentGone));
        // Destroys the context while the validation still has its address, so the validation must
        // notice this before touching it again.
        QTest::newRow("library closed") << Change([](Online& o, const auto&) { o.f.context.reset(); })
                                        << ValidationError(BillingError::of(Code::documentGone));
    }

    void changesDuringTheWait()
    {
        QFETCH(Change, change);
        QFETCH(ValidationError, error);
        Online o;
        const auto invoice = o.f.readyDraft();
        o.account.server.inject("POST", next, Fault::delay(100));
        auto running = o.start(invoice);
        change(o, invoice);

        const ValidationResult result = Await::result(std::move(running));
        QCOMPARE(failureOf(result), error.message());
        // The counter is checked rather than the number, because one row sets a number itself.
        // Reading the invoice also works after the library is closed, as the test shares its
        // ownership.
        QVERIFY(!invoice->counter());
        QVERIFY(!invoice->issueDate());
        QCOMPARE(invoice->status(), DocumentStatus::draft);
        QVERIFY(!BillingService::isValidating(*invoice));
    }

    // A record that took the place of the document during the wait (as a pulled copy would) is the one numbered.
    void foundAgainByUuid()
    {
        Online o;
        const auto invoice = o.f.readyDraft();
        o.account.server.inject("POST", next, Fault::delay(100));
        auto running = o.start(invoice);
        // The original leaves the context and another record takes its uuid before the reply
        // arrives. The validation must therefore look the document up again instead of writing to
        // the object it started with.
        o.f.context->remove(invoice);
        const auto replacement = o.f.draft(DocumentKind::invoice, invoice->lines(), o.f.client());
        replacement->setUuid(invoice->uuid());

        QVERIFY(Await::result(std::move(running)).ok());
        QCOMPARE(replacement->number(), QStringLiteral("F2026-0001"));
        // The object first passed to validate is left without a number, though it is still alive
        // here.
        QVERIFY(!invoice->number());
    }

    // Two credit notes of the whole invoice on their way together: the second finds the invoice credited.
    void creditNotesRacingForOneInvoice()
    {
        Online o;
        const auto invoice = o.f.readyDraft();
        QVERIFY(o.validate(invoice).ok());
        QList<std::shared_ptr<BillingDocument>> credits;
        for (int i = 0; i < 2; ++i) {
            credits.append(BillingService::creditNote(*invoice, *o.f.context));
            QVERIFY(credits.last()->relatedUUID() == invoice->uuid());
        }
        // The delay covers two requests, one for each credit note, so that both are waiting at the
        // same time.
        o.account.server.inject("POST", next, Fault::delay(100), 2);
        // Both are started before either is awaited. Each passes its first check while nothing is
        // credited yet, which leaves the check after the wait to stop the second.
        auto first = o.start(credits[0]);
        auto second = o.start(credits[1]);
        const ValidationResult results[] = {Await::result(std::move(first)), Await::result(std::move(second))};

        // Either one may finish first, so the test asks for exactly one success and not for a
        // particular winner.
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        const ValidationResult& refused = results[0].ok() ? results[1] : results[0];
        // The 0 is the amount that can still be credited once the other note has taken the whole
        // invoice.
        QCOMPARE(failureOf(refused), BillingError::creditTooHigh(0).message());
        // Credited once: had both notes counted, this would be 24200.
        QCOMPARE(invoice->creditedCents(), 12100);
        QCOMPARE(invoice->status(), DocumentStatus::credited);
    }

    // Adding merges series by series and keeps the larger value: 5 then 4 stays 5, while a series
    // not seen before is simply added. Account 8 has its own entry for the same series, and an
    // account without entries gives an empty map.
    void pendingEnsuresAreKeptPerAccount()
    {
        AccountFixture a;
        PendingNumbering::add(a.settings, 7, {{QStringLiteral("invoice|2026"), 5}, {QStringLiteral("quote|2026"), 3}});
        PendingNumbering::add(a.settings, 7, {{QStringLiteral("invoice|2026"), 4}, {QStringLiteral("credit|all"), 2}});
        PendingNumbering::add(a.settings, 8, {{QStringLiteral("invoice|2026"), 1}});

        const QMap<QString, qint64> expected{
            {QStringLiteral("invoice|2026"), 5}, {QStringLiteral("quote|2026"), 3}, {QStringLiteral("credit|all"), 2}};
        QCOMPARE(PendingNumbering::entries(a.settings, 7), expected);
        // A second Settings object on the same file must see the same entries, which shows that
        // they are not just held by the first one.
        const Settings reopened(a.dir.filePath(QStringLiteral("settings.ini")));
        QCOMPARE(PendingNumbering::entries(reopened, 7), expected);
        QCOMPARE(PendingNumbering::entries(reopened, 8), (QMap<QString, qint64>{{QStringLiteral("invoice|2026"), 1}}));
        QVERIFY(PendingNumbering::entries(reopened, 9).isEmpty());
    }

    // A refused entry stays for the next time; the others are still sent and forgotten once acknowledged.
    void sendingForgetsOnlyWhatTheServerAcknowledged()
    {
        Online o;
        PendingNumbering::add(
            o.account.settings, o.id, {{QStringLiteral("invoice|2026"), 41}, {QStringLiteral("quote|2026-03"), 7}});
        // The fault applies to one request. Entries go out in key order, so it hits the invoice
        // series and the quote series after it gets a normal answer.
        o.account.server.inject("POST", ensure, Fault::answer(Reply::error(500, QStringLiteral("Panne"))));

        const auto sent = Await::result(PendingNumbering::send(o.account.api(), &o.account.settings, o.id, o.token));
        QVERIFY(!sent.ok());
        // The error is reported although the later entry succeeded, so a caller learns that
        // something is still owed.
        QCOMPARE(sent.error(), APIError::server(QStringLiteral("Panne")));
        QCOMPARE(o.numberingRequests().size(), 2);
        QCOMPARE(o.pending(), (QMap<QString, qint64>{{QStringLiteral("invoice|2026"), 41}}));
        QCOMPARE(o.onServer().counters.value(QStringLiteral("quote|2026-03")), 7);

        // Only the invoice entry is left to send; once acknowledged it is forgotten and the
        // server's counter stands at 41.
        QVERIFY(Await::result(PendingNumbering::send(o.account.api(), &o.account.settings, o.id, o.token)).ok());
        QVERIFY(o.pending().isEmpty());
        QCOMPARE(o.onServer().counters.value(QStringLiteral("invoice|2026")), 41);
    }

    // A larger value kept while its request was on the way is still owed to the server.
    void aLargerValueAddedMeanwhileStays()
    {
        Online o;
        PendingNumbering::add(o.account.settings, o.id, {{QStringLiteral("invoice|2026"), 10}});
        // Replaces the ensure route with one that adds 12 while the request for 10 is being
        // answered. Sending must compare the acknowledged value with the stored one before
        // forgetting it: dropping the entry by its key alone would lose the 12.
        o.account.server.route("POST", ensure, [&o](const FakeServer::Request&, const auto&, FakeServer::Account*) {
            PendingNumbering::add(o.account.settings, o.id, {{QStringLiteral("invoice|2026"), 12}});
            return Reply::json({{QStringLiteral("last"), 10}});
        });
        QVERIFY(Await::result(PendingNumbering::send(o.account.api(), &o.account.settings, o.id, o.token)).ok());
        QCOMPARE(o.pending(), (QMap<QString, qint64>{{QStringLiteral("invoice|2026"), 12}}));
    }

    // The imported numbers of a series reach the server before it hands out the next one of that series.
    void validationSendsItsSeriesEnsureFirst()
    {
        Online o;
        // Two series are owed, but only the invoice one concerns the document validated below.
        PendingNumbering::add(
            o.account.settings, o.id, {{QStringLiteral("invoice|2026"), 41}, {QStringLiteral("quote|2026"), 9}});
        o.account.server.injectEverywhere(Fault::drop(), -1);
        const auto invoice = o.f.readyDraft();
        QVERIFY(o.f.save());

        const ValidationResult offline = o.validate(invoice);
        QCOMPARE(failureOf(offline), BillingError::of(Code::needsConnection).message());
        QVERIFY(!invoice->number());
        QVERIFY(!o.f.context->hasChanges());
        // Without an acknowledged ensure no number may be asked for, otherwise the server could
        // hand out one that an imported invoice already bears.
        for (const auto& request : o.numberingRequests())
            QCOMPARE(request.path, ensure);
        QCOMPARE(o.pending().size(), 2);

        o.account.server.clearFaults();
        // Empties the log so that the requests counted below belong to the second attempt alone.
        o.account.server.clearLog();
        QVERIFY(o.validate(invoice).ok());
        const auto requests = o.numberingRequests();
        // One ensure and one next: the quote entry is not sent along, and it is still pending at
        // the end.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, ensure);
        QCOMPARE(requests[0].json(),
            (QJsonObject{{QStringLiteral("series"), QStringLiteral("invoice")},
                {QStringLiteral("period"), QStringLiteral("2026")}, {QStringLiteral("atLeast"), 41}}));
        QCOMPARE(requests[1].path, next);
        // The ensure raised the server's counter to 41, so the next number is 42.
        QCOMPARE(invoice->number(), QStringLiteral("F2026-0042"));
        QCOMPARE(o.pending(), (QMap<QString, qint64>{{QStringLiteral("quote|2026"), 9}}));
    }
};

// Provides the application object and event loop that the network calls need, without a GUI. The
// moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestServerNumbering)
#include "tst_ServerNumbering.moc"
