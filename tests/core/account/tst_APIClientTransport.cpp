/*
 * Checks how the API client sends requests and turns replies, broken transfers and time-outs into
 * results. A typical case builds an AccountFixture, injects a reply or a fault for one method and
 * path into its fake server, makes a call through get, put or the client itself, and waits for it
 * with Await. It then compares the result, and often also what the server or the network manager
 * saw, since a refused call must sometimes leave no request at all. Slots ending in _data supply
 * the rows of the slot named before that ending. No test relies on what another left behind.
 */
#include "AccountFixture.h"
#include "Await.h"

#include "LoopbackOnly.h"

#include <QBuffer>
#include <QCoroTask>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>

using Kind = APIError::Kind;

namespace {

// Waits for the reply, so the tests read as plain calls. The last argument is the idle time-out in
// seconds, which the factor given to f.api scales: 20 seconds at 0.005 become 100 ms. Passing
// std::nullopt as the token sends none, which is not the same as an empty token.
APIResult<QByteArray> get(const APIClient& api, const QString& path, std::optional<QString> token = QStringLiteral("t"))
{
    return Await::result(
        api.raw(path, QStringLiteral("GET"), std::nullopt, QStringLiteral("application/json"), {}, token, 20));
}

// Sends the body as a file upload and waits for the end. The buffer lives on this stack frame,
// which works because the call is over before the function returns.
APIResult<QByteArray> put(const APIClient& api, const QByteArray& body, APIClient::Headers headers = {})
{
    QBuffer content;
    content.setData(body);
    content.open(QIODevice::ReadOnly);
    // A fixed mark and not the digest of the body: uploadsOverTls looks for it in the request to
    // see that the caller's headers arrive. The list is taken by value, so the caller's own stays
    // as it was.
    headers.prepend({"X-Content-SHA256", "abc"});
    return Await::result(api.upload(QStringLiteral("/api/app/files/f1"), QStringLiteral("PUT"), &content,
        QStringLiteral("application/octet-stream"), headers, QStringLiteral("jeton"), 20));
}

// Trusts the test server's certificate for as long as it lives.
struct TrustedTestCertificate {
    // Read before the constructor changes the default, so that the destructor can put back exactly
    // what was there. The default applies to the whole process, hence the need to keep such an
    // object in a narrow scope.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();

    TrustedTestCertificate()
    {
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(FakeServer::certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedTestCertificate() { QSslConfiguration::setDefaultConfiguration(before); }
};

} // namespace

class TestAPIClientTransport : public QObject {
    Q_OBJECT

private slots:
    // Two kinds of input leave no stored key: the default address, however it is spaced, and text
    // with nothing left once spaces and slashes are trimmed. Without a key the client falls back
    // to the default.
    void serverAddressIsStoredTrimmed_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored"); // empty: the key is removed

        const QString fallback = APIClient::defaultServer();
        QTest::newRow("default with spaces and slash") << "  " + fallback + "/ \n"
                                                       << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only slashes") << " // "
                                      << "";
        QTest::newRow("trailing slash") << "https://pro.example.be/"
                                        << "https://pro.example.be";
        // Trimming works on both ends and on slashes mixed with white space, but leaves the path
        // inside the address alone.
        QTest::newRow("slashes and line breaks") << "\n//https://pro.example.be/api//\t"
                                                 << "https://pro.example.be/api";
        // The case of the address is not normalised, neither in the scheme nor in the host.
        QTest::newRow("kept as typed") << "HTTPS://Pro.Example.be"
                                       << "HTTPS://Pro.Example.be";
    }

    // Looks at both sides: whether the key exists in the settings, and which address the client
    // then reports. For a row with nothing stored, the key must be absent and the address must be
    // the default.
    void serverAddressIsStoredTrimmed()
    {
        QFETCH(QString, written);
        QFETCH(QString, stored);
        AccountFixture f;
        const APIClient api = f.api();
        api.setServer(written);
        QCOMPARE(f.settings.contains(APIClient::serverKey), !stored.isEmpty());
        QCOMPARE(api.server(), stored.isEmpty() ? APIClient::defaultServer() : stored);
    }

    // Paths begin with a slash and are appended to the address as text, so a default that ended in
    // one would give a double slash in each request.
    void defaultServerIsHttpsWithoutTrailingSlash()
    {
        AccountFixture f;
        f.settings.remove(APIClient::serverKey);
        QCOMPARE(f.api().server(), APIClient::defaultServer());
        QVERIFY(APIClient::defaultServer().startsWith(QLatin1String("https://")));
        QVERIFY(!APIClient::defaultServer().endsWith(u'/'));
    }

    // Anything but https, or http to this machine, is refused before a request is made.
    void baseAddressMustBeHttpsOrLoopback_data()
    {
        // The refused rows vary one thing at a time: the scheme, the host or the port. The
        // accepted ones are http addresses of this machine.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("not a url") << "not a url" << false;
        QTest::newRow("plain http") << "http://pro.example.be" << false;
        QTest::newRow("file") << "file:///tmp" << false;
        QTest::newRow("ftp loopback") << "ftp://127.0.0.1" << false;
        QTest::newRow("no host") << "https://" << false;
        // These hosts only begin like a loopback name. A test on the beginning of the text would
        // accept them and send the token over plain http to another machine.
        QTest::newRow("loopback look-alike") << "http://127.0.0.1.example.be" << false;
        QTest::newRow("localhost look-alike") << "http://localhost.example.be" << false;
        // A port must fit in 16 bits, so 99999 is above the largest possible one, 65535.
        QTest::newRow("bad port") << "https://pro.example.be:99999" << false;
        QTest::newRow("space in host") << "https://pro example.be" << false;
        QTest::newRow("loopback 127.0.0.1") << "http://127.0.0.1:1" << true;
        QTest::newRow("loopback 127.8.9.10") << "http://127.8.9.10:1" << true;
        QTest::newRow("loopback ::1") << "http://[::1]:1" << true;
        QTest::newRow("localhost") << "http://LocalHost:1" << true;
    }

    // The call fails in each row, also for accepted addresses, since no server is expected on port
    // 1. What tells the rows apart is the number of requests the manager sent: one for an accepted
    // address, none for a refused one.
    void baseAddressMustBeHttpsOrLoopback()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        AccountFixture f;
        // Written straight into the settings and not through setServer, so the check has to take
        // place when the call is made.
        f.settings.setValue(APIClient::serverKey, address);
        const auto result = get(f.api(), QStringLiteral("/api/app/me"));
        QVERIFY(!result);
        QCOMPARE(f.network.sent().size(), accepted ? 1 : 0);
        if (!accepted)
            QCOMPARE(result.error(), APIError::server(QStringLiteral("Adresse du serveur invalide.")));
    }

    // Resolving the path as a relative URL would drop the prefix, because a path that starts with
    // a slash replaces the one of the base. Appending the text gives /prefix/api/app/x.
    void pathIsAppendedAsText()
    {
        AccountFixture f;
        f.settings.setValue(APIClient::serverKey, f.server.baseUrl() + QStringLiteral("/prefix"));
        f.server.inject("GET", QStringLiteral("/prefix/api/app/x"), FakeServer::Fault::status(200, "{}"));
        QVERIFY(get(f.api(), QStringLiteral("/api/app/x")));
        QCOMPARE(f.server.lastRequest().path, QStringLiteral("/prefix/api/app/x"));
    }

    // Each row gives a status and a body with the error they must become. The kind, message and
    // fields of the successful rows are placeholders, as statusMapping returns before it reads
    // them.
    void statusMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("fields"); // name=message

        const QString expired = QStringLiteral("Session expirée, reconnectez-vous.");
        const QByteArray refused = R"({"error":"Refusé."})";
        QTest::newRow("200") << 200 << QByteArray(R"({"a":1})") << true << 0 << "" << QStringList();
        // The status alone decides on success: a 200 whose body has the shape of an error is still
        // handed over as it is.
        QTest::newRow("200 that looks like an error") << 200 << refused << true << 0 << "" << QStringList();
        QTest::newRow("204 empty") << 204 << QByteArray() << true << 0 << "" << QStringList();
        QTest::newRow("299") << 299 << QByteArray("x") << true << 0 << "" << QStringList();
        // The code in the body turns both 401 and 403 into the unverified kind, and the server's
        // own text is kept as the message.
        QTest::newRow("401 unverified") << 401 << QByteArray(R"({"error":"Confirmez.","code":"email_not_verified"})")
                                        << false << int(Kind::unverified) << "Confirmez." << QStringList();
        QTest::newRow("403 unverified") << 403 << QByteArray(R"({"error":"Confirmez.","code":"email_not_verified"})")
                                        << false << int(Kind::unverified) << "Confirmez." << QStringList();
        // The code is compared with its case, so this one does not match and the ordinary
        // unauthorized kind remains, with the server's text.
        QTest::newRow("401 other code") << 401 << QByteArray(R"({"error":"Non.","code":"EMAIL_NOT_VERIFIED"})") << false
                                        << int(Kind::unauthorized) << "Non." << QStringList();
        QTest::newRow("401 no code") << 401 << refused << false << int(Kind::unauthorized) << "Refusé."
                                     << QStringList();
        QTest::newRow("403 not JSON") << 403 << QByteArray("<html>") << false << int(Kind::unauthorized) << expired
                                      << QStringList();
        QTest::newRow("401 empty") << 401 << QByteArray() << false << int(Kind::unauthorized) << expired
                                   << QStringList();
        // A code without an error text does not count. The body is treated as unreadable, which
        // gives the plain unauthorized kind and the built-in message.
        QTest::newRow("401 code without error") << 401 << QByteArray(R"({"code":"email_not_verified"})") << false
                                                << int(Kind::unauthorized) << expired << QStringList();
        QTest::newRow("401 error of wrong type")
            << 401 << QByteArray(R"({"error":7})") << false << int(Kind::unauthorized) << expired << QStringList();
        QTest::newRow("422 error and fields")
            << 422 << QByteArray(R"({"error":"Vérifiez.","fields":{"email":"Déjà pris.","password":"Court."}})")
            << false << int(Kind::validation) << "Vérifiez." << QStringList{"email=Déjà pris.", "password=Court."};
        QTest::newRow("422 error only") << 422 << QByteArray(R"({"error":"Vérifiez."})") << false
                                        << int(Kind::validation) << "Vérifiez." << QStringList();
        QTest::newRow("422 empty") << 422 << QByteArray() << false << int(Kind::validation) << "Formulaire invalide."
                                   << QStringList();
        // One value of the wrong type spoils the whole body: even the valid error text is dropped,
        // and the built-in message takes its place with no fields.
        QTest::newRow("422 field holding a list")
            << 422 << QByteArray(R"({"error":"Vérifiez.","fields":{"email":["a","b"]}})") << false
            << int(Kind::validation) << "Formulaire invalide." << QStringList();
        QTest::newRow("422 fields not an object") << 422 << QByteArray(R"({"error":"Vérifiez.","fields":"x"})") << false
                                                  << int(Kind::validation) << "Formulaire invalide." << QStringList();
        // The built-in message for the server kind carries the status, so a 500 and a 404 without
        // a body can be told apart.
        QTest::newRow("500 empty") << 500 << QByteArray() << false << int(Kind::server) << "Erreur du serveur (500)."
                                   << QStringList();
        QTest::newRow("500 error body") << 500 << QByteArray(R"({"error":"Maintenance en cours."})") << false
                                        << int(Kind::server) << "Maintenance en cours." << QStringList();
        QTest::newRow("404 empty") << 404 << QByteArray() << false << int(Kind::server) << "Erreur du serveur (404)."
                                   << QStringList();
        // The same rule as for fields: a number where the code should be text makes the body
        // unreadable, so its error text is not used.
        QTest::newRow("400 code of wrong type") << 400 << QByteArray(R"({"error":"Non.","code":5})") << false
                                                << int(Kind::server) << "Erreur du serveur (400)." << QStringList();
        QTest::newRow("503 not JSON") << 503 << QByteArray("Service Unavailable") << false << int(Kind::server)
                                      << "Erreur du serveur (503)." << QStringList();
    }

    void statusMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QStringList, fields);

        AccountFixture f;
        // The content type follows the body's first character, so the malformed and empty bodies
        // arrive labelled as HTML, as from a proxy's error page.
        const QByteArray type = body.startsWith('{') ? "application/json" : "text/html";
        f.server.inject("GET", QStringLiteral("/api/app/probe"), FakeServer::Fault::status(status, body, type));
        const auto result = get(f.api(), QStringLiteral("/api/app/probe"));
        QCOMPARE(result.ok(), success);
        if (success) {
            // A success must hand over the body byte for byte, and the error columns do not apply
            // to it.
            QCOMPARE(result.value(), body);
            return;
        }
        QCOMPARE(int(result.error().kind), kind);
        QCOMPARE(result.error().message, message);
        QCOMPARE(result.error().description(), message);
        // The fields are written as name=message in the order the container gives them, so a row
        // must list its expected fields in that same order, as with email before password.
        QStringList actual;
        for (auto it = result.error().fields.begin(); it != result.error().fields.end(); ++it)
            actual << it.key() + u'=' + it.value();
        QCOMPARE(actual, fields);
    }

    void transportFailuresAreNetwork_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused connection") << "refused";
        QTest::newRow("time-out") << "delay";
        QTest::newRow("dropped connection") << "drop";
        QTest::newRow("connection cut inside the body") << "truncate";
    }

    // Four ways for a connection to fail must give the same error, so that the user gets one
    // message whatever happened below HTTP.
    void transportFailuresAreNetwork()
    {
        QFETCH(QString, how);
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/me");
        // The refused case changes the address, the others leave the server in place and spoil its
        // reply. The delay of 2000 ms is twenty times the time-out used below, so a slow machine
        // does not change the outcome. The count of -1 keeps a fault in force should Qt send the
        // request again.
        if (how == u"refused")
            f.settings.setValue(APIClient::serverKey, refusedAddress());
        else if (how == u"delay")
            f.server.inject("GET", path, FakeServer::Fault::delay(2000), -1);
        else if (how == u"drop")
            f.server.inject("GET", path, FakeServer::Fault::drop(), -1);
        else
            f.server.inject("GET", path, FakeServer::Fault::truncate(), -1);

        // 20 seconds scaled down to 100 ms.
        const auto result = get(f.api(0.005), path, QStringLiteral("t"));
        QVERIFY(!result);
        QCOMPARE(result.error(), APIError::network());
        QCOMPARE(
            result.error().description(), QStringLiteral("Serveur injoignable. Vérifiez votre connexion internet."));
    }

    // Each call has a ceiling on its reply's body: beyond it the call is a network failure and nothing is kept.
    void bodyCeilings_data()
    {
        // The limit itself is still accepted and one byte more is not, which pins the comparison
        // down on both sides.
        QTest::addColumn<bool>("logo");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("JSON at its ceiling") << false << APIClient::jsonBodyLimit << true;
        QTest::newRow("JSON above its ceiling") << false << APIClient::jsonBodyLimit + 1 << false;
        QTest::newRow("logo at its ceiling") << true << APIClient::logoBodyLimit << true;
        QTest::newRow("logo above its ceiling") << true << APIClient::logoBodyLimit + 1 << false;
        // Shows that a logo is held to its own, lower ceiling: a size that a JSON call takes whole
        // is refused here.
        QTest::newRow("logo of a JSON call's size") << true << APIClient::jsonBodyLimit << false;
    }

    // The logo goes through downloadLogo and the other rows through the plain GET, since the
    // ceiling depends on the kind of call. Beyond it the error is the network one, although the
    // server answered 200.
    void bodyCeilings()
    {
        QFETCH(bool, logo);
        QFETCH(qint64, size);
        QFETCH(bool, kept);
        AccountFixture f;
        const QString token = f.signedInAccount();
        const QString path = logo ? QStringLiteral("/api/app/branding/logo") : QStringLiteral("/api/app/probe");
        const QByteArray body(size, 'x');
        f.server.inject("GET", path, FakeServer::Fault::status(200, body, logo ? "image/png" : "application/json"));
        const auto result = logo ? Await::result(f.api().downloadLogo(token)) : get(f.api(), path, token);
        QCOMPARE(result.ok(), kept);
        if (kept)
            QCOMPARE(result.value().size(), size);
        else
            QCOMPARE(result.error(), APIError::network());
    }

    // A body that keeps coming, one byte well within the idle time-out each time, ends at the call's deadline.
    void overallDeadline()
    {
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/me");
        // The steady drip keeps resetting the idle time-out, which therefore cannot end the call.
        // Only the limit on the whole call can, at four times the idle one.
        f.server.inject("GET", path, FakeServer::Fault::drip(20));
        // 20 seconds scaled down to 200 ms of silence at most, and 800 ms for the whole call.
        const auto result = get(f.api(0.01), path);
        QVERIFY(!result);
        QCOMPARE(result.error(), APIError::network());
    }

    // A success whose body could not be decoded is a failed transfer, not a short body.
    void transferErrorOnSuccess()
    {
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/probe");
        // A gzip header, then a deflate block of the reserved type, which no decoder accepts.
        const QByteArray gzip = QByteArray::fromHex("1f8b0800000000000003") + QByteArray(64, '\xff');
        // The content encoding makes Qt decompress the body itself. The status is a success, so
        // only the error that Qt reports on the reply shows that the transfer failed.
        FakeServer::Reply broken = FakeServer::Reply::bytes(gzip, "application/json");
        broken.headers = {{"Content-Encoding", "gzip"}};
        f.server.inject("GET", path, FakeServer::Fault::answer(broken));
        const auto result = get(f.api(), path);
        QVERIFY(!result);
        QCOMPARE(result.error(), APIError::network());
    }

    // Qt finishes some replies cut inside their body without an error, most often on a connection it reused: each
    // call must fail all the same, or an upload the server never kept would pass for done. A compressed reply, whose
    // announced length counts its compressed bytes, is still read whole.
    void cutBodiesAreNeverTakenWhole()
    {
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/files/F1");
        f.server.inject("PUT", path, FakeServer::Fault::truncate(), -1);
        // Several calls on the same manager give Qt the chance to reuse a connection, which is
        // when a cut reply tends to pass unnoticed. The fault is injected with -1 and so meets
        // each of the six calls.
        for (int call = 1; call <= 6; ++call) {
            const auto result = Await::result(f.api().raw(path, QStringLiteral("PUT"), QByteArray(1024, 'o'),
                QStringLiteral("application/octet-stream"), {}, QStringLiteral("t"), 20));
            QVERIFY2(!result, qPrintable(QStringLiteral("call %1 taken as a success").arg(call)));
            QCOMPARE(result.error(), APIError::network());
        }

        const QByteArray json = "{\"ok\":true,\"note\":\"" + QByteArray(300, 'a') + "\"}";
        // qCompress puts four bytes with the original length before the zlib stream. Without them,
        // what is left is what HTTP calls deflate.
        FakeServer::Reply compressed = FakeServer::Reply::bytes(qCompress(json).mid(4), "application/json");
        compressed.headers = {{"Content-Encoding", "deflate"}};
        const QString probe = QStringLiteral("/api/app/probe");
        f.server.inject("GET", probe, FakeServer::Fault::answer(compressed));
        // The JSON is 321 bytes long, 300 of them the same letter, so the announced compressed
        // length is much smaller. A check that compared that length with the decoded size would
        // wrongly fail this reply.
        const auto result = get(f.api(), probe);
        QVERIFY(result);
        QCOMPARE(result.value(), json);
    }

    // A server's message reaches the user cut to a readable length.
    void longServerMessagesAreCut()
    {
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/probe");
        // The emoji takes two UTF-16 units, at positions 300 and 301. A cut at 300 units would
        // split the pair, so the expected message stops after the 299 letters before it.
        const QString longMessage = QString(299, u'a') + QStringLiteral("🙂") + QString(50000, u'b');
        f.server.inject("GET", path,
            FakeServer::Fault::answer(
                FakeServer::Reply::error(422, longMessage, {}, {{QStringLiteral("email"), QString(1000, u'c')}})));
        const auto result = get(f.api(), path);
        QVERIFY(!result);
        QCOMPARE(result.error().message, QString(299, u'a') + u'…');
        // Field messages are cut by the same rule: here no pair is in the way, so 300 of the 1000
        // letters remain, followed by the ellipsis.
        QCOMPARE(result.error().fields.value(QStringLiteral("email")), QString(300, u'c') + u'…');

        // Exactly 300 units is still within the limit, so the message stays whole and gets no
        // ellipsis.
        const QString shortMessage = QString(300, u'd');
        f.server.inject("GET", path, FakeServer::Fault::answer(FakeServer::Reply::error(500, shortMessage)));
        QCOMPARE(get(f.api(), path).error().message, shortMessage);
    }

    // The sign-in's token goes into every request's header as it is: only visible ASCII is taken.
    void signInTokenMustBeVisibleAscii_data()
    {
        // The accepted row uses letters, digits and the punctuation found in common token formats.
        // The refused rows each hold one kind of character outside visible ASCII, and the last
        // holds nothing.
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("base64 and dots") << "aZ09-._~+/=" << true;
        // In a header, a line break ends the field, and what follows it would be read as a field
        // of its own.
        QTest::newRow("line break") << "abc\r\nX-Injected: 1" << false;
        QTest::newRow("line feed") << "abc\ndef" << false;
        QTest::newRow("space") << "abc def" << false;
        QTest::newRow("tab") << "abc\tdef" << false;
        QTest::newRow("accent") << "abcé" << false;
        // This control character comes right after the tilde, the last visible one, so it tests
        // the upper edge of the range.
        QTest::newRow("delete") << "abc\x7f" << false;
        QTest::newRow("empty") << "" << false;
    }

    // A refused token makes the whole sign-in fail as an invalid response, even though the status
    // was a success.
    void signInTokenMustBeVisibleAscii()
    {
        QFETCH(QString, token);
        QFETCH(bool, accepted);
        AccountFixture f;
        FakeServer::Account& account = f.server.addAccount(QStringLiteral("atelier@example.be"), QStringLiteral("pw"));
        // The profile comes from a real account of the fake server, so that the token is the only
        // part of the reply that can be at fault.
        f.server.inject("POST", QStringLiteral("/api/app/login"),
            FakeServer::Fault::answer(FakeServer::Reply::json({{"token", token}, {"user", account.profileJson()}})));
        const auto result = Await::result(
            f.api().login(QStringLiteral("atelier@example.be"), QStringLiteral("pw"), QStringLiteral("Poste")));
        QCOMPARE(result.ok(), accepted);
        if (accepted)
            QCOMPARE(result->token, token);
        else
            QCOMPARE(result.error(), APIError::invalidResponse());
    }

    // Whatever read the token (the keychain, a provider), it is checked before it goes into a header: one that
    // would change the request is never sent, and the call fails as an expired session.
    void everyTokenIsCheckedBeforeItIsSent_data() { signInTokenMustBeVisibleAscii_data(); }

    // Takes the rows of the sign-in test, so both places are held to the same rule. The empty
    // token fails as well: a call without a token is made with std::nullopt and simply has no
    // Authorization header, as commonHeaders shows.
    void everyTokenIsCheckedBeforeItIsSent()
    {
        QFETCH(QString, token);
        QFETCH(bool, accepted);
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/probe");
        f.server.inject("GET", path, FakeServer::Fault::answer(FakeServer::Reply::json({{"ok", true}})));
        const auto result = get(f.api(), path, token);
        // The public check must agree with what the call does, since other code can ask it
        // beforehand.
        QCOMPARE(APIClient::isSendableToken(token), accepted);
        QCOMPARE(result.ok(), accepted);
        if (accepted) {
            QCOMPARE(f.server.lastRequest().header("Authorization"), "Bearer " + token.toLatin1());
        } else {
            QCOMPARE(result.error(), APIError::sessionExpired());
            // The error alone would not prove that nothing was sent, so the server's list of
            // requests has to be empty too.
            QVERIFY(f.server.requests().isEmpty());
        }
    }

    // A reply far above its ceiling is refused as its bytes arrive, chunked (no length announced) as well: the
    // server could hand over little more than the ceiling before the client hung up.
    void aFloodIsRefusedAsItArrives()
    {
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/probe");
        // This is 200 MiB, well above what the test allows the server to hand over, so reading the
        // body to its end would show.
        constexpr qint64 flood = qint64(200) << 20;
        f.server.inject("GET", path, FakeServer::Fault::flood(flood));
        const auto result = get(f.api(), path);
        QVERIFY(!result);
        QCOMPARE(result.error(), APIError::network());
        // Some bytes are already in the buffers between the two ends when the client hangs up. The
        // 24 MiB above the ceiling leave room for them.
        QVERIFY2(f.server.floodSent() < APIClient::jsonBodyLimit + (qint64(24) << 20),
            qPrintable(QStringLiteral("%1 bytes sent").arg(f.server.floodSent())));

        // The same for a file's body, whose ceiling is the size its record announces.
        f.server.inject("GET", path, FakeServer::Fault::flood(flood));
        qint64 taken = 0;
        // The limit given here is 1 MiB. Going over it is not an error of the call but a result of
        // its own, refused, which the caller can tell apart from a broken connection.
        const auto download
            = Await::result(f.api().download(path, QStringLiteral("t"), 20, 1 << 20, [&taken](QByteArrayView piece) {
                  taken += piece.size();
                  return true;
              }));
        QVERIFY(download);
        QCOMPARE(download.value(), APIClient::Received::refused);
        // The sink must not be given more than the limit, or the caller would have stored bytes it
        // has to throw away.
        QVERIFY(taken <= 1 << 20);
        QVERIFY(f.server.floodSent() < (qint64(24) << 20));
    }

    // An error reply's body is only read for its message: it is held to its own ceiling as it arrives, on every kind
    // of call, and one that is longer is dropped while its status still says what happened. The server can hand
    // over little more than that ceiling before the client hangs up. (A 401 that comes through the network manager
    // is the exception: Qt reads its body whole before it shows the reply.)
    void errorBodiesAreHeldToTheirCeiling_data()
    {
        // Four kinds of call with two statuses make eight rows, and the large upload with 401 is
        // the ninth. A 403 whose body is dropped becomes the expired session, and a 500 the
        // built-in text with its number.
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<APIError>("expected");
        const APIError server = APIError::server(QStringLiteral("Erreur du serveur (500)."));
        for (const char* call : {"json", "download", "upload", "large upload"}) {
            QTest::addRow("%s 403", call) << QString::fromLatin1(call) << 403 << APIError::sessionExpired();
            QTest::addRow("%s 500", call) << QString::fromLatin1(call) << 500 << server;
        }
        QTest::newRow("large upload 401") << QStringLiteral("large upload") << 401 << APIError::sessionExpired();
    }

    void errorBodiesAreHeldToTheirCeiling()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(APIError, expected);
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/files/f1");
        // The download asks with GET and the other calls with PUT. The 300 MiB are sent under an
        // error status, so the ceiling for error bodies applies and not that of the call.
        f.server.inject(call == u"download" ? "GET" : "PUT", path, FakeServer::Fault::flood(qint64(300) << 20, status));
        // A starting value that each branch replaces. The download returns another type, so only
        // its error is carried over, after a check that there is one.
        APIResult<QByteArray> result = QByteArray();
        if (call == u"json") {
            result = Await::result(f.api().raw(path, QStringLiteral("PUT"), QByteArray("{}"),
                QStringLiteral("application/json"), {}, QStringLiteral("t"), 20));
        } else if (call == u"download") {
            const auto received = Await::result(
                f.api().download(path, QStringLiteral("t"), 20, 1 << 20, [](QByteArrayView) { return true; }));
            QVERIFY(!received);
            result = received.error();
        } else {
            // 4096 bytes go through the network manager. One byte above ownConnectionAbove is the
            // smallest body that gets a connection of its own.
            result = put(f.api(), QByteArray(call == u"upload" ? 4096 : APIClient::ownConnectionAbove + 1, 'x'));
        }
        QVERIFY(!result);
        QCOMPARE(result.error(), expected);
        // Error bodies have a much smaller allowance than the flood test gives a success: 4 MiB
        // above their ceiling, where that one leaves 24.
        QVERIFY2(f.server.floodSent() < ReplyLimits::errorBodyLimit + (qint64(4) << 20),
            qPrintable(QStringLiteral("%1 bytes sent").arg(f.server.floodSent())));
    }

    // A file's body goes to its sink piece by piece, with no ceiling of the JSON replies; beyond the size given, or
    // when the sink refuses a piece, the transfer stops. An error reply is still read as one.
    void downloadsGoToTheirSink_data()
    {
        // The size is what the server sends and the limit what the caller announced. Equal values
        // must pass whole, and a single byte more must not.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("sinkFails");
        QTest::addColumn<bool>("whole");
        const qint64 nine = qint64(9) << 20;
        QTest::newRow("9 MiB within its size") << nine << nine << false << true;
        QTest::newRow("one byte more than announced") << nine + 1 << nine << false << false;
        // A limit of zero means that nothing may come, not that there is no limit: an empty body
        // is whole.
        QTest::newRow("empty") << qint64(0) << qint64(0) << false << true;
        QTest::newRow("the sink cannot write") << nine << nine << true << false;
    }

    void downloadsGoToTheirSink()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(bool, sinkFails);
        QFETCH(bool, whole);
        AccountFixture f;
        const QString path = QStringLiteral("/api/app/files/F1");
        QByteArray body(size, Qt::Uninitialized);
        // The bytes run through 251 different values, 0, 131, 11 and so on, before they repeat. As
        // 251 does not divide any power of two, a block lost or swapped at a usual buffer size
        // shifts the pattern and shows in the comparison.
        for (qint64 i = 0; i < size; ++i)
            body[i] = char((i * 131) % 251);
        f.server.inject(
            "GET", path, FakeServer::Fault::answer(FakeServer::Reply::bytes(body, "application/octet-stream")));
        QByteArray taken;
        // The sink keeps each piece before it answers, so a refusing sink still holds the first
        // piece. Its answer decides whether the transfer goes on.
        const auto result = Await::result(
            f.api().download(path, QStringLiteral("t"), 20, limit, [&taken, sinkFails](QByteArrayView piece) {
                taken.append(piece);
                return !sinkFails;
            }));
        QVERIFY(result);
        // A refusal is a successful result with its own value, both when the size is exceeded and
        // when the sink says no.
        QCOMPARE(result.value(), whole ? APIClient::Received::whole : APIClient::Received::refused);
        if (whole)
            QVERIFY(taken == body);
        else
            QVERIFY(taken.size() <= limit);

        // This sink accepts whatever it gets. If taken is still empty at the end, neither error
        // body was passed to it as if it were the file.
        const auto sinkOf = [&taken](QByteArrayView piece) {
            taken.append(piece);
            return true;
        };
        // The body of the first download is still in here and would spoil the last check.
        taken.clear();
        f.server.inject(
            "GET", path, FakeServer::Fault::answer(FakeServer::Reply::error(404, QStringLiteral("Absent."))));
        // A 404 is an answer about the file and not a failure of the call, so it comes back as the
        // value missing.
        const auto missing = Await::result(f.api().download(path, QStringLiteral("t"), 20, 10, sinkOf));
        QVERIFY(missing);
        QCOMPARE(missing.value(), APIClient::Received::missing);
        f.server.inject(
            "GET", path, FakeServer::Fault::answer(FakeServer::Reply::error(500, QStringLiteral("Panne."))));
        // Any limit smaller than the error body could have got in the way here: the message must
        // still be read, although the download allows 10 bytes only.
        const auto failed = Await::result(f.api().download(path, QStringLiteral("t"), 20, 10, sinkOf));
        QVERIFY(!failed);
        QCOMPARE(failed.error(), APIError::server(QStringLiteral("Panne.")));
        QVERIFY(taken.isEmpty());
    }

    // The client stays usable after a time-out: the next call on the same manager goes through.
    void timeOutLeavesTheClientUsable()
    {
        AccountFixture f;
        const QString token = f.signedInAccount();
        // Injected for one request, so the first call runs into the delay and the second gets the
        // server's ordinary answer.
        f.server.inject("GET", QStringLiteral("/api/app/me"), FakeServer::Fault::delay(1000));
        // This client's short time-out ends the first call long before the delay of a second is
        // over. The second call uses an unscaled client of the same fixture.
        const APIClient quick = f.api(0.005);
        QCOMPARE(Await::result(quick.me(token)).error(), APIError::network());
        const auto again = Await::result(f.api().me(token));
        QVERIFY(again);
        QCOMPARE(again->email, QStringLiteral("atelier@example.be"));
    }

    void commonHeaders()
    {
        AccountFixture f;
        // The count of 2 covers both calls of this test, the one with everything set and the bare
        // one.
        f.server.inject("POST", QStringLiteral("/api/app/x"), FakeServer::Fault::status(204), 2);
        const APIClient api = f.api();
        // The extra headers include an Accept that differs from the client's own, to see which of
        // the two reaches the server.
        QVERIFY(Await::result(api.raw(QStringLiteral("/api/app/x"), QStringLiteral("POST"), QByteArray("abc"),
            QStringLiteral("text/plain"), {{"X-Extra", "1"}, {"Accept", "text/csv"}}, QStringLiteral("jeton"), 20)));
        const FakeServer::Request withAll = f.server.lastRequest();
        QCOMPARE(withAll.header("Accept"), QByteArray("text/csv")); // extra headers win
        QCOMPARE(withAll.header("Content-Type"), QByteArray("text/plain"));
        QCOMPARE(withAll.header("Authorization"), QByteArray("Bearer jeton"));
        QCOMPARE(withAll.header("X-Extra"), QByteArray("1"));
        QCOMPARE(withAll.body, QByteArray("abc"));

        // A content type is passed although there is no body. It must not be sent, as it would
        // describe something that is not there, and without a token there must be no Authorization
        // header either.
        QVERIFY(Await::result(api.raw(QStringLiteral("/api/app/x"), QStringLiteral("POST"), std::nullopt,
            QStringLiteral("application/json"), {}, std::nullopt, 20)));
        const FakeServer::Request bare = f.server.lastRequest();
        QCOMPARE(bare.header("Accept"), QByteArray("application/json"));
        QVERIFY(!bare.hasHeader("Content-Type"));
        QVERIFY(!bare.hasHeader("Authorization"));
        QVERIFY(bare.body.isEmpty());
    }

    void timeOutIsSetOnEveryRequest()
    {
        AccountFixture f;
        // The outcome of the call does not matter here, only the request that the manager
        // recorded. The fraction shows that the seconds are converted and not cut to a whole
        // number: 7.5 becomes 7500 ms.
        QVERIFY(!Await::result(f.api().raw(
            QStringLiteral("/api/app/x"), QStringLiteral("GET"), std::nullopt, QString(), {}, std::nullopt, 7.5)));
        QCOMPARE(f.network.sent().size(), 1);
        QCOMPARE(f.network.sent().first().transferTimeout(), 7500);
    }

    void redirectsStayOnTheOrigin()
    {
        AccountFixture f;
        // A second server on another port, and so another origin. Its empty list of requests at
        // the end proves that the redirect, and the token with it, never got there.
        FakeServer elsewhere;
        const QString token = f.signedInAccount();
        FakeServer::Reply sameOrigin = FakeServer::Reply::empty(302);
        sameOrigin.headers = {{"Location", (f.server.baseUrl() + QStringLiteral("/api/app/me")).toLatin1()}};
        f.server.inject("GET", QStringLiteral("/api/app/old-me"), FakeServer::Fault::answer(sameOrigin));
        const auto followed = get(f.api(), QStringLiteral("/api/app/old-me"), token);
        QVERIFY(followed);
        // The address is part of the profile, so finding it shows that the redirect was followed
        // to its end.
        QVERIFY(followed.value().contains("atelier@example.be"));

        FakeServer::Reply otherOrigin = FakeServer::Reply::empty(302);
        otherOrigin.headers = {{"Location", (elsewhere.baseUrl() + QStringLiteral("/api/app/me")).toLatin1()}};
        f.server.inject("GET", QStringLiteral("/api/app/me"), FakeServer::Fault::answer(otherOrigin));
        const auto refused = get(f.api(), QStringLiteral("/api/app/me"), token);
        QVERIFY(!refused);
        // A redirect that is not followed is reported like any other status outside the successes,
        // with its number.
        QCOMPARE(refused.error(), APIError::server(QStringLiteral("Erreur du serveur (302).")));
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // A file's body goes out whole and with the call's header fields, over TLS to a server the system trusts and
    // never to one it does not: through the network manager, or on a connection of its own when it is large.
    void uploadsOverTls_data()
    {
        // One size for each way an upload can go. The large one adds 1 MiB and 7 bytes to the
        // threshold, so its last piece does not fill a round block.
        QTest::addColumn<qint64>("size");
        QTest::newRow("through the network manager") << qint64(3000);
        QTest::newRow("on its own connection") << APIClient::ownConnectionAbove + (1 << 20) + 7;
    }

    void uploadsOverTls()
    {
        QFETCH(qint64, size);
        QByteArray body(size, Qt::Uninitialized);
        // Multiplying by 7 alone would repeat every 256 bytes and hide a lost block. The second
        // term shifts the pattern by one every 4093 bytes, so blocks at different places differ.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 + i / 4093);
        AccountFixture f;
        FakeServer secure(nullptr, FakeServer::Transport::tls);
        f.settings.setValue(APIClient::serverKey, secure.baseUrl());
        secure.inject("PUT", QStringLiteral("/api/app/files/f1"), FakeServer::Fault::status(200, "{}"), -1);
        // A network manager of its own: Qt keeps what it learnt of a host's connections.
        QNetworkAccessManager first;
        // Made before the certificate is trusted, and expected to fail during the handshake. The
        // empty list of requests then shows that neither headers nor body left the client.
        const auto untrusted = put(APIClient(&first, &f.settings), body);
        QVERIFY(!untrusted);
        QCOMPARE(untrusted.error(), APIError::network());
        QVERIFY(secure.requests().isEmpty());
        {
            // The trust ends with this block, so that it covers the one upload that needs it.
            TrustedTestCertificate trusted;
            QVERIFY(put(f.api(), body));
        }
        // The fault stays in place for any number of calls, so the single request seen is the
        // trusted one.
        QCOMPARE(secure.requests().size(), 1);
        const FakeServer::Request& request = secure.lastRequest();
        QCOMPARE(request.method, QByteArray("PUT"));
        QCOMPARE(request.rawPath, QByteArray("/api/app/files/f1"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer jeton"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(request.header("X-Content-SHA256"), QByteArray("abc"));
        // The port is part of the Host field because it is not the default one for https. A
        // connection that writes its own headers has to add it itself.
        QCOMPARE(request.header("Host"), QStringLiteral("127.0.0.1:%1").arg(secure.port()).toLatin1());
        QCOMPARE(request.bodySha256(), Sha256::hex(body));
    }

    // What a large upload's own connection must do as the network manager would: read every answer to its ceiling,
    // stay on the manager's proxy, never put a line break into a header, and end when the manager goes.
    void largeUploadsAnswerAsEveryCall()
    {
        const QString path = QStringLiteral("/api/app/files/f1");
        // The smallest size that leaves the network manager, so each upload below runs on its own
        // connection.
        const QByteArray large(APIClient::ownConnectionAbove + 1, 'x');
        {
            AccountFixture f;
            // A 307 asks for the same method and body at the new address. The large upload does
            // not follow it, even within the origin: it reports the status, and the server sees
            // one request only.
            FakeServer::Reply moved = FakeServer::Reply::empty(307);
            moved.headers = {{"Location", (f.server.baseUrl() + QStringLiteral("/api/app/files/f2")).toLatin1()}};
            f.server.inject("PUT", path, FakeServer::Fault::answer(moved));
            const auto redirected = put(f.api(), large);
            QVERIFY(!redirected);
            QCOMPARE(redirected.error(), APIError::server(QStringLiteral("Erreur du serveur (307).")));
            QCOMPARE(f.server.requests().size(), 1);

            // The server's text must come through from this connection too, as the validation kind
            // with no fields.
            f.server.inject("PUT", path, FakeServer::Fault::status(422, R"({"error":"Empreinte différente."})"));
            QCOMPARE(put(f.api(), large).error(), APIError::validation(QStringLiteral("Empreinte différente."), {}));

            // The same flood as for a JSON call, with the same allowance, as this connection has
            // to count the bytes it reads by itself.
            f.server.inject("PUT", path, FakeServer::Fault::flood(qint64(200) << 20));
            const auto flooded = put(f.api(), large);
            QVERIFY(!flooded);
            QCOMPARE(flooded.error(), APIError::network());
            QVERIFY2(f.server.floodSent() < APIClient::jsonBodyLimit + (qint64(24) << 20),
                qPrintable(QStringLiteral("%1 bytes sent").arg(f.server.floodSent())));

            // The uploads before this one have left their requests with the server, so the count
            // is compared with its earlier value and not with zero.
            const int before = int(f.server.requests().size());
            const auto injected = put(f.api(), large, {{"X-Extra", "1\r\nX-Injected: 1"}});
            QVERIFY(!injected);
            QCOMPARE(injected.error(), APIError::network());
            QCOMPARE(int(f.server.requests().size()), before);
        }
        {
            // The vendor's address, which the test's proxy turns away on this machine.
            AccountFixture f;
            f.settings.remove(APIClient::serverKey);
            // The manager takes ownership of the factory. The port belongs to an address that
            // refuses connections, so an upload that keeps to the proxy must fail, while one that
            // went round it would reach for the real server.
            f.network.setProxyFactory(new LoopbackOnly(QUrl(refusedAddress()).port()));
            const auto proxied = put(f.api(), large);
            QVERIFY(!proxied);
            QCOMPARE(proxied.error(), APIError::network());
        }
        {
            AccountFixture f;
            // Held by a plain pointer because the test deletes it in the middle of the call.
            auto* network = new QNetworkAccessManager;
            f.server.inject("PUT", path, FakeServer::Fault::hold());
            QTimer poll;
            // Waits until the server holds the request, so that the manager goes while the upload
            // is under way and not before. Setting the pointer to null keeps the next tick from
            // deleting it again. The timer can fire because waiting for the call runs the event
            // loop.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (f.server.heldCount() > 0 && network) {
                    delete network;
                    network = nullptr;
                }
            });
            poll.start(10);
            const auto cancelled = put(APIClient(network, &f.settings), large);
            // Makes sure that the deletion took place: without it, a failure for another reason
            // would pass for the one wanted.
            QVERIFY(!network);
            QVERIFY(!cancelled);
            QCOMPARE(cancelled.error(), APIError::network());
            f.server.releaseHeld();
        }
    }

    // The safety net of the other tests: in strict mode a request nobody expected fails the running test.
    void strictServerFailsOnUnexpectedRequests()
    {
        AccountFixture f;
        const QString token = f.signedInAccount();
        f.server.setStrict(true);
        // One request is expected and two are made: the first uses the expectation up, the second
        // has none left.
        f.server.expect("GET", QStringLiteral("/api/app/me"));
        QVERIFY(Await::result(f.api().me(token)));
        // The mark applies to the next check to be recorded, which is the failure the server
        // raises while the second call runs. With Continue the checks after it are still made.
        QEXPECT_FAIL("", "the second profile request is not expected", Continue);
        QVERIFY(!Await::result(f.api().me(token)));
        // The unexpected request is listed by method and path, and the expectation that was met no
        // longer counts as open.
        QCOMPARE(f.server.unexpectedRequests(), QStringList({"GET /api/app/me"}));
        QVERIFY(f.server.unmetExpectations().isEmpty());
    }

    void idsArePercentEncodedInPaths()
    {
        // An identifier made of letters, digits and hyphens must pass unchanged, or the paths of
        // ordinary records would differ from what the server knows.
        QCOMPARE(APIClient::pathSegment(QStringLiteral("6F1C2B8E-0D4A-4C1B-9E55-3A2F1B0C9D7E")),
            QStringLiteral("6F1C2B8E-0D4A-4C1B-9E55-3A2F1B0C9D7E"));
        // The slash, question mark, hash and space each have a meaning in a URL or cannot stand in
        // it, so they become %2F, %3F, %23 and %20.
        QCOMPARE(APIClient::pathSegment(QStringLiteral("a/b?c#d e")), QStringLiteral("a%2Fb%3Fc%23d%20e"));

        AccountFixture f;
        const QString token = f.signedInAccount();
        // Unencoded, this identifier would climb out of the documents path, then add a query and a
        // fragment. Encoded, it remains a single segment between documents and link. The raw path
        // is compared, because a decoded one would not show the difference.
        QVERIFY(!Await::result(f.api().quoteLink(QStringLiteral("../me?x=1#y"), token)));
        QCOMPARE(f.server.lastRequest().rawPath, QByteArray("/api/app/documents/..%2Fme%3Fx%3D1%23y/link"));
    }
};

// Creates a QCoreApplication, whose event loop the network classes need, without a window system.
// The .moc file is included after it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAPIClientTransport)
#include "tst_APIClientTransport.moc"
