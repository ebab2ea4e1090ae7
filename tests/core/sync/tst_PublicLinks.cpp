/*
 * Checks what asking for a quote's public link costs and returns, by running PublicLinks::quote
 * and PublicLinks::quoteURL against a fake server. Each test builds its own Machine, makes a
 * document on it, prepares server answers where needed, then compares the outcome with the
 * server's request log and often the engine's finished runs. The path under test is one link
 * request and, when that fails, one sync run followed by a second request whose answer is final.
 * Server answers must be prepared before the call that uses them.
 */
#include "../sync/SyncFixture.h"

#include "account/Keychain.h"
#include "sync/PublicLinks.h"

#include <QSignalSpy>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Outcome = Result<LinkInfo, PublicLinks::Failure>;

namespace {

const QString pullPath = QStringLiteral("/api/app/sync");

QString linkPath(const QString& uuid)
{
    return QStringLiteral("/api/app/documents/") + uuid + QStringLiteral("/link");
}

// A signed-in machine of the account whose session token is in the secret store.
struct Machine {
    // Members are initialised in this order, and side and api are both built from what stands
    // above them. Destruction runs backwards, so api goes before the settings and the network
    // whose addresses it was given. Moving a member breaks one or the other.
    SyncServer s;
    std::unique_ptr<SyncSide> side = s.side();
    APIClient api{&s.fixture.network, &side->settings, 0.02};

    Machine()
    {
        s.fixture.secrets.set(Keychain::tokenAccount, s.token);
        // Only the runs the links ask for are counted: one the library's changes would ask for, after its delay,
        // never comes within a test, however slow the machine.
        side->engine->setDebounceDelay(std::chrono::hours(24));
    }

    // Adds the document to the side's library without running a sync, so the server does not know
    // it yet. Past draft it gets a number, the same one each time, so two on one machine would
    // share it.
    std::shared_ptr<BillingDocument> document(DocumentKind kind, DocumentStatus status)
    {
        auto document = side->add(std::make_shared<BillingDocument>(kind));
        document->setStatus(status);
        if (status != DocumentStatus::draft)
            document->setNumber(QStringLiteral("D-2026-0007"));
        return document;
    }
    // Hands back the task of PublicLinks::quote without awaiting it, so the machine must outlive
    // the task. Leaving out the engine passes a null pointer, which is how local mode is
    // expressed.
    QCoro::Task<Outcome> quote(const std::shared_ptr<BillingDocument>& document, bool withEngine = true)
    {
        return PublicLinks::quote(document, withEngine ? side->engine.get() : nullptr, api, &s.fixture.secrets);
    }
    // Counts by the end of the path, whatever the uuid, so requests made before and after a change
    // of uuid add up.
    int linkRequests() const
    {
        int count = 0;
        for (const FakeServer::Request& request : s.fixture.server.requests()) {
            if (request.path.endsWith(QStringLiteral("/link")))
                ++count;
        }
        return count;
    }
};

} // namespace

class TestPublicLinks : public QObject {
    Q_OBJECT

private slots:
    void offlineSendsNothing_data()
    {
        QTest::addColumn<bool>("withEngine");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("local mode, a token left") << false << true;
        QTest::newRow("signed in, no token") << true << false;
    }
    void offlineSendsNothing()
    {
        QFETCH(bool, withEngine);
        QFETCH(bool, withToken);
        Machine m;
        if (!withToken)
            Await::done(m.s.fixture.secrets.remove(Keychain::tokenAccount));
        const auto quote = m.document(DocumentKind::quote, DocumentStatus::issued);
        const Outcome outcome = Await::result(m.quote(quote, withEngine));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error(), PublicLinks::Failure(PublicLinks::LinkError::offline));
        QCOMPARE(PublicLinks::description(outcome.error()),
            QStringLiteral("Connectez-vous à votre espace pro (et à Internet) pour obtenir le lien."));
        // The whole log is checked, not just the link requests, so a sync run would be noticed
        // too.
        QVERIFY(m.s.fixture.server.requests().isEmpty());
    }

    // Issued while the server did not know it: the first request is refused, one run pushes the quote, the second
    // request gives its page.
    void aQuoteNotPushedYetIsPushedThenLinked()
    {
        Machine m;
        const auto quote = m.document(DocumentKind::quote, DocumentStatus::issued);
        QSignalSpy runs(m.side->engine.get(), &SyncEngine::runFinished);
        const Outcome outcome = Await::result(m.quote(quote));
        QVERIFY(outcome);
        QCOMPARE(outcome.value().url, m.s.server().baseUrl() + QStringLiteral("/devis/") + quote->uuid());
        QCOMPARE(m.linkRequests(), 2);
        QCOMPARE(runs.count(), 1);
        QVERIFY(m.s.account().record(QStringLiteral("document"), quote->uuid()));
    }

    void aKnownQuoteNeedsNoRun()
    {
        Machine m;
        const auto quote = m.document(DocumentKind::quote, DocumentStatus::issued);
        // An entry here is enough for the server to answer the first request with a page, though
        // the record was not pushed; that success ends the call before a run is asked for.
        m.s.account().quoteStates.insert(quote->uuid(), QStringLiteral("refused"));
        QSignalSpy runs(m.side->engine.get(), &SyncEngine::runFinished);
        const Outcome outcome = Await::result(m.quote(quote));
        QVERIFY(outcome);
        QCOMPARE(outcome.value().state, std::optional<QString>(QStringLiteral("refused")));
        QCOMPARE(m.linkRequests(), 1);
        QCOMPARE(runs.count(), 0);
    }

    void theSecondErrorIsTheResult()
    {
        Machine m;
        const auto quote = m.document(DocumentKind::quote, DocumentStatus::issued);
        // Faults on one path are used in the order they were injected: 500 with Un for the first
        // request, 503 with Deux for the one after the run. The different texts show which error
        // came back.
        m.s.server().inject("GET", linkPath(quote->uuid()), Fault::answer(Reply::error(500, QStringLiteral("Un"))));
        m.s.server().inject("GET", linkPath(quote->uuid()), Fault::answer(Reply::error(503, QStringLiteral("Deux"))));
        QSignalSpy runs(m.side->engine.get(), &SyncEngine::runFinished);
        const Outcome outcome = Await::result(m.quote(quote));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error(), PublicLinks::Failure(APIError::server(QStringLiteral("Deux"))));
        QCOMPARE(PublicLinks::description(outcome.error()), QStringLiteral("Deux"));
        QCOMPARE(m.linkRequests(), 2);
        QCOMPARE(runs.count(), 1);
    }

    // A run already going when the first request fails may have begun before the quote existed: the second
    // request waits for a run begun after the failure, and reads the quote's uuid again once it has ended.
    void aRunningRunIsFollowedByOneMore()
    {
        Machine m;
        FakeServer& server = m.s.server();
        server.inject("GET", pullPath, Fault::hold());
        auto running = m.side->engine->sync();
        QVERIFY(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
        const auto quote = m.document(DocumentKind::quote, DocumentStatus::issued);
        const QString first = quote->uuid();

        std::optional<Outcome> outcome;
        // The lambda is a coroutine and its captures live in the closure, not in the coroutine's
        // frame, so it is named to outlive the suspended call instead of being invoked as a
        // temporary.
        const auto ask = [&]() -> QCoro::Task<void> { outcome = co_await m.quote(quote); };
        auto asking = ask();
        QVERIFY(QTest::qWaitFor([&] { return m.linkRequests() == 1; }, 10000));
        // Leaves time for a second request sent too early to show up; with the pull still held,
        // there must be one request and no outcome.
        QTest::qWait(50);
        QCOMPARE(m.linkRequests(), 1);
        QVERIFY(!outcome);

        // The run gives the quote a fresh uuid meanwhile, as a run that finds a duplicate does.
        quote->setUuid(UuidText::make());
        server.releaseHeld();
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        QVERIFY(*outcome);
        QCOMPARE(outcome->value().url, server.baseUrl() + QStringLiteral("/devis/") + quote->uuid());
        QCOMPARE(m.linkRequests(), 2);
        QCOMPARE(server.requests("GET", linkPath(first)).size(), 1);
        QCOMPARE(server.requests("GET", linkPath(quote->uuid())).size(), 1);
    }

    void quoteURL_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<DocumentStatus>("status");
        QTest::addColumn<bool>("withEngine");
        // linked says whether a URL comes back, asks whether the server hears anything. They agree
        // in each row, but both are checked, so a request whose answer is thrown away would still
        // fail a row.
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("asks");
        QTest::newRow("invoice") << DocumentKind::invoice << DocumentStatus::issued << true << false << false;
        QTest::newRow("credit note") << DocumentKind::credit << DocumentStatus::issued << true << false << false;
        QTest::newRow("draft quote") << DocumentKind::quote << DocumentStatus::draft << true << false << false;
        QTest::newRow("accepted quote") << DocumentKind::quote << DocumentStatus::accepted << true << false << false;
        QTest::newRow("invoiced quote") << DocumentKind::quote << DocumentStatus::invoiced << true << false << false;
        QTest::newRow("issued quote, local mode")
            << DocumentKind::quote << DocumentStatus::issued << false << false << false;
        QTest::newRow("issued quote") << DocumentKind::quote << DocumentStatus::issued << true << true << true;
    }
    void quoteURL()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(DocumentStatus, status);
        QFETCH(bool, withEngine);
        QFETCH(bool, linked);
        QFETCH(bool, asks);
        Machine m;
        const auto document = m.document(kind, status);
        // The server is given an entry for the document in every row, so a missing URL comes from
        // the checks made before asking and not from a server refusal.
        m.s.account().quoteStates.insert(document->uuid(), QString());
        const std::optional<QString> url = Await::result(
            PublicLinks::quoteURL(document, withEngine ? m.side->engine.get() : nullptr, m.api, &m.s.fixture.secrets));
        QCOMPARE(url.has_value(), linked);
        if (linked)
            QCOMPARE(*url, m.s.server().baseUrl() + QStringLiteral("/devis/") + document->uuid());
        QCOMPARE(m.s.server().requests().isEmpty(), !asks);
    }

    void quoteURLSwallowsAFailure()
    {
        Machine m;
        const auto quote = m.document(DocumentKind::quote, DocumentStatus::issued);
        // This one fault answers both requests, the first and the one after the run, so quoteURL
        // ends on an error and turns it into an empty optional.
        m.s.server().inject(
            "GET", linkPath(quote->uuid()), Fault::answer(Reply::error(500, QStringLiteral("Panne"))), -1);
        const std::optional<QString> url
            = Await::result(PublicLinks::quoteURL(quote, m.side->engine.get(), m.api, &m.s.fixture.secrets));
        QVERIFY(!url);
        QCOMPARE(m.linkRequests(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPublicLinks)
#include "tst_PublicLinks.moc"
