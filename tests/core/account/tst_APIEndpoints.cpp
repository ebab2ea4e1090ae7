/*
 * Runs the API client's calls against a fake server and checks both ends of each exchange: the
 * request that arrived, and the value or error handed back to the caller. Tests that talk to the
 * server build their own AccountFixture, which holds the server, the settings and the log of sent
 * requests, so counters and injected replies are not carried from one test to the next.
 * Preparation comes before the call: accounts, injected faults and the server address have to be
 * in place first. Small templates wait for a coroutine task and reduce its result to a bool, an
 * error kind or a whole error, which lets the tables hold calls of different result types in one
 * column.
 */
#include "AccountFixture.h"
#include "Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using Call = std::function<bool(const APIClient&, const QString& token)>;
// The kind of the call's error, or -1 when it succeeded.
using KindCall = std::function<int(const APIClient&, const QString& token)>;

using Kind = APIError::Kind;

namespace {

// Shared on purpose: prepare() stores a state under this identifier, and the quote link tests ask
// for the same one. A different value on either side would turn the successful calls into refusals
// for an unknown document.
const QString quoteUuid = QStringLiteral("6F1C2B8E-0D4A-4C1B-9E55-3A2F1B0C9D7E");
// Documents asking for their numbers.
const QString uuidA = QStringLiteral("0A6F4C1E-2B3D-4E5F-8A9B-1C2D3E4F5A61");
// The second document is the one that asks twice in numberingFollowsTheServersCounters, so it has
// to stay distinct from the other three.
const QString uuidB = QStringLiteral("0A6F4C1E-2B3D-4E5F-8A9B-1C2D3E4F5A62");
const QString uuidC = QStringLiteral("0A6F4C1E-2B3D-4E5F-8A9B-1C2D3E4F5A63");
const QString uuidD = QStringLiteral("0A6F4C1E-2B3D-4E5F-8A9B-1C2D3E4F5A64");

// The fake server's account, with what the calls of the table need.
QString prepare(AccountFixture& f)
{
    // Filled in by signedInAccount(), then used to reach the server's own record of the account,
    // which the lines below change in place.
    qint64 id = 0;
    const QString token = f.signedInAccount(&id);
    FakeServer::Account* account = f.server.account(id);
    // Two requests, because the endpoint table accepts 42 and rejects 43, and intakeCalls does
    // both in one run and then expects the list to be empty.
    account->intakeRequests = {
        QJsonObject{{"id", 42}, {"createdAt", "2026-03-01T10:00:00Z"}, {"client", QJsonObject{{"firstName", "Anne"}}},
            {"vehicle", QJsonObject()}},
        QJsonObject{
            {"id", 43}, {"createdAt", "2026-03-02T10:00:00Z"}, {"client", QJsonObject()}, {"vehicle", QJsonObject()}},
    };
    // quoteLinkOfAnUnknownDocument reads this state back through the client.
    account->quoteStates.insert(quoteUuid, QStringLiteral("accepted"));
    // Nine bytes: 0x89, then the eight characters of "PNG logo". The hex escape stops at P because
    // that is not a hexadecimal digit. The downloadLogo row needs a stored logo, since the server
    // refuses the download once there is none.
    account->logo = QByteArray("\x89PNG logo", 9);
    return token;
}

// Takes the task as an rvalue and moves it into the wait, so a task is consumed by one check. The
// value of a successful result is dropped; tests that need it call Await::result themselves.
template <typename T> bool ok(QCoro::Task<APIResult<T>>&& task)
{
    return Await::result(std::move(task)).ok();
}

// Folds success and failure into one int so that a single table column can expect either. This
// relies on no error kind having the value -1.
template <typename T> int kindOf(QCoro::Task<APIResult<T>>&& task)
{
    // Kept in a named constant because it is read twice, first for success and then for its error.
    const APIResult<T> result = Await::result(std::move(task));
    return result ? -1 : int(result.error().kind);
}

// The error of a call whose reply the fake server replaces.
template <typename T> APIError errorOf(QCoro::Task<APIResult<T>>&& task)
{
    const APIResult<T> result = Await::result(std::move(task));
    // A success has no error to read, so a marker error stands in for it. Its text differs from
    // the messages the tests expect, so comparing the whole error fails and shows that text.
    if (result)
        return APIError::server(QStringLiteral("(the call succeeded)"));
    return result.error();
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestAPIEndpoints : public QObject {
    Q_OBJECT

private slots:
    // Method, path, headers, body and time-out of every endpoint, each against the fake server's own answer.
    void requestsAreBuiltExactly_data()
    {
        // The columns must be declared in the order in which the rows stream their values, and
        // with the exact types that QFETCH names below. A bare string literal streamed into a row
        // becomes a QString, which suits the path column; the method and body columns hold
        // QByteArray, so their literals are wrapped.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType"); // empty: no body and no Content-Type
        // False for the four calls made before anyone is signed in: login, register,
        // forgotPassword and resendVerification. For those the test demands that no Authorization
        // value is sent, even though a token exists.
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QStringList>("keys"); // the JSON body's keys, sorted
        QTest::addColumn<QByteArray>("exactBody"); // checked when not empty
        // 20000 is the usual value. Both logo transfers get 60000 and reading an invoice gets
        // 90000, while deleting the logo moves no image and stays at 20000.
        QTest::addColumn<int>("timeoutMs");

        const QByteArray json = "application/json";
        const QByteArray none;
        // The return type is spelled out to keep the reference. Deduction would drop it and try to
        // copy the QTestData, which cannot be copied.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // Succeeds only if the address and password match the account that prepare() signs in. The
        // exact body is left unchecked here; loginReturnsTokenAndProfile looks at the values.
        row("login") << Call([](const APIClient& api, const QString&) {
            return ok(api.login(
                QStringLiteral("atelier@example.be"), QStringLiteral("secret123"), QStringLiteral("MERVALON — poste")));
        }) << QByteArray("POST")
                     << "/api/app/login" << json << false << QStringList{"device", "email", "password"} << QByteArray()
                     << 20000;
        row("me") << Call([](const APIClient& api, const QString& token) { return ok(api.me(token)); })
                  << QByteArray("GET") << "/api/app/me" << none << true << QStringList() << QByteArray() << 20000;
        // Logging out gives no result to inspect, so the lambda waits for the end and reports
        // true. What this row really tests is the request: a POST with neither body nor
        // Content-Type.
        row("logout") << Call([](const APIClient& api, const QString& token) {
            Await::done(api.logout(token));
            return true;
        }) << QByteArray("POST")
                      << "/api/app/logout" << none << true << QStringList() << QByteArray() << 20000;
        // Three of the eight fields are left empty, yet all eight keys are expected: the client
        // sends optional fields instead of dropping them.
        row("register") << Call([](const APIClient& api, const QString&) {
            return ok(api.registerAccount(
                Registration{QStringLiteral("Anne"), QStringLiteral("Lebrun"), QStringLiteral("Lebrun Tuning"),
                    QString(), QString(), QString(), QStringLiteral("anne@example.be"), QStringLiteral("motdepasse")}));
        }) << QByteArray("POST")
                        << "/api/app/register" << json << false
                        << QStringList{"city", "company", "email", "firstName", "lastName", "password", "phone",
                               "vatNumber"}
                        << QByteArray() << 20000;
        // The leading space is deliberate. The exact body shows that the client passes the address
        // on as typed, without trimming it.
        row("forgotPassword") << Call([](const APIClient& api, const QString&) {
            return ok(api.forgotPassword(QStringLiteral(" atelier@example.be")));
        }) << QByteArray("POST")
                              << "/api/app/forgot-password" << json << false << QStringList{"email"}
                              << QByteArray(R"({"email":" atelier@example.be"})") << 20000;
        row("resendVerification") << Call([](const APIClient& api, const QString&) {
            return ok(api.resendVerification(QStringLiteral("atelier@example.be")));
        }) << QByteArray("POST") << "/api/app/resend-verification"
                                  << json << false << QStringList{"email"} << QByteArray() << 20000;
        row("intake") << Call([](const APIClient& api, const QString& token) { return ok(api.intake(token)); })
                      << QByteArray("GET") << "/api/app/intake" << none << true << QStringList() << QByteArray()
                      << 20000;
        // There is nothing to send, but the body is still an empty JSON object with its
        // Content-Type, unlike logout, which sends no body at all. The key list is therefore empty
        // while the exact body is "{}".
        row("renewIntake") << Call([](const APIClient& api, const QString& token) {
            return ok(api.renewIntake(token));
        }) << QByteArray("POST")
                           << "/api/app/intake/renew" << json << true << QStringList() << QByteArray("{}") << 20000;
        row("setReminders") << Call(
            [](const APIClient& api, const QString& token) { return ok(api.setReminders(true, token)); })
                            << QByteArray("POST") << "/api/app/intake/reminders" << json << true
                            << QStringList{"enabled"} << QByteArray(R"({"enabled":true})") << 20000;
        // The number goes into the path and not into the body. It must be one of the requests that
        // prepare() stores, or the fake server refuses the call.
        row("acceptRequest") << Call(
            [](const APIClient& api, const QString& token) { return ok(api.acceptRequest(42, token)); })
                             << QByteArray("POST") << "/api/app/intake/42/accept" << json << true << QStringList()
                             << QByteArray("{}") << 20000;
        // Rejecting is a DELETE on the request itself, without the body that accepting sends. It
        // uses the other stored request, 43.
        row("rejectRequest") << Call([](const APIClient& api, const QString& token) {
            return Await::result(api.rejectRequest(43, token)).ok();
        }) << QByteArray("DELETE")
                             << "/api/app/intake/43" << none << true << QStringList() << QByteArray() << 20000;
        row("agendaLink") << Call([](const APIClient& api, const QString& token) { return ok(api.agendaLink(token)); })
                          << QByteArray("GET") << "/api/app/agenda" << none << true << QStringList() << QByteArray()
                          << 20000;
        row("renewAgendaLink") << Call([](const APIClient& api, const QString& token) {
            return ok(api.renewAgendaLink(token));
        }) << QByteArray("POST")
                               << "/api/app/agenda/renew" << json << true << QStringList() << QByteArray("{}") << 20000;
        // The identifier is expected in the path exactly as given, with its upper-case letters
        // kept.
        row("quoteLink") << Call(
            [](const APIClient& api, const QString& token) { return ok(api.quoteLink(quoteUuid, token)); })
                         << QByteArray("GET") << "/api/app/documents/" + quoteUuid + "/link" << none << true
                         << QStringList() << QByteArray() << 20000;
        // The file's bytes are the whole body, neither wrapped in JSON nor encoded. The file name
        // is not part of it; receiptFileNameReachesTheServer follows that separately.
        row("readInvoice") << Call([](const APIClient& api, const QString& token) {
            return ok(api.readInvoice(QByteArray("%PDF-1.7 receipt"), QStringLiteral("facture.pdf"), token));
        }) << QByteArray("POST")
                           << "/api/app/expenses/read" << QByteArray("application/octet-stream") << true
                           << QStringList() << QByteArray("%PDF-1.7 receipt") << 90000;
        row("numberingCounters") << Call([](const APIClient& api, const QString& token) {
            return ok(api.numberingCounters(token));
        }) << QByteArray("GET") << "/api/app/numbering"
                                 << none << true << QStringList() << QByteArray() << 20000;
        // The number 1 travels as "minimum" and the document's identifier as "document";
        // numberingFollowsTheServersCounters checks both values.
        row("numberingNext") << Call([](const APIClient& api, const QString& token) {
            return ok(api.numberingNext(QStringLiteral("invoice"), QStringLiteral("2026"), 1, uuidA, token));
        }) << QByteArray("POST")
                             << "/api/app/numbering/next" << json << true
                             << QStringList{"document", "minimum", "period", "series"} << QByteArray() << 20000;
        row("numberingEnsure") << Call([](const APIClient& api, const QString& token) {
            return ok(api.numberingEnsure(QStringLiteral("quote"), QStringLiteral("2026-03"), 12, token));
        }) << QByteArray("POST")
                               << "/api/app/numbering/ensure" << json << true
                               << QStringList{"atLeast", "period", "series"} << QByteArray() << 20000;
        // The three absent values (copy address, reply address and sender name) leave no key
        // behind, whereas the empty attachment list keeps its key. That gives four keys here
        // against seven when everything is filled in.
        row("sendMail") << Call([](const APIClient& api, const QString& token) {
            return ok(api.sendMail(QStringLiteral("client@example.be"), std::nullopt, QStringLiteral("Votre facture"),
                QStringLiteral("Bonjour"), std::nullopt, std::nullopt, {}, token));
        }) << QByteArray("POST")
                        << "/api/app/mail" << json << true << QStringList{"attachments", "body", "subject", "to"}
                        << QByteArray() << 20000;
        // With neither colour nor background given, the call still goes out with an empty object,
        // and the server takes it as a valid update that changes nothing it was told about.
        row("updateBranding") << Call([](const APIClient& api, const QString& token) {
            return ok(api.updateBranding(std::nullopt, std::nullopt, token));
        }) << QByteArray("PUT")
                              << "/api/app/branding" << json << true << QStringList() << QByteArray("{}") << 20000;
        // Eight bytes: 0x89 and "PNG new". They must arrive unchanged, as an image body and not as
        // JSON.
        row("uploadLogo") << Call([](const APIClient& api, const QString& token) {
            return ok(api.uploadLogo(QByteArray("\x89PNG new", 8), token));
        }) << QByteArray("PUT")
                          << "/api/app/branding/logo" << QByteArray("image/png") << true << QStringList()
                          << QByteArray("\x89PNG new", 8) << 60000;
        row("deleteLogo") << Call([](const APIClient& api, const QString& token) { return ok(api.deleteLogo(token)); })
                          << QByteArray("DELETE") << "/api/app/branding/logo" << none << true << QStringList()
                          << QByteArray() << 20000;
        row("downloadLogo") << Call([](const APIClient& api, const QString& token) {
            return ok(api.downloadLogo(token));
        }) << QByteArray("GET")
                            << "/api/app/branding/logo" << none << true << QStringList() << QByteArray() << 60000;
    }

    void requestsAreBuiltExactly()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, withToken);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, exactBody);
        QFETCH(int, timeoutMs);

        // A new fixture for each row, so that the request counts below start from zero and a row
        // such as deleteLogo cannot take the logo away from downloadLogo.
        AccountFixture f;
        const QString token = prepare(f);
        // Both settings have to precede the call, because call() returns only when the exchange is
        // over.
        f.server.setStrict(true);
        f.server.expect(method, path);
        // The reply is the fake server's own, not an injected one, so this also proves that the
        // client can read the normal answer of the endpoint.
        QVERIFY(call(f.api(), token));

        // Exactly one request: the client neither repeats the call nor adds another, and signing
        // in through prepare() must leave nothing in the server's log.
        QCOMPARE(f.server.requests().size(), 1);
        const FakeServer::Request& request = f.server.lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        // Holds for every row, including downloadLogo, whose successful reply is an image.
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // Presence is checked apart from the value, because a missing header and an empty one
        // would both compare equal to an empty QByteArray on the next line.
        QCOMPARE(request.hasHeader("Content-Type"), !contentType.isEmpty());
        QCOMPARE(request.header("Content-Type"), contentType);
        if (contentType.isEmpty())
            QVERIFY(request.body.isEmpty());
        // Without a token the expected value is empty, so a client that attached the token to
        // login or register would fail here.
        QCOMPARE(request.header("Authorization"), withToken ? "Bearer " + token.toUtf8() : QByteArray());
        // The whole sorted list is compared, so a superfluous key fails as surely as a missing
        // one. Bodies of other types, such as the PDF and the logo, have no keys to list.
        if (contentType == "application/json")
            QCOMPARE(request.jsonKeys(), keys);
        // An empty expectation means "not checked" here, not "must be empty"; bodyless calls are
        // covered by the Content-Type test above.
        if (!exactBody.isEmpty())
            QCOMPARE(request.body, exactBody);
        // Read from the client's side, because a transfer time-out belongs to the request object
        // and is never part of what the server receives.
        QCOMPARE(f.network.sent().size(), 1);
        QCOMPARE(f.network.sent().first().transferTimeout(), timeoutMs);
    }

    void loginReturnsTokenAndProfile()
    {
        AccountFixture f;
        f.server.addAccount(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        const auto reply = Await::result(f.api().login(
            QStringLiteral("atelier@example.be"), QStringLiteral("secret123"), QStringLiteral("MERVALON — poste")));
        QVERIFY(reply);
        // Asks the server whether it knows the token, which proves that the client handed over the
        // issued value and not merely some text.
        QVERIFY(f.server.isValidToken(reply->token));
        QCOMPARE(reply->user.email, QStringLiteral("atelier@example.be"));
        const QJsonObject body = f.server.lastRequest().json();
        // The device name contains a dash outside ASCII, so this also checks that such text
        // survives the trip as JSON.
        QCOMPARE(body.value("device").toString(), QStringLiteral("MERVALON — poste"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("secret123"));
    }

    void loginRefusals()
    {
        AccountFixture f;
        f.server.addAccount(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        // The third argument marks the address as not yet verified. The password is right, so the
        // second refusal below can only come from that flag.
        f.server.addAccount(QStringLiteral("nouveau@example.be"), QStringLiteral("secret123"), false);
        const APIClient api = f.api();
        const APIError wrong = errorOf(api.login("atelier@example.be", "mauvais", "d"));
        // The whole error is compared, so the server's own sentence must reach the caller. For the
        // unverified account only the kind matters.
        QCOMPARE(wrong, APIError::unauthorized(QStringLiteral("E-mail ou mot de passe incorrect.")));
        const APIError unverified = errorOf(api.login("nouveau@example.be", "secret123", "d"));
        QCOMPARE(unverified.kind, Kind::unverified);
    }

    void registerRefusalCarriesFieldMessages()
    {
        AccountFixture f;
        f.server.addAccount(QStringLiteral("pris@example.be"), QStringLiteral("secret123"));
        // Wrong in two ways at once: the address is already taken, and the password has 5
        // characters where 8 are required. Both messages must come back together, each under its
        // own field.
        Registration form{"Anne", "Lebrun", "Lebrun Tuning", "", "", "", "pris@example.be", "court"};
        const APIError error = errorOf(f.api().registerAccount(form));
        QCOMPARE(error.kind, Kind::validation);
        QCOMPARE(error.fields.value("email"), QStringLiteral("Cette adresse est déjà utilisée."));
        QCOMPARE(error.fields.value("password"), QStringLiteral("8 caractères minimum."));
        const QJsonObject body = f.server.lastRequest().json();
        // An empty field is sent as an empty JSON string. A key that had been left out would read
        // as undefined and a null as null, and neither equals this value.
        QCOMPARE(body.value("phone"), QJsonValue(QString()));
        QCOMPARE(body.value("vatNumber"), QJsonValue(QString()));
    }

    void accountMessageWithAndWithoutLink()
    {
        AccountFixture f;
        const APIClient api = f.api();
        // This test adds no account for the address, and the call succeeds all the same.
        const auto withLink = Await::result(api.forgotPassword("x@example.be"));
        QVERIFY(withLink);
        QVERIFY(withLink->devLink.has_value());
        // Switched off between two identical calls, so the link is the only thing that changes. A
        // reply without it is still valid as long as it carries a message.
        f.server.setDevLinks(false);
        const auto withoutLink = Await::result(api.forgotPassword("x@example.be"));
        QVERIFY(withoutLink);
        QVERIFY(!withoutLink->devLink.has_value());
        QVERIFY(!withoutLink->message.isEmpty());
    }

    void logoutNeverFails_data()
    {
        QTest::addColumn<int>("status"); // 0: server unreachable
        QTest::newRow("unreachable") << 0;
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
    }

    void logoutNeverFails()
    {
        // Status 0 is no HTTP status; it selects the branch that points the client at an address
        // refusing connections instead of injecting a reply.
        QFETCH(int, status);
        AccountFixture f;
        if (status == 0)
            f.settings.setValue(APIClient::serverKey, refusedAddress());
        else
            f.server.inject("POST", QStringLiteral("/api/app/logout"), FakeServer::Fault::status(status));
        // The token is an arbitrary word. It need not be valid, because the outcome is replaced in
        // every row and the caller is told nothing about it.
        Await::done(f.api().logout(QStringLiteral("jeton")));
        // Counted on the client's side, since the unreachable server sees no request. One attempt
        // is made in each case, with no second try after a failure.
        QCOMPARE(f.network.sent().size(), 1);
    }

    // A success reply that is not the record asked for.
    void unreadableRepliesAreInvalidResponse_data()
    {
        QTest::addColumn<KindCall>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        // An int and not a Kind, so that the well-formed row can expect -1.
        QTest::addColumn<int>("kind");

        const int invalid = int(Kind::invalidResponse);
        // A complete user record, so a login reply built around it can fail only because of its
        // token.
        const QByteArray user = R"({"id":7,"email":"a@b.be","firstName":"A","lastName":"B","company":"C",)"
                                R"("country":"Belgique","roles":[]})";
        const KindCall login
            = [](const APIClient& api, const QString&) { return kindOf(api.login("a@b.be", "p", "d")); };
        const KindCall me = [](const APIClient& api, const QString& t) { return kindOf(api.me(t)); };
        const KindCall reading
            = [](const APIClient& api, const QString& t) { return kindOf(api.readInvoice("x", "f.pdf", t)); };
        const KindCall next = [](const APIClient& api, const QString& t) {
            return kindOf(api.numberingNext("invoice", "2026", 1, uuidA, t));
        };
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // In these rows the replies are written out in full and replace the server's answer, so
        // the arguments passed to the calls have no influence on the outcome.
        row("login without token") << login << QByteArray("POST") << "/api/app/login"
                                   << QByteArray(R"({"user":)" + user + "}") << invalid;
        row("login without user") << login << QByteArray("POST") << "/api/app/login" << QByteArray(R"({"token":"t"})")
                                  << invalid;
        // The token is the number 5. It must not be converted to the text "5".
        row("login token of wrong type") << login << QByteArray("POST") << "/api/app/login"
                                         << QByteArray(R"({"token":5,"user":)" + user + "}") << invalid;
        // The control row: the same user record with a proper token is accepted, which shows that
        // the rows above fail for the reason in their names and not because of the record.
        row("login well formed") << login << QByteArray("POST") << "/api/app/login"
                                 << QByteArray(R"({"token":"t","user":)" + user + "}") << -1;
        // An empty reply is injected as status 204. That is a success for HTTP, but no profile can
        // be read from it.
        row("me empty 204") << me << QByteArray("GET") << "/api/app/me" << QByteArray() << invalid;
        row("me not JSON") << me << QByteArray("GET") << "/api/app/me" << QByteArray("<html>") << invalid;
        // The user record is sent bare, without the enclosing "user" key, and is refused although
        // its fields are all there.
        row("me not wrapped") << me << QByteArray("GET") << "/api/app/me" << user << invalid;
        row("me id as text") << me << QByteArray("GET") << "/api/app/me"
                             << QByteArray(R"({"user":{"id":"7","email":"a@b.be","firstName":"A","lastName":"B",)"
                                           R"("company":"C","country":"Belgique","roles":[]}})")
                             << invalid;
        row("register without message") << KindCall([](const APIClient& api, const QString&) {
            return kindOf(api.registerAccount(Registration{}));
        }) << QByteArray("POST") << "/api/app/register"
                                        << QByteArray(R"({"devLink":"lien"})") << invalid;
        row("intake without requests") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.intake(t));
        }) << QByteArray("GET") << "/api/app/intake"
                                       << QByteArray(R"({"url":"lien"})") << invalid;
        // The text "true" is not the boolean true, so the caller gets an error and not a guessed
        // setting.
        row("reminders as text") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.setReminders(true, t));
        }) << QByteArray("POST") << "/api/app/intake/reminders"
                                 << QByteArray(R"({"reminders":"true"})") << invalid;
        row("accept without uuid") << KindCall(
            [](const APIClient& api, const QString& t) { return kindOf(api.acceptRequest(42, t)); })
                                   << QByteArray("POST") << "/api/app/intake/42/accept" << QByteArray("{}") << invalid;
        row("link without url") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.agendaLink(t));
        }) << QByteArray("GET") << "/api/app/agenda"
                                << QByteArray(R"({"page":"lien"})") << invalid;
        // The amount is the text "12" where a number belongs. One field of the wrong type spoils
        // the whole reading; it is not quietly dropped.
        row("reading amount as text")
            << reading << QByteArray("POST") << "/api/app/expenses/read"
            << QByteArray(R"({"source":"pdf","fields":{"supplier":"","supplierVat":"","reference":"","date":"",)"
                          R"("description":"","category":"goods","isCredit":false,"netCents":"12"},)"
                          R"("warnings":[],"uncertain":[]})")
            << invalid;
        row("reading without description")
            << reading << QByteArray("POST") << "/api/app/expenses/read"
            << QByteArray(R"({"source":"pdf","fields":{"supplier":"","supplierVat":"","reference":"","date":"",)"
                          R"("category":"goods","isCredit":false},"warnings":[],"uncertain":[]})")
            << invalid;
        // An element lacking its number makes the entire list invalid. Compare
        // numberingCountersKeepTheGreaterNumber, where a negative number only removes its own
        // element.
        row("counters element without last")
            << KindCall([](const APIClient& api, const QString& t) { return kindOf(api.numberingCounters(t)); })
            << QByteArray("GET") << "/api/app/numbering"
            << QByteArray(R"({"counters":[{"series":"invoice","period":"2026"}]})") << invalid;
        row("next value as text") << next << QByteArray("POST") << "/api/app/numbering/next"
                                  << QByteArray(R"({"value":"8"})") << invalid;
        // Zero has the right type but is no number a document can receive: the first one handed
        // out is 1.
        row("next value zero") << next << QByteArray("POST") << "/api/app/numbering/next"
                               << QByteArray(R"({"value":0})") << invalid;
        row("ensure negative") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.numberingEnsure("invoice", "2026", 1, t));
        }) << QByteArray("POST")
                               << "/api/app/numbering/ensure" << QByteArray(R"({"last":-3})") << invalid;
        // The reply is valid JSON and sounds positive, yet it lacks the flag that tells whether
        // the mail went out, so it must not count as sent.
        row("mail without flag") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.sendMail("a@b.be", std::nullopt, "s", "b", std::nullopt, std::nullopt, {}, t));
        }) << QByteArray("POST") << "/api/app/mail"
                                 << QByteArray(R"({"ok":true})") << invalid;
        row("branding reply without branding") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.updateBranding(std::nullopt, QStringLiteral("nuit"), t));
        }) << QByteArray("PUT") << "/api/app/branding"
                                               << QByteArray("{\"accentColor\":\"#FF0000\"}") << invalid;
        // Uploading and deleting the logo report a different kind from the other endpoints;
        // logoCallsPassTheReadersError checks the description that goes with it.
        row("logo upload not JSON") << KindCall([](const APIClient& api, const QString& t) {
            return kindOf(api.uploadLogo("png", t));
        }) << QByteArray("PUT") << "/api/app/branding/logo"
                                    << QByteArray("OK") << int(Kind::unreadableData);
        row("logo removal without branding")
            << KindCall([](const APIClient& api, const QString& t) { return kindOf(api.deleteLogo(t)); })
            << QByteArray("DELETE") << "/api/app/branding/logo" << QByteArray("{}") << int(Kind::unreadableData);
    }

    void unreadableRepliesAreInvalidResponse()
    {
        QFETCH(KindCall, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);

        AccountFixture f;
        const QString token = prepare(f);
        // Both statuses mean success, so the expected error can come only from reading the body.
        // An empty table entry is sent as 204, anything else as 200.
        f.server.inject(method, path, FakeServer::Fault::status(reply.isEmpty() ? 204 : 200, reply));
        QCOMPARE(call(f.api(), token), kind);
        // An unreadable reply must not lead to a second request. That matters most for calls such
        // as numberingNext, which change something on the server.
        QCOMPARE(f.server.requests().size(), 1);
    }

    void logoCallsPassTheReadersError()
    {
        AccountFixture f;
        const QString token = prepare(f);
        f.server.inject(
            "PUT", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::status(200, "OK", "text/plain"));
        const APIError upload = errorOf(f.api().uploadLogo("png", token));
        QCOMPARE(upload.kind, Kind::unreadableData);
        // The description has to differ from that of an ordinary invalid reply and must not be
        // empty, so the user sees what went wrong while reading.
        QVERIFY(upload.description() != APIError::invalidResponse().description());
        QVERIFY(!upload.description().isEmpty());
        f.server.inject("DELETE", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::status(200, "{}"));
        QCOMPARE(errorOf(f.api().deleteLogo(token)).kind, Kind::unreadableData);
        // A refusal is still the server's error.
        f.server.inject("PUT", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::status(500));
        // The injected 500 has no body, so the client makes up the sentence itself from the status
        // code.
        QCOMPARE(errorOf(f.api().uploadLogo("png", token)), APIError::server("Erreur du serveur (500)."));
    }

    void numberingCountersKeepTheGreaterNumber_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Each entry is written series|period=last. The expected lists are in ascending key order,
        // which is the order the test relies on when it walks through the counters.
        QTest::addColumn<QStringList>("table"); // key=last
        // The greater number comes first here and second in the next row: 7 then 5 gives 7, and 12
        // then 15 gives 15. Taking the last element, or the first, would pass only one of the two
        // rows.
        QTest::newRow("repeated key, first greater")
            << QByteArray(R"({"counters":[{"series":"invoice","period":"2026","last":7},)"
                          R"({"series":"invoice","period":"2026","last":5}]})")
            << QStringList{"invoice|2026=7"};
        QTest::newRow("repeated key, second greater") << QByteArray(
            R"({"counters":[{"series":"quote","period":"all","last":12},)"
            R"({"series":"quote","period":"all","last":15},{"series":"credit","period":"2026-03","last":2}]})")
                                                      << QStringList{"credit|2026-03=2", "quote|all=15"};
        // The key joins series and period with a bar, so it can contain more than one: "invoice"
        // and "20|26" become "invoice|20|26".
        QTest::newRow("a bar inside the period stays")
            << QByteArray(R"({"counters":[{"series":"invoice","period":"20|26","last":3}]})")
            << QStringList{"invoice|20|26=3"};
        // The reply as a whole stays valid; only the negative counter is missing from the result.
        // A negative reply to numberingEnsure is an error instead.
        QTest::newRow("negative counter left out")
            << QByteArray(R"({"counters":[{"series":"invoice","period":"2026","last":-1}]})") << QStringList();
        QTest::newRow("empty") << QByteArray(R"({"counters":[]})") << QStringList();
    }

    void numberingCountersKeepTheGreaterNumber()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, table);
        AccountFixture f;
        const QString token = prepare(f);
        f.server.inject("GET", QStringLiteral("/api/app/numbering"), FakeServer::Fault::status(200, reply));
        const auto counters = Await::result(f.api().numberingCounters(token));
        QVERIFY(counters);
        QStringList actual;
        // Turns the result back into the notation of the table, so that a failure shows the key
        // and number concerned.
        for (auto it = counters->begin(); it != counters->end(); ++it)
            actual << it.key() + u'=' + QString::number(it.value());
        QCOMPARE(actual, table);
    }

    void numberingFollowsTheServersCounters()
    {
        AccountFixture f;
        qint64 id = 0;
        const QString token = f.signedInAccount(&id);
        const APIClient api = f.api();
        // No number has been given out yet for this series and period, so the first one is 1
        // although the caller asked for a start of 0.
        QCOMPARE(Await::result(api.numberingNext("invoice", "2026", 0, uuidA, token)).value(), 1);
        QCOMPARE(f.server.lastRequest().json().value("minimum").toInteger(), 1); // a start value of 0 asks for 1
        QCOMPARE(f.server.lastRequest().json().value("document").toString(), uuidA);
        // The counter stands at 1, so a second document gets 2; the minimum of 1 no longer has any
        // effect.
        QCOMPARE(Await::result(api.numberingNext("invoice", "2026", 1, uuidB, token)).value(), 2);
        // Raises the counter from 2 to 40 without assigning a number to a document, which is why
        // the next document gets 41.
        QCOMPARE(Await::result(api.numberingEnsure("invoice", "2026", 40, token)).value(), 40);
        QCOMPARE(Await::result(api.numberingNext("invoice", "2026", 1, uuidC, token)).value(), 41);
        // The same document asked again: the number it was given, the counter unmoved.
        QCOMPARE(Await::result(api.numberingNext("invoice", "2026", 1, uuidB, token)).value(), 2);
        // Another period has a counter of its own, still unused, so the minimum of 100 decides and
        // becomes the first number.
        QCOMPARE(Await::result(api.numberingNext("invoice", "2027", 100, uuidD, token)).value(), 100);
        const auto counters = Await::result(api.numberingCounters(token));
        QVERIFY(counters);
        // Still 41 after the repeated request of the second document. Had that request used up a
        // number, this would read 42.
        QCOMPARE(counters->value("invoice|2026"), 41);
        QCOMPARE(counters->value("invoice|2027"), 100);
    }

    void numberingNextUnreachableIsNetwork()
    {
        AccountFixture f;
        f.settings.setValue(APIClient::serverKey, refusedAddress());
        // With no answer there is no number: the caller gets a network error and never a number
        // made up locally.
        QCOMPARE(errorOf(f.api().numberingNext("invoice", "2026", 1, uuidA, "t")), APIError::network());
    }

    void mailBodyLeavesOutAbsentValues()
    {
        AccountFixture f;
        qint64 id = 0;
        const QString token = f.signedInAccount(&id);
        // The content is handed over already encoded: the four bytes "%PDF" become "JVBERg==",
        // which the server must receive unchanged.
        const QList<MailAttachment> files{{QStringLiteral("F2026-0001.pdf"),
            QString::fromLatin1(QByteArray("%PDF").toBase64()), QStringLiteral("application/pdf")}};
        const auto sent = Await::result(f.api().sendMail("client@example.be", QStringLiteral("copie@example.be"),
            "Facture", "Bonjour,\nVeuillez trouver…", QStringLiteral("atelier@example.be"),
            QStringLiteral("Garage Durand"), files, token));
        QVERIFY(sent);
        QVERIFY(sent.value());
        const QJsonObject body = f.server.lastRequest().json();
        // With copy, reply address and sender name given, their three keys join the four that are
        // sent in any case.
        QCOMPARE(f.server.lastRequest().jsonKeys(),
            QStringList({"attachments", "body", "cc", "replyTo", "senderName", "subject", "to"}));
        QCOMPARE(body.value("attachments").toArray().first().toObject(),
            QJsonObject(
                {{"filename", "F2026-0001.pdf"}, {"contentBase64", "JVBERg=="}, {"contentType", "application/pdf"}}));
        QCOMPARE(f.server.account(id)->mails.size(), 1);

        // The same call without the optional values. The attachment list must then arrive as an
        // empty array and not be missing.
        QVERIFY(Await::result(
            f.api().sendMail("c@example.be", std::nullopt, "s", "b", std::nullopt, std::nullopt, {}, token)));
        QCOMPARE(f.server.lastRequest().json().value("attachments"), QJsonValue(QJsonArray()));

        // The server now answers normally but says that the mail did not go out. The result is a
        // success holding false, so callers must check the value as well as the result.
        f.server.account(id)->mailSent = false;
        const auto notSent = Await::result(
            f.api().sendMail("c@example.be", std::nullopt, "s", "b", std::nullopt, std::nullopt, {}, token));
        QVERIFY(notSent);
        QVERIFY(!notSent.value());
    }

    void brandingCalls()
    {
        AccountFixture f;
        qint64 id = 0;
        const QString token = f.signedInAccount(&id);
        const APIClient api = f.api();
        const auto onlyMood = Await::result(api.updateBranding(std::nullopt, QStringLiteral("foret"), token));
        QVERIFY(onlyMood);
        // Only the given field is in the body. Sending the accent colour as null or empty could be
        // taken as a wish to clear it.
        QCOMPARE(f.server.lastRequest().body, QByteArray(R"({"background":"foret"})"));
        QCOMPARE(onlyMood->background, QStringLiteral("foret"));
        QVERIFY(!onlyMood->accentColor);

        // 19 bytes: the 8 up to the second line feed, then the 11 of " logo bytes". They include
        // line breaks and a control character, so any treatment as text would show up in the hash
        // or in the download.
        const QByteArray png("\x89PNG\r\n\x1a\n logo bytes", 19);
        const auto uploaded = Await::result(api.uploadLogo(png, token));
        QVERIFY(uploaded);
        // The hash is in lower-case hexadecimal, calculated here from the same bytes that were
        // uploaded.
        QCOMPARE(uploaded->logoSha256,
            QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(Await::result(api.downloadLogo(token)).value(), png);

        const auto removed = Await::result(api.deleteLogo(token));
        QVERIFY(removed);
        // Deleting the logo clears its hash but leaves the background chosen at the start of the
        // test, so the reply describes the whole branding and not just the logo.
        QVERIFY(!removed->logoSha256);
        QCOMPARE(removed->background, QStringLiteral("foret"));
        QCOMPARE(errorOf(api.downloadLogo(token)).kind, Kind::server);
    }

    void downloadLogoReturnsEmptyBodyAsIs()
    {
        AccountFixture f;
        const QString token = prepare(f);
        // Status 200 with neither content nor type. Unlike the JSON endpoints, the download does
        // not treat an empty body as an error, so callers have to allow for a success without any
        // bytes.
        f.server.inject("GET", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::status(200, {}, {}));
        const auto bytes = Await::result(f.api().downloadLogo(token));
        QVERIFY(bytes);
        QVERIFY(bytes->isEmpty());
    }

    void intakeCalls()
    {
        AccountFixture f;
        qint64 id = 0;
        const QString token = prepare(f);
        const APIClient api = f.api();
        const auto info = Await::result(api.intake(token));
        QVERIFY(info);
        QCOMPARE(info->requests.size(), 2);
        // This request has a first name only, and the name must come out without a trailing space
        // or placeholder.
        QCOMPARE(info->requests.first().name(), QStringLiteral("Anne"));
        // Not set yet is a third state beside on and off. It becomes true only after setReminders
        // further down.
        QVERIFY(!info->reminders.has_value());
        const auto renewed = Await::result(api.renewIntake(token));
        QVERIFY(renewed);
        // Renewing must hand out a different address, not repeat the present one.
        QVERIFY(renewed->url != info->url);
        QCOMPARE(Await::result(api.setReminders(true, token)).value(), true);
        QCOMPARE(Await::result(api.intake(token))->reminders, std::optional<bool>(true));

        const auto clientUuid = Await::result(api.acceptRequest(42, token));
        QVERIFY(clientUuid);
        // prepare() returns only the token, so the account is looked up by its address.
        id = f.server.accountByEmail("atelier@example.be")->id;
        // Accepting creates a client record on the server, stored under the very identifier that
        // the call returned.
        QVERIFY(f.server.account(id)->record("client", clientUuid.value()));
        QVERIFY(Await::result(api.rejectRequest(43, token)));
        QVERIFY(Await::result(api.intake(token))->requests.isEmpty());
        // Has to come after the acceptance: request 42 is gone by then, so accepting it again is
        // refused instead of creating a second client.
        QCOMPARE(errorOf(api.acceptRequest(42, token)), APIError::server(QStringLiteral("Demande introuvable.")));
    }

    void quoteLinkOfAnUnknownDocument()
    {
        AccountFixture f;
        const QString token = prepare(f);
        const QString unknown = QStringLiteral("11111111-2222-4333-8444-555555555555");
        // Here the refusal carries a sentence from the server, which is passed on as it is. The
        // injected 404 that follows has no body, so the client falls back to its own sentence with
        // the status.
        QCOMPARE(errorOf(f.api().quoteLink(unknown, token)),
            APIError::server(QStringLiteral("Document inconnu du serveur.")));
        f.server.inject("GET", "/api/app/documents/" + unknown + "/link", FakeServer::Fault::status(404));
        QCOMPARE(
            errorOf(f.api().quoteLink(unknown, token)), APIError::server(QStringLiteral("Erreur du serveur (404).")));
        const auto known = Await::result(f.api().quoteLink(quoteUuid, token));
        QVERIFY(known);
        QCOMPARE(known->state, QStringLiteral("accepted"));
    }

    void fileNameHeaderEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("header");
        // Letters stay as plain UTF-8, accents included, while the space becomes %20 and the dot
        // %2E.
        QTest::newRow("accents and extension") << "Facture été.pdf" << QByteArray("Facture%20été%2Epdf");
        // The dash and the degree sign are neither letters nor digits, so they are escaped byte by
        // byte: the degree sign is C2 B0 in UTF-8 and becomes %C2%B0.
        QTest::newRow("dash and degree") << "reçu-n°1.jpg" << QByteArray("reçu%2Dn%C2%B01%2Ejpg");
        QTest::newRow("other scripts") << "счёт_δ.pdf" << QByteArray("счёт%5Fδ%2Epdf");
        // A letter followed by a separate accent, U+0301. The accent is kept as its bytes CC 81
        // and is not merged with the letter.
        QTest::newRow("combining mark") << QString::fromUtf8("e\u0301.png") << QByteArray("e\xcc\x81%2Epng");
        QTest::newRow("other digits") << QString::fromUtf8("\u0663.pdf") << QByteArray("\xd9\xa3%2Epdf");
        // One symbol outside the letters and digits gives four escapes, one for each of its UTF-8
        // bytes.
        QTest::newRow("emoji") << QString::fromUtf8("🧾") << QByteArray("%F0%9F%A7%BE");
        // Half of a surrogate pair cannot be written as UTF-8. The whole name is then replaced by
        // "document", including the valid x after it.
        QTest::newRow("broken text") << QString(QChar(0xD800)) + "x" << QByteArray("document");
        QTest::newRow("empty") << "" << QByteArray();
    }

    void fileNameHeaderEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, header);
        // A static function that needs neither server nor fixture, so the rows cover the encoding
        // alone.
        QCOMPARE(APIClient::fileNameHeader(name), header);
    }

    void receiptFileNameReachesTheServer()
    {
        AccountFixture f;
        qint64 id = 0;
        const QString token = f.signedInAccount(&id);
        const auto reading = Await::result(f.api().readInvoice("bytes", QStringLiteral("Facture été.pdf"), token));
        QVERIFY(reading);
        QCOMPARE(reading->fields.supplier, QStringLiteral("Pièces Auto SA"));
        // Compares the name as the server received it: escapes and raw UTF-8 side by side, not
        // decoded on the way.
        QCOMPARE(f.server.account(id)->receipts.first().first, QByteArray("Facture%20été%2Epdf"));
    }
};

// Starts a QCoreApplication, whose event loop the network calls need, without requiring a display.
// The include after it is necessary because the class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestAPIEndpoints)
#include "tst_APIEndpoints.moc"
