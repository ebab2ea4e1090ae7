/*
 * Runs an AuthStore through restoring, login, sign-out and local mode against the fixture's fake
 * server, secret store and settings. A test plants a token, a cached profile, a mode key or a
 * server answer, awaits the store's task, then compares the phase, the user and what is left in
 * the secrets and settings. Store and test share these fixture objects, so planted values must be
 * in place before the call that reads them. An unreachable server is staged by changing the
 * address in the settings, while answers such as 403 or 500 are injected per method and path.
 */
#include "AccountFixture.h"
#include "Await.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

using Phase = AuthStore::Phase;

namespace {

// A session store over the fixture, with the account "atelier@example.be" on the server.
struct Session {
    // Declared before the store, since members are built in this order and destroyed in reverse,
    // and the store holds pointers into the fixture.
    AccountFixture f;
    qint64 accountId = 0;
    AuthStore store;

    // Nothing is restored here, so a test can still plant tokens and settings before it calls
    // restore().
    Session() : store(f.api(), &f.secrets, &f.settings)
    {
        accountId = f.server.addAccount(QStringLiteral("atelier@example.be"), QStringLiteral("secret123")).id;
    }

    // Dereferences the lookup unchecked, which holds because the constructor has added this id.
    // Changes through the reference affect what the server answers next.
    FakeServer::Account& account() { return *f.server.account(accountId); }
    // Gives nothing when the key is absent, so a removed token can be told from a stored empty
    // one.
    std::optional<QString> token() const
    {
        return f.secrets.values().contains("token") ? std::optional(f.secrets.values().value("token")) : std::nullopt;
    }

    // Takes the server's own profile and replaces the company. "Ancien Garage" makes a cached user
    // recognisable beside the fetched one, while "Garage Durand" gives a profile equal to the
    // server's.
    ProUser cachedProfile(const QString& company)
    {
        auto user = ProUser::fromJson(account().profileJson());
        user->company = company;
        return *user;
    }
    void cache(const ProUser& user)
    {
        f.settings.setValue(AuthStore::userKey, QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact));
    }
};

} // namespace

class TestAuthStore : public QObject {
    Q_OBJECT

private slots:
    void startsRestoring()
    {
        Session s;
        QCOMPARE(s.store.phase(), Phase::restoring);
        QVERIFY(!s.store.user());
        QVERIFY(!s.store.offline());
        QVERIFY(!s.store.cameFromLocal());
    }

    // The rows show the ranking: local mode comes before the token, a missing or unusable token
    // before the server, and the cached profile opens a session only when the server gives no
    // verdict on the token.
    void restore_data()
    {
        QTest::addColumn<bool>("localMode");
        QTest::addColumn<QString>("token"); // none, valid, refused, line break
        QTest::addColumn<QString>("server"); // up, unreachable, unverified, error
        QTest::addColumn<QString>("cache"); // none, old, corrupt
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("user"); // none, cached, server
        // True if a token existed before and is unchanged after, so the row without a token
        // expects false.
        QTest::addColumn<bool>("tokenKept");
        // True if the profile key exists afterwards, kept or newly written: the row "valid token"
        // starts without a cache and ends with one.
        QTest::addColumn<bool>("cacheKept");
        QTest::addColumn<int>("requests");

        QTest::newRow("local mode with a token") << true << "valid"
                                                 << "up"
                                                 << "old" << Phase::local << false << "none" << true << true << 0;
        QTest::newRow("no token") << false << "none"
                                  << "up"
                                  << "old" << Phase::signedOut << false << "none" << false << true << 0;
        QTest::newRow("valid token") << false << "valid"
                                     << "up"
                                     << "none" << Phase::signedIn << false << "server" << true << true << 1;
        QTest::newRow("valid token, old cache") << false << "valid"
                                                << "up"
                                                << "old" << Phase::signedIn << false << "server" << true << true << 1;
        // A token the server does not know is a definite refusal, so both the token and the cached
        // profile are dropped.
        QTest::newRow("refused token") << false << "refused"
                                       << "up"
                                       << "old" << Phase::signedOut << false << "none" << false << false << 1;
        // A token that cannot go into a header is no session: it is never sent, and it is forgotten.
        QTest::newRow("token with a line break") << false << "line break"
                                                 << "up"
                                                 << "old" << Phase::signedOut << false << "none" << false << false << 0;
        QTest::newRow("unreachable, cached profile")
            << false << "valid"
            << "unreachable"
            << "old" << Phase::signedIn << true << "cached" << true << true << 0;
        QTest::newRow("unreachable, no cached profile")
            << false << "valid"
            << "unreachable"
            << "none" << Phase::signedOut << false << "none" << true << false << 0;
        // Unreadable bytes open no session, but they stay under their key, hence cacheKept is true
        // here and false in the row above.
        QTest::newRow("unreachable, unreadable cache")
            << false << "valid"
            << "unreachable"
            << "corrupt" << Phase::signedOut << false << "none" << true << true << 0;
        // The 403 reaches the server, hence 1 request, but it is handled like an outage and not
        // like a refused token: the session opens offline and the token stays.
        QTest::newRow("unverified, cached profile")
            << false << "valid"
            << "unverified"
            << "old" << Phase::signedIn << true << "cached" << true << true << 1;
        QTest::newRow("server error, cached profile")
            << false << "valid"
            << "error"
            << "old" << Phase::signedIn << true << "cached" << true << true << 1;
        QTest::newRow("server error, no cached profile")
            << false << "valid"
            << "error"
            << "none" << Phase::signedOut << false << "none" << true << false << 1;
    }

    void restore()
    {
        QFETCH(bool, localMode);
        QFETCH(QString, token);
        QFETCH(QString, server);
        QFETCH(QString, cache);
        QFETCH(Phase, phase);
        QFETCH(bool, offline);
        QFETCH(QString, user);
        QFETCH(bool, tokenKept);
        QFETCH(bool, cacheKept);
        QFETCH(int, requests);

        Session s;
        if (localMode)
            s.f.settings.setValue(AuthStore::modeKey, QStringLiteral("local"));
        // The refused token is a string the fake server has not issued. The line-break row starts
        // from an issued one, so the added characters alone make it unusable.
        if (token == u"valid")
            s.f.secrets.set("token", s.f.server.issueToken(s.accountId));
        else if (token == u"refused")
            s.f.secrets.set("token", QStringLiteral("jeton-revoque"));
        else if (token == u"line break")
            s.f.secrets.set("token", s.f.server.issueToken(s.accountId) + QStringLiteral("\r\nX-Injected: 1"));
        const ProUser old = s.cachedProfile(QStringLiteral("Ancien Garage"));
        if (cache == u"old")
            s.cache(old);
        else if (cache == u"corrupt")
            s.f.settings.setValue(AuthStore::userKey, QByteArray("{not json"));
        if (server == u"unreachable")
            s.f.settings.setValue(APIClient::serverKey, refusedAddress());
        else if (server == u"unverified")
            s.f.server.inject("GET", "/api/app/me",
                FakeServer::Fault::answer(FakeServer::Reply::error(
                    403, QStringLiteral("Adresse non confirmée."), QStringLiteral("email_not_verified"))));
        else if (server == u"error")
            s.f.server.inject("GET", "/api/app/me", FakeServer::Fault::status(500));
        const std::optional<QString> tokenBefore = s.token();
        // Created after the setup and before restore(), so it counts the phase changes of that one
        // call.
        QSignalSpy phases(&s.store, &AuthStore::phaseChanged);

        Await::done(s.store.restore());

        QCOMPARE(s.store.phase(), phase);
        // The phase moves once, straight to its outcome: it stays "restoring" while the server is asked.
        QCOMPARE(phases.size(), 1);
        QCOMPARE(s.store.offline(), offline);
        // A cached user is compared in full, old company included. For a fetched user the company
        // is enough to tell it from the cached one.
        if (user == u"none")
            QVERIFY(!s.store.user());
        else if (user == u"cached")
            QCOMPARE(s.store.user(), std::optional(old));
        else
            QCOMPARE(s.store.user()->company, QStringLiteral("Garage Durand"));
        // With no token before, the two sides are equal because both are empty; has_value() then
        // turns the result to false, as the row expects.
        QCOMPARE(s.token() == tokenBefore && tokenBefore.has_value(), tokenKept);
        // A token not kept must be gone. The comparison above would also accept one that was
        // replaced.
        if (!tokenKept)
            QVERIFY(!s.token());
        QCOMPARE(s.f.settings.contains(AuthStore::userKey), cacheKept);
        QCOMPARE(s.f.server.requests().size(), requests);
        if (requests > 0)
            QCOMPARE(s.f.server.lastRequest().path, QStringLiteral("/api/app/me"));
        // An online session rewrites the cache with the fetched profile, so the row that starts
        // with the old company must end with the server's.
        if (phase == Phase::signedIn && !offline) {
            const auto cached = ProUser::fromJson(
                QJsonDocument::fromJson(s.f.settings.value(AuthStore::userKey).toByteArray()).object());
            QCOMPARE(cached, s.store.user());
        }
    }

    // Restores offline from the cache, then puts the real address back and restores again with the
    // same store. The cached profile equals the server's, so the retry may change the offline flag
    // and nothing else.
    void retryOfAnOfflineSessionGoesOnline()
    {
        Session s;
        s.f.secrets.set("token", s.f.server.issueToken(s.accountId));
        s.cache(s.cachedProfile(QStringLiteral("Garage Durand")));
        s.f.settings.setValue(APIClient::serverKey, refusedAddress());
        Await::done(s.store.restore());
        QCOMPARE(s.store.phase(), Phase::signedIn);
        QVERIFY(s.store.offline());

        // The spies start after the first restore and count the retry alone. Zero phase changes
        // mean that the store does not pass through restoring again.
        QSignalSpy phases(&s.store, &AuthStore::phaseChanged);
        QSignalSpy offline(&s.store, &AuthStore::offlineChanged);
        QSignalSpy users(&s.store, &AuthStore::userChanged);
        s.f.settings.setValue(APIClient::serverKey, s.f.server.baseUrl());
        Await::done(s.store.restore());
        QCOMPARE(s.store.phase(), Phase::signedIn);
        QVERIFY(!s.store.offline());
        QCOMPARE(offline.size(), 1);
        QCOMPARE(phases.size(), 0);
        QCOMPARE(users.size(), 0); // the server's profile equals the cached one
    }

    // Spaces and tabs around the address are trimmed before sending, while the password goes out
    // untouched. That is why the first attempt fails on its leading space and the second succeeds.
    void loginOpensTheSession()
    {
        Session s;
        Await::done(s.store.restore());
        QCOMPARE(s.store.phase(), Phase::signedOut);

        const auto result
            = Await::result(s.store.login(QStringLiteral(" \tatelier@example.be  "), QStringLiteral(" secret123")));
        QVERIFY(!result); // the password is sent as typed, spaces included
        QCOMPARE(s.f.server.lastRequest().json().value("password").toString(), QStringLiteral(" secret123"));

        QVERIFY(Await::result(s.store.login(QStringLiteral(" \tatelier@example.be  "), QStringLiteral("secret123"))));
        const QJsonObject body = s.f.server.lastRequest().json();
        QCOMPARE(body.value("email").toString(), QStringLiteral("atelier@example.be"));
        QCOMPARE(body.value("device").toString(), QStringLiteral("MERVALON — ") + QSysInfo::machineHostName());
        QCOMPARE(s.store.phase(), Phase::signedIn);
        QVERIFY(s.token());
        QVERIFY(s.f.server.isValidToken(*s.token()));
        QCOMPARE(s.store.user()->email, QStringLiteral("atelier@example.be"));
        QVERIFY(s.f.settings.contains(AuthStore::userKey));
        QVERIFY(!s.f.settings.contains(QStringLiteral("varudoZid.lastEmail")));
    }

    // The password is right but the account is unverified, so the server refuses. Phase, token and
    // cache must stay as the restore without a token left them.
    void loginFailureChangesNothing()
    {
        Session s;
        Await::done(s.store.restore());
        s.account().verified = false;
        const auto result = Await::result(s.store.login("atelier@example.be", "secret123"));
        QVERIFY(!result);
        QVERIFY(result.error().apiError());
        QCOMPARE(result.error().apiError()->kind, APIError::Kind::unverified);
        QCOMPARE(
            result.error().description(), QStringLiteral("Confirmez votre adresse e-mail avant de vous connecter."));
        QCOMPARE(s.store.phase(), Phase::signedOut);
        QVERIFY(!s.token());
        QVERIFY(!s.f.settings.contains(AuthStore::userKey));
    }

    // The server accepts the login but the token cannot be saved, so no session opens. The error
    // is no API error, and its text carries the status given to refuseSaves().
    void loginWhenTheSecretStoreRefuses()
    {
        Session s;
        Await::done(s.store.restore());
        s.f.secrets.set("token", QStringLiteral("ancien"));
        s.f.secrets.refuseSaves(-25299);
        const auto result = Await::result(s.store.login("atelier@example.be", "secret123"));
        QVERIFY(!result);
        QVERIFY(!result.error().apiError());
        QCOMPARE(result.error().description(),
            QStringLiteral("Impossible d'enregistrer la session dans le trousseau de clés (-25299)."));
        QCOMPARE(s.store.phase(), Phase::signedOut);
        QVERIFY(!s.store.user());
        QVERIFY(!s.token()); // saving removes the old value first
        QVERIFY(!s.f.settings.contains(AuthStore::userKey));
    }

    void signOut_data()
    {
        QTest::addColumn<QString>("server"); // up, unreachable, refusing
        QTest::addColumn<bool>("withToken");
        QTest::newRow("server up") << "up" << true;
        QTest::newRow("server unreachable") << "unreachable" << true;
        QTest::newRow("server refusing") << "refusing" << true;
        QTest::newRow("no token") << "up" << false;
    }

    // The local result is the same in all rows: phase, user, offline flag, token and cached
    // profile are cleared even when the logout call fails or cannot be sent.
    void signOut()
    {
        QFETCH(QString, server);
        QFETCH(bool, withToken);
        Session s;
        QVERIFY(Await::result(s.store.login("atelier@example.be", "secret123")));
        // Copied now, because the stored token is gone by the time the request header and the
        // server's tokens are checked.
        const QString token = *s.token();
        if (!withToken)
            Await::done(s.f.secrets.remove("token"));
        if (server == u"unreachable")
            s.f.settings.setValue(APIClient::serverKey, refusedAddress());
        else if (server == u"refusing")
            s.f.server.inject("POST", "/api/app/logout", FakeServer::Fault::status(500));
        // Without this the login's request would be counted with the logout.
        s.f.server.clearLog();

        Await::done(s.store.signOut());

        QCOMPARE(s.store.phase(), Phase::signedOut);
        QVERIFY(!s.store.user());
        QVERIFY(!s.store.offline());
        QVERIFY(!s.token());
        QVERIFY(!s.f.settings.contains(AuthStore::userKey));
        if (withToken && server != u"unreachable") {
            QCOMPARE(s.f.server.requests().size(), 1);
            QCOMPARE(s.f.server.lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
        } else {
            QVERIFY(s.f.server.requests().isEmpty());
        }
        // With a token and the server up, both operands are false, so the token must be invalid.
        // After a 500, an unreachable address or no request at all, the server has not revoked it
        // and it stays valid.
        QCOMPARE(s.f.server.isValidToken(token), !withToken || server != u"up");
    }

    // Follows local mode through a restart, a departure and a login. leaveLocal() raises
    // cameFromLocal(), and the flag outlasts the login until it is cleared by hand.
    void localMode()
    {
        Session s;
        Await::done(s.store.restore());
        s.store.startLocal();
        QCOMPARE(s.f.settings.string(AuthStore::modeKey), QStringLiteral("local"));
        QCOMPARE(s.store.phase(), Phase::local);
        QVERIFY(!s.store.cameFromLocal());

        // The mode survives a restart.
        AuthStore restarted(s.f.api(), &s.f.secrets, &s.f.settings);
        Await::done(restarted.restore());
        QCOMPARE(restarted.phase(), Phase::local);

        // The mode key has to go, or the next restore would end in local mode again, as the
        // restart above did.
        restarted.leaveLocal();
        QVERIFY(!s.f.settings.contains(AuthStore::modeKey));
        QCOMPARE(restarted.phase(), Phase::signedOut);
        QVERIFY(restarted.cameFromLocal());
        QVERIFY(Await::result(restarted.login("atelier@example.be", "secret123")));
        QCOMPARE(restarted.phase(), Phase::signedIn);
        QVERIFY(restarted.cameFromLocal()); // until the account scope has offered the import
        restarted.setCameFromLocal(false);
        QVERIFY(!restarted.cameFromLocal());
    }

    // The answer is delayed by 200 ms so that the store is deleted while its task still waits. The
    // task must end all the same, without using the deleted store. Session is not used here, since
    // the store has to be deletable apart from the fixture.
    void storeGoneDuringTheWait()
    {
        AccountFixture f;
        f.secrets.set("token", QStringLiteral("t"));
        f.server.inject("GET", "/api/app/me", FakeServer::Fault::delay(200));
        auto* store = new AuthStore(f.api(), &f.secrets, &f.settings);
        auto restoring = store->restore();
        delete store;
        Await::done(std::move(restoring));
        QCOMPARE(f.server.requests().size(), 1);
    }
};

// Runs with a core application and no GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_AuthStore.moc"
