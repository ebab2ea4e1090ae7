#pragma once

#include "platform/Sha256.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSslCertificate;
class QTcpServer;
class QTcpSocket;

// A stateful account server for tests, on 127.0.0.1 at a free port. It speaks the account, intake, agenda, quote
// link, receipt reading, numbering, mail, branding and synchronisation endpoints from state held in memory, logs
// every request, can make any request fail in a scripted way, and in strict mode fails the running test on a request
// nobody expected. More endpoints are added with route() over the same state. It reads HTTP/1.1 itself, so that a
// large body is taken in blocks as it arrives and kept on disk, as a real server does, instead of whole in memory.
class FakeServer : public QObject {
    Q_OBJECT

public:
    // One request as it arrived.
    struct Request {
        QByteArray method;
        QString path; // decoded, without the query
        QByteArray rawPath; // as sent on the request line, without the query
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body; // empty when the body was spooled
        std::shared_ptr<QFile> spooled; // a body larger than the spooling threshold, on disk and open
        QString spooledSha256; // its digest, taken as it arrived
        std::chrono::steady_clock::time_point arrived; // when it came whole, as the log took it

        QString bodySha256() const; // lower-case hex, of the body wherever it is kept
        bool hasHeader(const QByteArray& name) const; // names compare case-insensitively
        QByteArray header(const QByteArray& name) const; // empty when absent
        QJsonObject json() const; // the body as an object; empty when it is none
        QStringList jsonKeys() const; // the body's keys, sorted
    };

    // What the server answers.
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers; // more header fields (Location, …)
        std::shared_ptr<QFile> file; // when set, the body is this file's content, read as the connection takes it

        static Reply json(const QJsonObject& object, int status = 200);
        // The error body of a refusal: {"error": message, "code"?, "fields"?}.
        static Reply error(
            int status, const QString& message, const QString& code = {}, const QMap<QString, QString>& fields = {});
        static Reply empty(int status = 204);
        static Reply bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    };

    // A scripted failure of a request.
    struct Fault {
        enum class Kind {
            reply, // answers the given reply instead of the normal one
            delay, // answers normally, but only after the delay (past the client's time-out, typically)
            drop, // closes the connection without answering; Qt sends such a request again once, so script it for
                  // every request (times < 0) when the client must see the failure
            truncate, // sends the status line and part of the body, then closes the connection
            hold, // keeps the request unanswered until releaseHeld()
            drip, // announces a long body and sends one byte of it every delayMs, never finishing
            flood, // a reply (of the given status) of size bytes of JSON white space, chunked, sent as fast as it is
                   // taken
            pace, // answers normally, but sends the body size bytes every delayMs
            stall, // reads nothing of the request's body after its head and never answers: an upload that stops
        };
        Kind kind = Kind::reply;
        Reply reply;
        int delayMs = 0;
        qint64 size = 0;

        static Fault answer(const Reply& reply) { return {Kind::reply, reply, 0}; }
        static Fault status(int status, const QByteArray& body = {}, const QByteArray& contentType = "application/json")
        {
            return {Kind::reply, Reply{status, body, contentType, {}, {}}, 0};
        }
        static Fault delay(int ms) { return {Kind::delay, {}, ms}; }
        static Fault drop() { return {Kind::drop, {}, 0}; }
        static Fault truncate() { return {Kind::truncate, {}, 0}; }
        static Fault hold() { return {Kind::hold, {}, 0}; }
        static Fault drip(int everyMs) { return {Kind::drip, {}, everyMs}; }
        static Fault flood(qint64 bytes, int status = 200)
        {
            return {Kind::flood, Reply{status, {}, "application/json", {}, {}}, 0, bytes};
        }
        static Fault pace(qint64 bytes, int everyMs) { return {Kind::pace, {}, everyMs, bytes}; }
        static Fault stall() { return {Kind::stall, {}, 0}; }
    };

    // A record kept for the synchronisation: identified by kind and uuid, stamped with the revision that last
    // changed it.
    struct StoredRecord {
        QString kind;
        QString uuid;
        qint64 revision = 0;
        QJsonObject payload;
        bool deleted = false;
        QJsonValue parentUuid; // a text or null
    };

    struct Account {
        qint64 id = 0;
        QString email;
        QString password;
        bool verified = true;
        QString firstName = QStringLiteral("Émile");
        QString lastName = QStringLiteral("Durand");
        QString company = QStringLiteral("Garage Durand");
        std::optional<QString> vatNumber;
        std::optional<QString> phone;
        std::optional<QString> city;
        QString country = QStringLiteral("Belgique");
        QStringList roles{QStringLiteral("owner")};

        std::optional<QString> accentColor;
        std::optional<QString> background;
        QByteArray logo; // PNG bytes; empty means no logo
        std::optional<QString> logoSha() const;

        QString intakeUrl;
        QList<QJsonObject> intakeRequests; // each with its integer "id"
        std::optional<bool> reminders;
        QString agendaUrl;
        QString agendaPage;
        QMap<QString, QString> quoteStates; // document uuid to its state on the server ("" for none)

        QMap<QString, qint64> counters; // series "|" period to the last number handed out
        // Series "|" period "|" document uuid to the number handed out for it, given again when the same document
        // asks again.
        QMap<QString, qint64> numbered;

        QList<QJsonObject> mails; // the bodies received
        bool mailSent = true; // the "sent" flag of the mail replies
        QJsonObject invoiceReading; // the reply of a receipt reading
        QList<QPair<QByteArray, QByteArray>> receipts; // "X-File-Name" and the bytes received

        std::map<QPair<QString, QString>, StoredRecord> records; // by kind and uuid
        qint64 revision = 0; // the last revision handed out
        std::map<qint64, QPair<QString, QString>> byRevision; // the records' keys by their latest revision
        QHash<QString, QByteArray> files; // by uuid
        QHash<QString, std::shared_ptr<QFile>> spooledFiles; // by uuid: contents that came spooled, never in files
        QByteArray fileBytes(const QString& uuid) const; // from either, empty when absent

        // Stores a record under the next revision and returns that revision.
        qint64 putRecord(const QString& kind, const QString& uuid, const QJsonObject& payload, bool deleted = false,
            const QJsonValue& parentUuid = QJsonValue::Null);
        const StoredRecord* record(const QString& kind, const QString& uuid) const;
        QJsonObject profileJson() const;
        QJsonObject brandingJson() const;
    };

    // A handler of an endpoint: the request, the captures of its path pattern, and the signed-in account (null on
    // a route that needs no session).
    using Handler = std::function<Reply(const Request&, const QRegularExpressionMatch&, Account*)>;

    enum class Transport {
        plain,
        tls, // with the test certificate of 127.0.0.1 (certificate()), which no client trusts unless told
    };

    explicit FakeServer(QObject* parent = nullptr, Transport transport = Transport::plain);
    ~FakeServer() override;

    // "http://127.0.0.1:<port>", or https over TLS.
    QString baseUrl() const;
    static QSslCertificate certificate();
    quint16 port() const;

    // Accounts and their sessions.
    Account& addAccount(const QString& email, const QString& password, bool verified = true);
    Account* account(qint64 id);
    Account* accountByEmail(const QString& email);
    QString issueToken(qint64 accountId); // a session token the server accepts
    void revokeToken(const QString& token);
    bool isValidToken(const QString& token) const;
    // Whether account replies carry "devLink" (a server that sends no e-mail).
    void setDevLinks(bool enabled) { m_devLinks = enabled; }

    // Adds an endpoint; a later route wins over an earlier one with the same method and pattern. The pattern is a
    // regular expression matched against the whole decoded path.
    void route(const QByteArray& method, const QString& pattern, Handler handler, bool needsSession = true);

    // The log.
    const QList<Request>& requests() const { return m_log; }
    QList<Request> requests(const QByteArray& method, const QString& path) const;
    const Request& lastRequest() const { return m_log.constLast(); }
    void clearLog() { m_log.clear(); }

    // Fails the next `times` requests to method and path (exact, without query); times < 0: every one.
    void inject(const QByteArray& method, const QString& path, const Fault& fault, int times = 1);
    // Fails every request, whatever its method and path.
    void injectEverywhere(const Fault& fault, int times = -1);
    // Fails the nth request (from 1) whose method matches and whose path starts with pathPrefix, and the next
    // times - 1 matching ones; an empty method matches any.
    void injectAt(const QByteArray& method, const QString& pathPrefix, int nth, const Fault& fault, int times = 1);
    // Answers the requests kept by a hold fault, normally, in their order of arrival.
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }
    // Every request body byte read so far, of requests that never came whole too.
    qint64 bodyBytesReceived() const { return m_bodyBytes; }
    // The requests whose body has begun to come and is not whole yet, on connections still open: once none is left,
    // no more body bytes of a cut request can arrive.
    int bodiesUnderway() const { return m_bodiesUnderway; }
    // The body bytes the last flood handed to its connection before the client stopped taking them.
    qint64 floodSent() const { return m_floodSent; }

    // The records a pull page gives at most (500 unless set).
    void setPullPageSize(int size) { m_pullPageSize = size; }
    void clearFaults() { m_faults.clear(); }
    // Request bodies above this size are spooled to an unnamed file as they arrive (64 MiB unless set).
    void setSpoolThreshold(qint64 bytes) { m_spoolAbove = bytes; }

    // Strict mode: a request that no expectation covers fails the running test and is answered 500.
    void setStrict(bool strict) { m_strict = strict; }
    void expect(const QByteArray& method, const QString& path, int times = 1);
    QStringList unexpectedRequests() const { return m_unexpected; }
    QStringList unmetExpectations() const;

private:
    // The request that a connection is reading.
    struct Incoming {
        QByteArray head; // request line and header fields so far
        bool inBody = false;
        qint64 remaining = 0; // body bytes still to come
        Request request;
        std::optional<Sha256> hash; // of a spooled body
        std::optional<Fault> fault; // scripted for this request, taken once its head has come
        bool underway = false; // counted in m_bodiesUnderway
    };
    struct Route {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
        bool needsSession = true;
    };
    struct ScriptedFault {
        QByteArray method; // empty: any
        QString path; // empty: any
        Fault fault;
        int remaining = 1;
        bool prefix = false; // path is a prefix
        int skip = 0; // matching requests still let through
    };
    struct Expectation {
        QByteArray method;
        QString path;
        int remaining = 1;
    };

    void accept();
    void read(QTcpSocket* socket, Incoming& incoming);
    bool startBody(Incoming& incoming);
    void readBody(QTcpSocket* socket, Incoming& incoming);
    void setUnderway(Incoming& incoming, bool underway);
    void handleRequest(const Request& request, QTcpSocket* socket, const std::optional<Fault>& fault);
    Reply dispatch(const Request& request);
    std::optional<Fault> takeFault(const Request& request);
    bool takeExpectation(const Request& request);
    void write(QTcpSocket* socket, const Reply& reply);
    void writePaced(QTcpSocket* socket, const Reply& reply, qint64 piece, int everyMs);
    void addEndpoints();
    void addSyncEndpoints();
    QString newLink(const QString& kind);

    QTcpServer* m_tcp = nullptr;
    Transport m_transport = Transport::plain;
    std::map<qint64, Account> m_accounts;
    qint64 m_nextAccountId = 1001;
    QHash<QString, qint64> m_tokens;
    bool m_devLinks = true;
    QList<Route> m_routes;
    QList<Request> m_log;
    QList<ScriptedFault> m_faults;
    bool m_strict = false;
    QList<Expectation> m_expectations;
    QStringList m_unexpected;
    QList<QPair<QPointer<QTcpSocket>, Request>> m_held;
    int m_pullPageSize = 500;
    qint64 m_floodSent = 0;
    qint64 m_bodyBytes = 0;
    int m_bodiesUnderway = 0;
    qint64 m_spoolAbove = qint64(64) << 20;
    QByteArray m_block; // the one buffer that spooled bodies pass through
};
