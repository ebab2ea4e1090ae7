/*
 * Plays the account server for tests: an HTTP/1.1 server on the loopback address, inside the test
 * process, that keeps its accounts in memory. Each connection has an Incoming state which read
 * fills: header lines, then startBody, then readBody until the body is whole. handleRequest logs
 * the request, checks it against the expectations in strict mode and applies a scripted fault if
 * one was taken. Otherwise dispatch finds the route and checks the session, the handler reads or
 * changes the Account, and write sends the reply. All of it is driven by the event loop, so the
 * loop must run for a client to be answered.
 */
#include "FakeServer.h"

#include "platform/Sha256.h"
#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

// The phrase is for human readers, as HTTP clients go by the number; a status without a case, such
// as the 405 of dispatch, gets "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// 32 hexadecimal digits with no braces or dashes, so that the text fits in a token or a path
// segment without escaping.
QString randomText()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Record keys are compared by letter case, so a uuid has to be looked up later in this same
// upper-case form.
QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A required text member, else nothing.
std::optional<QString> text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    // An empty text passes; callers that need content check for that themselves.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A required integer member, else nothing.
std::optional<qint64> integer(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    // A fraction has no equal integer: 3.0 passes as 3, while 2.5 gives nothing.
    if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInteger()))
        return std::nullopt;
    return value.toInteger();
}

// A large reply body goes out, and a spooled request body comes in, in pieces of this size.
constexpr qsizetype bodyPiece = 1 << 20;

// A request line with its header fields longer than this is refused.
constexpr qsizetype headLimit = 64 * 1024;

// The line still has its terminator, so a blank line is the terminator alone. A bare line feed is
// accepted too.
bool isLineEnd(const QByteArray& line)
{
    return line == "\r\n" || line == "\n";
}

// An unnamed file on disk: it goes when the last holder closes it, even when the process is killed.
std::shared_ptr<QFile> spoolFile()
{
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/fakeserver-XXXXXX"));
    if (!file->open())
        return nullptr;
    // The name is removed just below; without this the destructor would try to remove it again.
    file->setAutoRemove(false);
    // On Unix the data of an open file outlives its name, so the space is given back when the last
    // shared pointer closes the file.
    QFile::remove(file->fileName());
    return file;
}

// The common answer of the endpoints when a required member is absent or has the wrong type.
FakeServer::Reply invalidForm()
{
    return FakeServer::Reply::error(422, QStringLiteral("Requête invalide."));
}

} // namespace

// ---- Request and Reply ----

bool FakeServer::Request::hasHeader(const QByteArray& name) const
{
    // Tells a header sent with an empty value from one not sent, which header() cannot. Names are
    // compared without regard to letter case, as HTTP asks.
    return std::any_of(headers.begin(), headers.end(),
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The first of several headers with the same name wins, and an absent one gives an empty value.
QByteArray FakeServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A spooled body was hashed while it arrived and its bytes are not in body, so the stored hash is
// given; a body in memory is hashed again at each call.
QString FakeServer::Request::bodySha256() const
{
    return spooled ? spooledSha256 : Sha256::hex(body);
}

// Anything that is not a JSON object gives an empty object. Handlers then find their members
// absent and refuse the form, with no separate parse error. A spooled request also reads as empty
// here, since its bytes are on disk.
QJsonObject FakeServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Names of the top-level members only, in sorted order, so that a test can compare them with a
// fixed list.
QStringList FakeServer::Request::jsonKeys() const
{
    QStringList keys = json().keys();
    keys.sort();
    return keys;
}

FakeServer::Reply FakeServer::Reply::json(const QJsonObject& object, int status)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json", {}, {}};
}

// Builds {"error": message}, plus "code" and "fields" when they are not empty, so a client sees
// those members only where they say something. The login of an unverified account has a code; a
// refused registration has fields, one message per form field.
FakeServer::Reply FakeServer::Reply::error(
    int status, const QString& message, const QString& code, const QMap<QString, QString>& fields)
{
    QJsonObject object{{QStringLiteral("error"), message}};
    if (!code.isEmpty())
        object.insert(QStringLiteral("code"), code);
    if (!fields.isEmpty()) {
        QJsonObject map;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            map.insert(it.key(), it.value());
        object.insert(QStringLiteral("fields"), map);
    }
    return json(object, status);
}

FakeServer::Reply FakeServer::Reply::empty(int status)
{
    return {status, {}, {}, {}, {}};
}

FakeServer::Reply FakeServer::Reply::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    return {status, body, contentType, {}, {}};
}

// ---- Account ----

std::optional<QString> FakeServer::Account::logoSha() const
{
    // An empty logo means that there is none, which keeps logoSha256 out of the branding.
    if (logo.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(QCryptographicHash::hash(logo, QCryptographicHash::Sha256).toHex());
}

// Creates or replaces a record and gives it the account's next revision. The record leaves its old
// place in byRevision, so the pull feed shows it once, at its latest revision: with the account at
// 7, a record last stored at 3 moves to 8 and entry 3 goes. Write records through here, because
// the feed follows byRevision into records without checking that the record exists.
qint64 FakeServer::Account::putRecord(
    const QString& kind, const QString& uuid, const QJsonObject& payload, bool deleted, const QJsonValue& parentUuid)
{
    StoredRecord& stored = records[{kind, uuid}];
    // Revision 0 marks an entry that the lookup above has just created, which has no place in the
    // feed yet.
    if (stored.revision != 0)
        byRevision.erase(stored.revision);
    stored.parentUuid = parentUuid;
    stored.kind = kind;
    stored.uuid = uuid;
    // The account's own counter moves along, so it equals the newest record's revision, the cursor
    // that the head endpoint reports.
    stored.revision = ++revision;
    stored.payload = payload;
    stored.deleted = deleted;
    byRevision[stored.revision] = {kind, uuid};
    return stored.revision;
}

// Gives a file's content wherever the upload left it, in memory or on disk. An unknown uuid and an
// empty file both give an empty array.
QByteArray FakeServer::Account::fileBytes(const QString& uuid) const
{
    if (files.contains(uuid))
        return files.value(uuid);
    const std::shared_ptr<QFile> file = spooledFiles.value(uuid);
    // The handle is shared with the replies that send this file, so its position may be anywhere;
    // reading starts from the beginning again.
    if (!file || !file->seek(0))
        return {};
    return file->readAll();
}

// Null when the record was never stored. A deleted record is still found, with its deleted flag
// set, so callers that want a live one must check the flag.
const FakeServer::StoredRecord* FakeServer::Account::record(const QString& kind, const QString& uuid) const
{
    const auto it = records.find({kind, uuid});
    return it == records.end() ? nullptr : &it->second;
}

// Parts that are not set are left out. With none set the object is empty, and profileJson then
// leaves out the whole branding member.
QJsonObject FakeServer::Account::brandingJson() const
{
    QJsonObject branding;
    if (accentColor)
        branding.insert(QStringLiteral("accentColor"), *accentColor);
    if (background)
        branding.insert(QStringLiteral("background"), *background);
    if (const auto sha = logoSha())
        branding.insert(QStringLiteral("logoSha256"), *sha);
    return branding;
}

// The first seven members are sent even when empty; the optional ones appear only once they have a
// value.
QJsonObject FakeServer::Account::profileJson() const
{
    QJsonObject user{
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("firstName"), firstName},
        {QStringLiteral("lastName"), lastName},
        {QStringLiteral("company"), company},
        {QStringLiteral("country"), country},
        {QStringLiteral("roles"), QJsonArray::fromStringList(roles)},
    };
    if (vatNumber)
        user.insert(QStringLiteral("vatNumber"), *vatNumber);
    if (phone)
        user.insert(QStringLiteral("phone"), *phone);
    if (city)
        user.insert(QStringLiteral("city"), *city);
    const QJsonObject branding = brandingJson();
    if (!branding.isEmpty())
        user.insert(QStringLiteral("branding"), branding);
    return user;
}

// ---- Server ----

namespace {

// Stops the whole test program when a file cannot be read, as a TLS server without its key or
// certificate would only fail later and less clearly.
QByteArray testData(const char* name)
{
    QFile file(QStringLiteral(MERVALON_TEST_DATA_DIR "/tls/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("FakeServer: cannot read %s", name);
    return file.readAll();
}

// Both kinds are a QTcpServer, so the rest of the class handles plain and TLS connections alike.
// The parent owns the listener.
QTcpServer* makeListener(FakeServer::Transport transport, QObject* parent)
{
    if (transport == FakeServer::Transport::plain)
        return new QTcpServer(parent);
    auto* server = new QSslServer(parent);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(FakeServer::certificate());
    // The algorithm must be that of the stored key: QSslKey does not detect it, and a mismatch
    // gives a null key.
    tls.setPrivateKey(QSslKey(testData("server.key"), QSsl::Ec));
    // The client is not asked for a certificate of its own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    return server;
}

} // namespace

FakeServer::FakeServer(QObject* parent, Transport transport)
    : QObject(parent), m_tcp(makeListener(transport, this)), m_transport(transport)
{
    // Port 0 lets the system pick a free one, so several servers can run side by side; port()
    // tells which it was.
    if (!m_tcp->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeServer: cannot listen on 127.0.0.1");
    // accept takes whatever is pending and ends when there is nothing, so it does no harm if both
    // signals come for the same connection.
    connect(m_tcp, &QTcpServer::newConnection, this, &FakeServer::accept);
    // Over TLS a connection is handed over once its handshake is done.
    connect(m_tcp, &QTcpServer::pendingConnectionAvailable, this, &FakeServer::accept);
    // Registered first, so that a route added later by a test is tried before these.
    addEndpoints();
    addSyncEndpoints();
}

FakeServer::~FakeServer() = default;

quint16 FakeServer::port() const
{
    return m_tcp->serverPort();
}

// Without a slash at the end: paths and links are appended with their own. The scheme has to
// follow the transport, or a client would speak the wrong protocol to the port.
QString FakeServer::baseUrl() const
{
    const QString scheme = m_transport == Transport::tls ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port());
}

// The certificate that the TLS listener presents, so that a test can make its client accept it.
QSslCertificate FakeServer::certificate()
{
    return QSslCertificate(testData("server.pem"));
}

// Adds an account under the next id, with fresh links and a ready invoice reading. The reference
// stays valid while further accounts are added, since the standard map does not move its elements.
// An address already in use is not refused here; the registration endpoint checks that before it
// calls.
FakeServer::Account& FakeServer::addAccount(const QString& email, const QString& password, bool verified)
{
    const qint64 id = m_nextAccountId++;
    Account& account = m_accounts[id];
    account.id = id;
    account.email = email;
    account.password = password;
    account.verified = verified;
    account.intakeUrl = newLink(QStringLiteral("formulaire"));
    account.agendaUrl = newLink(QStringLiteral("agenda"));
    account.agendaPage = newLink(QStringLiteral("agenda-ajout"));
    // A consistent reading that a test may replace: 10000 net and 2100 VAT make 12100 gross, in
    // cents, at 21 %.
    account.invoiceReading = QJsonObject{
        {QStringLiteral("source"), QStringLiteral("pdf")},
        {QStringLiteral("fields"),
            QJsonObject{
                {QStringLiteral("supplier"), QStringLiteral("Pièces Auto SA")},
                {QStringLiteral("supplierVat"), QStringLiteral("BE0123456749")},
                {QStringLiteral("reference"), QStringLiteral("F-2026-118")},
                {QStringLiteral("date"), QStringLiteral("2026-03-02")},
                {QStringLiteral("description"), QStringLiteral("Filtres et huile")},
                {QStringLiteral("category"), QStringLiteral("goods")},
                {QStringLiteral("isCredit"), false},
                {QStringLiteral("netCents"), 10000},
                {QStringLiteral("vatCents"), 2100},
                {QStringLiteral("grossCents"), 12100},
                {QStringLiteral("vatRate"), 21},
            }},
        {QStringLiteral("warnings"), QJsonArray()},
        {QStringLiteral("uncertain"), QJsonArray()},
    };
    return account;
}

FakeServer::Account* FakeServer::account(qint64 id)
{
    const auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &it->second;
}

// Letter case is ignored, for login as for registration, so an address that differs only in case
// counts as already taken. The first match in map order is returned, or null.
FakeServer::Account* FakeServer::accountByEmail(const QString& email)
{
    for (auto& [id, account] : m_accounts) {
        if (account.email.compare(email, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

// Adds a session without ending earlier ones, so an account can hold several tokens at once. The
// account should exist, because handlers use the account behind a token without a null check.
QString FakeServer::issueToken(qint64 accountId)
{
    const QString token = QStringLiteral("tok-") + randomText();
    m_tokens.insert(token, accountId);
    return token;
}

// Ends this one session; other tokens of the account stay valid, and an unknown token changes
// nothing.
void FakeServer::revokeToken(const QString& token)
{
    m_tokens.remove(token);
}

bool FakeServer::isValidToken(const QString& token) const
{
    return m_tokens.contains(token);
}

// The random end makes a renewed link differ from the one it replaces, which is how a test sees
// the renewal.
QString FakeServer::newLink(const QString& kind)
{
    return baseUrl() + u'/' + kind + u'/' + randomText();
}

// Puts the route in front, so the newest one that fits wins and a test can override a built-in
// endpoint. The pattern is anchored and must fit the whole path: "/api/app/intake/([^/]+)" does
// not catch "/api/app/intake/5/accept".
void FakeServer::route(const QByteArray& method, const QString& pattern, Handler handler, bool needsSession)
{
    m_routes.prepend(Route{
        method, QRegularExpression(QRegularExpression::anchoredPattern(pattern)), std::move(handler), needsSession});
}

// Copies, in the order in which the requests were handled, matched on the decoded path without its
// query. Requests refused in strict mode or met by a fault are there too, but one stopped by a
// stall is not, as it never reaches the log.
QList<FakeServer::Request> FakeServer::requests(const QByteArray& method, const QString& path) const
{
    QList<Request> found;
    for (const Request& request : m_log) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

// The fault meets the next requests with exactly this method and path. A negative count never runs
// out, and 0 never applies.
void FakeServer::inject(const QByteArray& method, const QString& path, const Fault& fault, int times)
{
    m_faults.append(ScriptedFault{method, path, fault, times});
}

// An empty method and an empty path match any request.
void FakeServer::injectEverywhere(const Fault& fault, int times)
{
    m_faults.append(ScriptedFault{{}, {}, fault, times});
}

// nth counts matching requests from 1: with 3, two pass untouched and the third meets the fault; 1
// or less skips none. Here the path is a prefix, so requests for different items under it share
// the count.
void FakeServer::injectAt(const QByteArray& method, const QString& pathPrefix, int nth, const Fault& fault, int times)
{
    m_faults.append(ScriptedFault{method, pathPrefix, fault, times, true, std::max(0, nth - 1)});
}

// Handles the requests kept back by the hold fault, in the order they came. Their handlers run
// now, not at arrival, so they see the accounts as they are at this moment.
void FakeServer::releaseHeld()
{
    // The list is emptied first, so that a request held during this loop waits for the next
    // release.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, request] : held) {
        // Runs even when the client has gone: the change is made on the server and only its reply
        // is lost.
        const Reply reply = dispatch(request);
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(socket, reply);
    }
}

// Counts in strict mode, where a request without an expectation left fails the test. A negative
// count allows any number of requests.
void FakeServer::expect(const QByteArray& method, const QString& path, int times)
{
    m_expectations.append(Expectation{method, path, times});
}

QStringList FakeServer::unmetExpectations() const
{
    QStringList unmet;
    for (const Expectation& expectation : m_expectations) {
        // An expectation without a limit stays negative and so is never reported as unmet.
        if (expectation.remaining > 0)
            unmet.append(QString::fromLatin1(expectation.method) + u' ' + expectation.path);
    }
    return unmet;
}

// Gives the fault for a request and uses up one of its turns. Scripted faults are tried in the
// order they were added and the first that applies wins, so a later one for the same path waits
// until the earlier ones are spent. It must be called once per request, since each call moves the
// counters.
std::optional<FakeServer::Fault> FakeServer::takeFault(const Request& request)
{
    for (ScriptedFault& scripted : m_faults) {
        if (scripted.remaining == 0)
            continue;
        if (!scripted.method.isEmpty() && scripted.method != request.method)
            continue;
        if (!scripted.path.isEmpty()
            && (scripted.prefix ? !request.path.startsWith(scripted.path) : scripted.path != request.path))
            continue;
        // This match is one of those to let through. The search goes on, so a later fault may
        // still meet the same request.
        if (scripted.skip > 0) {
            --scripted.skip;
            continue;
        }
        // A negative count is left as it is and so never reaches 0.
        if (scripted.remaining > 0)
            --scripted.remaining;
        return scripted.fault;
    }
    return std::nullopt;
}

// Uses up one turn of the first unspent expectation with this exact method and path. Two entries
// for the same request are therefore spent one after the other.
bool FakeServer::takeExpectation(const Request& request)
{
    for (Expectation& expectation : m_expectations) {
        if (expectation.remaining != 0 && expectation.method == request.method && expectation.path == request.path) {
            if (expectation.remaining > 0)
                --expectation.remaining;
            return true;
        }
    }
    return false;
}

void FakeServer::accept()
{
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        // Shared by the two handlers below, so the state lives as long as the socket's connections
        // do and needs no owner of its own.
        auto incoming = std::make_shared<Incoming>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, incoming] { read(socket, *incoming); });
        // A connection lost in the middle of a body would otherwise stay counted among the bodies
        // underway.
        connect(socket, &QTcpSocket::disconnected, this, [this, incoming] { setUnderway(*incoming, false); });
        // Deletion waits for the event loop, because the signal can come from an abort inside
        // read, which still uses the socket.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// The counter moves only when the state changes. Both read and the disconnected handler may report
// the end of the same body, and it is still counted once.
void FakeServer::setUnderway(Incoming& incoming, bool underway)
{
    if (incoming.underway != underway)
        m_bodiesUnderway += underway ? 1 : -1;
    incoming.underway = underway;
}

// Requests follow one another on a connection; each is handled once its body has arrived whole.
void FakeServer::read(QTcpSocket* socket, Incoming& incoming)
{
    for (;;) {
        if (!incoming.inBody) {
            if (!socket->canReadLine()) {
                // A line that never ends would otherwise pile up in the socket's buffer without
                // reaching the check further down.
                if (incoming.head.size() + socket->bytesAvailable() > headLimit)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(headLimit);
            // Blank lines before a request line are skipped, as HTTP advises for servers.
            if (incoming.head.isEmpty() && isLineEnd(line))
                continue;
            incoming.head += line;
            if (incoming.head.size() > headLimit) {
                socket->abort();
                return;
            }
            if (!isLineEnd(line))
                continue;
            // The blank line has ended the header fields. After a refusal the connection is
            // closed, since nothing tells where the next request would begin.
            if (!startBody(incoming)) {
                write(socket, Reply::error(400, QStringLiteral("Requête illisible.")));
                socket->disconnectFromHost();
                return;
            }
            // Chosen before the body is read, because a stall must act at this point. The other
            // kinds wait in incoming until the body is whole.
            incoming.fault = takeFault(incoming.request);
            setUnderway(incoming, incoming.remaining > 0);
            // Qt stops taking bytes from the connection once this much waits here, and nothing is read.
            if (incoming.fault && incoming.fault->kind == Fault::Kind::stall) {
                socket->setReadBufferSize(64 * 1024);
                return;
            }
        }
        // Data that arrives later brings read back here with the header already parsed; a stalled
        // request stays unread, unlogged and unanswered.
        if (incoming.fault && incoming.fault->kind == Fault::Kind::stall)
            return;
        if (incoming.remaining > 0) {
            if (socket->bytesAvailable() == 0)
                return;
            // Takes what is there, perhaps only one piece, and the loop comes round until the body
            // is whole or the socket is empty. With no bytes waiting, read leaves and the next
            // readyRead resumes from the same state.
            readBody(socket, incoming);
            if (incoming.remaining > 0)
                continue;
        }
        // From here the request is complete. It is moved out and the state reset before it is
        // handled, so the next request on this connection starts with empty header, body and hash.
        setUnderway(incoming, false);
        Request request = std::move(incoming.request);
        // The hash exists only for a spooled body; it can be finished now that the last piece has
        // gone through it.
        if (incoming.hash)
            request.spooledSha256 = incoming.hash->hex();
        incoming.head.clear();
        incoming.inBody = false;
        incoming.request = Request();
        incoming.hash.reset();
        const std::optional<Fault> fault = std::exchange(incoming.fault, std::nullopt);
        // Handling may close or delete the socket, so it is touched again only if it still exists
        // and is connected.
        QPointer<QTcpSocket> guarded(socket);
        handleRequest(request, socket, fault);
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// Takes the request line and header fields; a body comes with a length (no chunked request bodies here).
bool FakeServer::startBody(Incoming& incoming)
{
    // Trimming drops the blank line at the end. Splitting at line feeds leaves a carriage return
    // on each line, which the later trims remove.
    const QList<QByteArray> lines = incoming.head.trimmed().split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Method, target and version; both HTTP/1.0 and HTTP/1.1 pass.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return false;
    Request& request = incoming.request;
    request.method = requestLine.at(0);
    // The host in front only lets QUrl parse the target: "/api/app/sync?since=4" gives the path
    // "/api/app/sync" and a query with since = 4.
    const QUrl url = QUrl::fromEncoded("http://127.0.0.1" + requestLine.at(1));
    if (!url.isValid())
        return false;
    // Routes, faults and the log go by the decoded path; rawPath keeps the escapes for tests that
    // check how the client encoded it.
    request.path = url.path();
    request.rawPath = url.path(QUrl::FullyEncoded).toLatin1();
    request.query = QUrlQuery(url);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (request.hasHeader("Transfer-Encoding"))
        return false;
    bool known = true;
    const QByteArray length = request.header("Content-Length");
    // No length means no body. Text that is not a number clears known, and the request is then
    // refused like one with a negative length.
    incoming.remaining = length.isEmpty() ? 0 : length.toLongLong(&known);
    if (!known || incoming.remaining < 0)
        return false;
    incoming.inBody = true;
    // Large bodies go to disk to spare memory. A body of exactly the limit still stays in memory.
    if (incoming.remaining > m_spoolAbove) {
        request.spooled = spoolFile();
        if (!request.spooled)
            return false;
        // Its presence also tells read, at the end, that there is a hash to store with the
        // request.
        incoming.hash.emplace();
    } else {
        // The whole size is set aside at once, so the growing steps in readBody need not move the
        // bytes.
        request.body.reserve(incoming.remaining);
    }
    return true;
}

// A spooled body passes through one buffer on its way to disk, hashed as it goes; any other is kept in memory.
void FakeServer::readBody(QTcpSocket* socket, Incoming& incoming)
{
    Request& request = incoming.request;
    // Never beyond this body: the bytes after it belong to the next request on the connection.
    const qint64 available = std::min(socket->bytesAvailable(), incoming.remaining);
    if (!request.spooled) {
        const qsizetype at = request.body.size();
        // Grown by what is available so that the socket writes straight into the body, then cut
        // back to what was really taken; a failed read adds nothing.
        request.body.resize(at + available);
        const qint64 taken = socket->read(request.body.data() + at, available);
        request.body.resize(at + std::max<qint64>(0, taken));
        if (taken < 0) {
            socket->abort();
        } else {
            incoming.remaining -= taken;
            m_bodyBytes += taken;
        }
        return;
    }
    // One buffer serves all connections. That works because each piece is written to disk and
    // hashed before this method returns.
    m_block.resize(bodyPiece);
    const qint64 taken = socket->read(m_block.data(), std::min<qint64>(available, bodyPiece));
    const QByteArrayView piece(m_block.constData(), std::max<qint64>(0, taken));
    // A failed read or an incomplete write ends the connection. remaining is not lowered, so the
    // request is never handled with part of its body.
    if (taken < 0 || request.spooled->write(piece.data(), piece.size()) != piece.size()) {
        socket->abort();
        return;
    }
    incoming.hash->add(piece);
    incoming.remaining -= taken;
    m_bodyBytes += taken;
}

// Decides what becomes of a complete request, in a fixed order: it is logged, then checked against
// the expectations in strict mode, then met by its fault or dispatched. An unexpected request is
// refused even if it had a fault, whose turn read has already used up.
void FakeServer::handleRequest(const Request& request, QTcpSocket* socket, const std::optional<Fault>& fault)
{
    // First of all, so that tests also see the requests that are refused or dropped below.
    m_log.append(request);
    m_log.last().arrived = std::chrono::steady_clock::now();

    if (m_strict && !takeExpectation(request)) {
        const QString what = QString::fromLatin1(request.method) + u' ' + request.path;
        m_unexpected.append(what);
        // Marks the running test as failed but does not stop it, so the client still gets an
        // answer instead of waiting for its time-out.
        QTest::qFail(qPrintable(QStringLiteral("unexpected request: ") + what), __FILE__, __LINE__);
        write(socket, Reply::error(500, QStringLiteral("Requête inattendue.")));
        return;
    }

    if (!fault) {
        write(socket, dispatch(request));
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    switch (fault->kind) {
    case Fault::Kind::reply:
        // The scripted reply replaces the handler, so the accounts do not change.
        write(socket, fault->reply);
        break;
    case Fault::Kind::delay:
        // The handler runs after the delay, not before it, and also when the client has given up
        // by then: the change is made although nobody hears of it. With this object as context,
        // the timer does nothing once the server is destroyed.
        QTimer::singleShot(fault->delayMs, this, [this, guarded, request] {
            const Reply reply = dispatch(request);
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                write(guarded, reply);
        });
        break;
    case Fault::Kind::hold:
        // No handler runs until releaseHeld.
        m_held.append({guarded, request});
        break;
    case Fault::Kind::drop:
        // Closes without a reply and without running the handler, from the event loop rather than
        // inside read.
        QTimer::singleShot(0, this, [guarded] {
            if (guarded)
                guarded->disconnectFromHost();
        });
        break;
    case Fault::Kind::truncate: {
        // The header promises 200 bytes and 18 follow, so the client sees the connection end in
        // the middle of the body.
        const QByteArray body = "{\"token\": \"cut-off";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n" + body);
        socket->flush();
        // The short wait lets the client receive the partial body before the end of the
        // connection.
        QTimer::singleShot(20, this, [guarded] {
            if (guarded)
                guarded->disconnectFromHost();
        });
        break;
    }
    // An endless-looking reply: chunked, so no length warns the client, and sent only as fast as
    // the client takes it. The number of bytes handed over is kept in m_floodSent, where a test
    // can see how soon the client stopped reading.
    case Fault::Kind::flood: {
        const int status = fault->reply.status;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
            + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        m_floodSent = 0;
        // Shared, because the signal connection holds its own copy of pump and both copies must
        // count down the same number.
        auto left = std::make_shared<qint64>(fault->size);
        const auto pump = [this, guarded, left] {
            const QByteArray piece(256 * 1024, ' ');
            // Goes on while less than one piece waits in the socket; bytesWritten calls again when
            // there is room. Without this bound the whole flood would sit in memory and
            // m_floodSent would say nothing about the client.
            while (guarded && guarded->state() == QAbstractSocket::ConnectedState && *left > 0
                && guarded->bytesToWrite() < piece.size()) {
                const qint64 size = std::min<qint64>(piece.size(), *left);
                // A chunk is its size in hexadecimal, a line end, the data and a line end: a full
                // piece of 262144 bytes is announced as 40000.
                guarded->write(QByteArray::number(size, 16) + "\r\n" + piece.left(size) + "\r\n");
                *left -= size;
                m_floodSent += size;
                // The chunk of size zero ends the body. Later calls of pump find nothing left and
                // do nothing.
                if (*left == 0)
                    guarded->write("0\r\n\r\n");
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, this, pump);
        pump();
        break;
    }
    case Fault::Kind::pace:
        // The handler runs at once; only its body is slowed, to size bytes every delayMs.
        writePaced(socket, dispatch(request), fault->size, fault->delayMs);
        break;
    // Nothing to do: read stops at a stall before the request gets here.
    case Fault::Kind::stall:
        break;
    // Promises a million bytes and sends one space per tick, so the connection keeps showing
    // progress while the reply stays far from complete.
    case Fault::Kind::drip: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n");
        // Owned by the socket, so the ticks end when the connection is deleted.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(" ");
        });
        timer->start(fault->delayMs);
        break;
    }
    }
}

// Sends a whole reply with its length, which lets the connection stay open for the next request. A
// reply with a file takes its body from there and ignores the bytes in body.
void FakeServer::write(QTcpSocket* socket, const Reply& reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    const qint64 size = reply.file ? reply.file->size() : reply.body.size();
    if (!reply.contentType.isEmpty() && size > 0)
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(size) + "\r\n\r\n";
    // Up to 4 MiB goes out in one write. Files take the longer way whatever their size, as they
    // are read piece by piece.
    if (!reply.file && size <= 4 * bodyPiece) {
        socket->write(head + reply.body);
        return;
    }
    // A large body goes out as the connection takes it, never copied whole into the socket's buffer. A file is
    // read at this reply's own offset: other replies may be reading it too.
    socket->write(head);
    // Counts for this reply alone, shared by the first call of pump and the calls that
    // bytesWritten makes.
    auto sent = std::make_shared<qint64>(0);
    QPointer<QTcpSocket> guarded(socket);
    // The copies keep the body and the file alive until the reply is out, even if a new upload
    // replaces the file in the account meanwhile. Copying the body is cheap, since QByteArray
    // shares its data.
    const auto pump = [guarded, sent, size, body = reply.body, file = reply.file] {
        // Keeps little more than one piece waiting. For 5 MiB, the first call queues 1 MiB at most
        // times and stops; each further piece follows once the socket has passed some bytes on.
        while (guarded && guarded->state() == QAbstractSocket::ConnectedState && *sent < size
            && guarded->bytesToWrite() < bodyPiece) {
            const qint64 piece = std::min<qint64>(bodyPiece, size - *sent);
            if (!file) {
                guarded->write(body.constData() + *sent, piece);
            } else if (!file->seek(*sent) || guarded->write(file->read(piece)) != piece) {
                guarded->abort();
                return;
            }
            *sent += piece;
        }
    };
    // Held in a shared pointer so that the handler can end its own connection. It would otherwise
    // stay on the socket, along with the body it holds, while later requests are served.
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(socket, &QTcpSocket::bytesWritten, socket, [pump, sent, connection, size] {
        pump();
        if (*sent >= size)
            QObject::disconnect(*connection);
    });
    pump();
}

// The body goes out one piece at each tick, whatever the connection could take.
void FakeServer::writePaced(QTcpSocket* socket, const Reply& reply, qint64 piece, int everyMs)
{
    const qint64 size = reply.file ? reply.file->size() : reply.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty() && size > 0)
        head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(size) + "\r\n\r\n";
    socket->write(head);
    auto sent = std::make_shared<qint64>(0);
    // A child of the socket, so a client that leaves takes the timer with it.
    auto* timer = new QTimer(socket);
    // The copy of reply keeps its body or file alive between ticks.
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, size, piece, reply] {
        if (socket->state() != QAbstractSocket::ConnectedState || *sent >= size) {
            timer->stop();
            return;
        }
        // The last piece may be shorter: 2500 bytes at 1000 a tick go out as 1000, 1000 and 500,
        // and the tick after that stops the timer.
        const qint64 length = std::min(piece, size - *sent);
        if (!reply.file)
            socket->write(reply.body.constData() + *sent, length);
        else if (!reply.file->seek(*sent) || socket->write(reply.file->read(length)) != length)
            socket->abort();
        *sent += length;
    });
    timer->start(everyMs);
}

// Finds the handler for a request, newest route first, and runs it. The session is checked only
// once path and method both fit, so an unknown path gives 404 even without a token. Both the
// normal way and the delayed or held requests end here, and calling it applies the handler's
// changes.
FakeServer::Reply FakeServer::dispatch(const Request& request)
{
    // Separates a known path asked with the wrong method, 405, from a path that no route has, 404.
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        const QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        pathKnown = true;
        if (route.method != request.method)
            continue;
        Account* signedIn = nullptr;
        if (route.needsSession) {
            const QByteArray authorization = request.header("Authorization");
            if (!authorization.startsWith("Bearer "))
                return Reply::error(401, QStringLiteral("Session requise."));
            // The token follows the seven characters of "Bearer ".
            const QString token = QString::fromUtf8(authorization.mid(7));
            if (!m_tokens.contains(token))
                return Reply::error(401, QStringLiteral("Session expirée, reconnectez-vous."));
            // Handlers of these routes use the account without a null check, so each token must
            // belong to an account that exists. Routes without a session get null instead.
            signedIn = account(m_tokens.value(token));
        }
        return route.handler(request, match, signedIn);
    }
    if (pathKnown)
        return Reply::error(405, QStringLiteral("Méthode non prise en charge."));
    return Reply::error(404, QStringLiteral("Introuvable."));
}

// Registers the endpoints of the account, intake, agenda, numbering, mail and branding. A handler
// gets the request, the match with the captured path parts and the signed-in account, whose fields
// it reads or changes directly. Login, registration and the two mail requests pass false at the
// end, since they are used before there is a session.
void FakeServer::addEndpoints()
{
    using Match = QRegularExpressionMatch;

    // Account.
    route(
        "POST", QStringLiteral("/api/app/login"),
        [this](const Request& request, const Match&, Account*) {
            const QJsonObject body = request.json();
            const auto email = text(body, "email");
            const auto password = text(body, "password");
            const auto device = text(body, "device");
            // The device name has to be sent, though nothing is done with it here.
            if (!email || !password || !device)
                return invalidForm();
            Account* found = accountByEmail(*email);
            // An unknown address and a wrong password get the same answer, so the client cannot
            // tell them apart.
            if (!found || found->password != *password)
                return Reply::error(401, QStringLiteral("E-mail ou mot de passe incorrect."));
            // Checked after the password, so this answer means that the password was right. The
            // code lets the client recognise the case without reading the message.
            if (!found->verified)
                return Reply::error(403, QStringLiteral("Confirmez votre adresse e-mail avant de vous connecter."),
                    QStringLiteral("email_not_verified"));
            return Reply::json(
                {{QStringLiteral("token"), issueToken(found->id)}, {QStringLiteral("user"), found->profileJson()}});
        },
        false);
    route("GET", QStringLiteral("/api/app/me"), [](const Request&, const Match&, Account* account) {
        return Reply::json({{QStringLiteral("user"), account->profileJson()}});
    });
    route("POST", QStringLiteral("/api/app/logout"), [this](const Request& request, const Match&, Account*) {
        // dispatch has already checked the prefix and the token, so the rest of the header is the
        // token to end.
        revokeToken(QString::fromUtf8(request.header("Authorization").mid(7)));
        return Reply::empty();
    });
    route(
        "POST", QStringLiteral("/api/app/register"),
        [this](const Request& request, const Match&, Account*) {
            const QJsonObject body = request.json();
            QMap<QString, QString> problems;
            QMap<QString, QString> form;
            for (const char* key :
                {"firstName", "lastName", "company", "vatNumber", "phone", "city", "email", "password"}) {
                // All eight members must be sent as text, though they may be empty. One that is
                // absent is a malformed form, refused at once without messages per field.
                const auto value = text(body, key);
                if (!value)
                    return invalidForm();
                form.insert(QLatin1StringView(key), *value);
            }
            // The problems are gathered and sent together, so the client can mark all the fields
            // in one go.
            for (const char* key : {"firstName", "lastName", "company", "email"}) {
                if (form.value(QLatin1StringView(key)).isEmpty())
                    problems.insert(QLatin1StringView(key), QStringLiteral("Champ obligatoire."));
            }
            // Seven characters are refused and eight pass.
            if (form.value(QStringLiteral("password")).size() < 8)
                problems.insert(QStringLiteral("password"), QStringLiteral("8 caractères minimum."));
            if (accountByEmail(form.value(QStringLiteral("email"))))
                problems.insert(QStringLiteral("email"), QStringLiteral("Cette adresse est déjà utilisée."));
            if (!problems.isEmpty())
                return Reply::error(422, QStringLiteral("Vérifiez le formulaire."), {}, problems);
            // Not verified yet: login answers 403 until the test sets the account's verified flag.
            Account& created
                = addAccount(form.value(QStringLiteral("email")), form.value(QStringLiteral("password")), false);
            created.firstName = form.value(QStringLiteral("firstName"));
            created.lastName = form.value(QStringLiteral("lastName"));
            created.company = form.value(QStringLiteral("company"));
            // Each key is paired with the member it fills. An empty value leaves the optional
            // unset, so the profile omits the member instead of sending an empty text.
            for (auto [key, member] : {std::pair{"vatNumber", &Account::vatNumber}, std::pair{"phone", &Account::phone},
                     std::pair{"city", &Account::city}}) {
                const QString value = form.value(QLatin1StringView(key));
                if (!value.isEmpty())
                    created.*member = value;
            }
            QJsonObject reply{{QStringLiteral("message"),
                QStringLiteral("Compte créé. Confirmez votre adresse e-mail pour vous connecter.")}};
            if (m_devLinks)
                reply.insert(QStringLiteral("devLink"), newLink(QStringLiteral("confirmer")));
            return Reply::json(reply);
        },
        false);
    // Makes the handler for both requests that lead to an e-mail; they differ in the message and
    // in the kind of link. The address is not looked up, so the reply is the same whether or not
    // an account has it.
    const auto mailMessage = [this](const QString& message, const QString& linkKind) {
        return [this, message, linkKind](const Request& request, const Match&, Account*) {
            if (!text(request.json(), "email"))
                return invalidForm();
            QJsonObject reply{{QStringLiteral("message"), message}};
            if (m_devLinks)
                reply.insert(QStringLiteral("devLink"), newLink(linkKind));
            return Reply::json(reply);
        };
    };
    route("POST", QStringLiteral("/api/app/forgot-password"),
        mailMessage(QStringLiteral("Si un compte existe pour cette adresse, un e-mail vous a été envoyé."),
            QStringLiteral("mot-de-passe")),
        false);
    route("POST", QStringLiteral("/api/app/resend-verification"),
        mailMessage(QStringLiteral("Un nouveau lien de confirmation vous a été envoyé."), QStringLiteral("confirmer")),
        false);

    // Intake and agenda.
    const auto intakeJson = [](const Account& account) {
        QJsonArray requests;
        for (const QJsonObject& request : account.intakeRequests)
            requests.append(request);
        QJsonObject info{{QStringLiteral("url"), account.intakeUrl}, {QStringLiteral("requests"), requests}};
        // Left out while unset, so a test can also play a server that says nothing about
        // reminders.
        if (account.reminders)
            info.insert(QStringLiteral("reminders"), *account.reminders);
        return info;
    };
    route("GET", QStringLiteral("/api/app/intake"),
        [intakeJson](const Request&, const Match&, Account* account) { return Reply::json(intakeJson(*account)); });
    route("POST", QStringLiteral("/api/app/intake/renew"),
        [this, intakeJson](const Request&, const Match&, Account* account) {
            // The old link is overwritten, and the reply is the same full state that the plain
            // request gives.
            account->intakeUrl = newLink(QStringLiteral("formulaire"));
            return Reply::json(intakeJson(*account));
        });
    route("POST", QStringLiteral("/api/app/intake/reminders"),
        [](const Request& request, const Match&, Account* account) {
            const QJsonValue enabled = request.json().value(QStringLiteral("enabled"));
            // Only a JSON boolean will do: 1 or "true" is refused and leaves the setting alone.
            if (!enabled.isBool())
                return invalidForm();
            account->reminders = enabled.toBool();
            return Reply::json({{QStringLiteral("reminders"), enabled.toBool()}});
        });
    const auto findRequest = [](Account* account, const QString& id) -> qsizetype {
        for (qsizetype i = 0; i < account->intakeRequests.size(); ++i) {
            // Compared as text, the form in which the path gives it: the id 42 is found by "42"
            // but not by "042". The result is the place in the list, or -1.
            if (QString::number(account->intakeRequests.at(i).value(QStringLiteral("id")).toInteger()) == id)
                return i;
        }
        return -1;
    };
    route("POST", QStringLiteral("/api/app/intake/([^/]+)/accept"),
        [findRequest](const Request&, const Match& match, Account* account) {
            const qsizetype index = findRequest(account, match.captured(1));
            if (index < 0)
                return Reply::error(404, QStringLiteral("Demande introuvable."));
            // Taken out of the list, so accepting the same request again gives 404 and makes no
            // second client.
            const QJsonObject form = account->intakeRequests.takeAt(index);
            const QString clientUuid = upperUuid();
            // The client as the account's other machines read it: every field of a synchronised client.
            const QJsonObject details = form.value(QStringLiteral("client")).toObject();
            // A detail that the request lacks becomes an empty text.
            const auto field = [&details](const char* key) { return details.value(QLatin1StringView(key)).toString(); };
            SyncPayloads::ClientPayload client;
            client.firstName = field("firstName");
            client.lastName = field("lastName");
            client.company = field("company");
            client.vatNumber = field("vatNumber");
            client.email = field("email");
            client.phone = field("phone");
            client.street = field("street");
            client.postalCode = field("postalCode");
            client.city = field("city");
            client.country = field("country");
            client.notes = field("notes");
            client.createdAt = QDateTime::currentDateTimeUtc();
            // Stored like a pushed record, with a revision of its own, so the client's next pull
            // brings it. If the encoding gives nothing, the payload is an empty object.
            account->putRecord(QStringLiteral("client"), clientUuid,
                QJsonDocument::fromJson(SyncCoding::encode(client).value_or(QByteArray("{}"))).object());
            return Reply::json({{QStringLiteral("clientUuid"), clientUuid}});
        });
    route("DELETE", QStringLiteral("/api/app/intake/([^/]+)"),
        [findRequest](const Request&, const Match& match, Account* account) {
            const qsizetype index = findRequest(account, match.captured(1));
            if (index < 0)
                return Reply::error(404, QStringLiteral("Demande introuvable."));
            account->intakeRequests.removeAt(index);
            return Reply::empty();
        });
    const auto agendaJson = [](const Account& account) {
        return QJsonObject{{QStringLiteral("url"), account.agendaUrl}, {QStringLiteral("page"), account.agendaPage}};
    };
    route("GET", QStringLiteral("/api/app/agenda"),
        [agendaJson](const Request&, const Match&, Account* account) { return Reply::json(agendaJson(*account)); });
    route("POST", QStringLiteral("/api/app/agenda/renew"),
        [this, agendaJson](const Request&, const Match&, Account* account) {
            // Only the calendar address changes; the page keeps its link.
            account->agendaUrl = newLink(QStringLiteral("agenda"));
            return Reply::json(agendaJson(*account));
        });
    route("GET", QStringLiteral("/api/app/documents/([^/]+)/link"),
        [this](const Request&, const Match& match, Account* account) {
            const QString uuid = match.captured(1);
            const StoredRecord* stored = account->record(QStringLiteral("document"), uuid);
            // A document is known when the test has given it a quote state or when a record of it
            // is stored and not deleted.
            if (!account->quoteStates.contains(uuid) && (!stored || stored->deleted))
                return Reply::error(404, QStringLiteral("Document inconnu du serveur."));
            QJsonObject link{{QStringLiteral("url"), baseUrl() + QStringLiteral("/devis/") + uuid}};
            const QString state = account->quoteStates.value(uuid);
            // The state is sent only if the test has set one.
            if (!state.isEmpty())
                link.insert(QStringLiteral("state"), state);
            return Reply::json(link);
        });

    // Receipt reading, numbering, mail.
    route("POST", QStringLiteral("/api/app/expenses/read"), [](const Request& request, const Match&, Account* account) {
        // The upload is kept for the test to check. Its content has no influence on the reply,
        // which is the account's prepared reading.
        account->receipts.append({request.header("X-File-Name"), request.body});
        return Reply::json(account->invoiceReading);
    });
    route("GET", QStringLiteral("/api/app/numbering"), [](const Request&, const Match&, Account* account) {
        QJsonArray counters;
        for (auto it = account->counters.begin(); it != account->counters.end(); ++it) {
            // Undoes the key that the two routes below build: "invoice|2026" gives the series
            // "invoice" and the period "2026".
            const QStringList parts = it.key().split(u'|');
            counters.append(QJsonObject{{QStringLiteral("series"), parts.value(0)},
                {QStringLiteral("period"), parts.value(1)}, {QStringLiteral("last"), it.value()}});
        }
        return Reply::json({{QStringLiteral("counters"), counters}});
    });
    route(
        "POST", QStringLiteral("/api/app/numbering/next"), [](const Request& request, const Match&, Account* account) {
            const QJsonObject body = request.json();
            const auto series = text(body, "series");
            const auto period = text(body, "period");
            const auto minimum = integer(body, "minimum");
            if (!series || !period || !minimum)
                return invalidForm();
            const QString key = *series + u'|' + *period;
            // A request that names its document gets the number it was given before, if any.
            const auto document = text(body, "document");
            // The key includes series and period, so the same document can have one number in each
            // of them. Without a document this stays empty and every request gets a new number.
            const QString given = document && !document->isEmpty() ? key + u'|' + *document : QString();
            // A repeated request, after a lost reply for instance, gets its first number again and
            // leaves no gap in the series.
            if (!given.isEmpty() && account->numbered.contains(given))
                return Reply::json({{QStringLiteral("value"), account->numbered.value(given)}});
            // After 7, a minimum of 5 gives 8, while a minimum of 12 gives 12 and the next request
            // then gets 13. The series skips ahead but never goes back.
            const qint64 value = std::max(account->counters.value(key, 0) + 1, *minimum);
            account->counters.insert(key, value);
            if (!given.isEmpty())
                account->numbered.insert(given, value);
            return Reply::json({{QStringLiteral("value"), value}});
        });
    route("POST", QStringLiteral("/api/app/numbering/ensure"),
        [](const Request& request, const Match&, Account* account) {
            const QJsonObject body = request.json();
            const auto series = text(body, "series");
            const auto period = text(body, "period");
            const auto atLeast = integer(body, "atLeast");
            if (!series || !period || !atLeast)
                return invalidForm();
            const QString key = *series + u'|' + *period;
            // Raises the counter without handing out a number, and never lowers it: from 7, asking
            // for 5 leaves 7, and asking for 10 makes the next number 11.
            const qint64 last = std::max(account->counters.value(key, 0), *atLeast);
            account->counters.insert(key, last);
            return Reply::json({{QStringLiteral("last"), last}});
        });
    route("POST", QStringLiteral("/api/app/mail"), [](const Request& request, const Match&, Account* account) {
        const QJsonObject body = request.json();
        // The attachments must be an array but may be empty; what is in them is not checked.
        if (!text(body, "to") || !text(body, "subject") || !text(body, "body")
            || !body.value(QStringLiteral("attachments")).isArray())
            return invalidForm();
        // Kept before the answer, so the test finds the message even when mailSent makes the
        // server report that it was not sent.
        account->mails.append(body);
        return Reply::json({{QStringLiteral("sent"), account->mailSent}});
    });

    // Branding.
    route("PUT", QStringLiteral("/api/app/branding"), [](const Request& request, const Match&, Account* account) {
        const QJsonObject body = request.json();
        // The two settings differ: leaving out accentColor clears it, while leaving out background
        // keeps the one there was.
        account->accentColor = text(body, "accentColor");
        if (const auto background = text(body, "background"))
            account->background = background;
        return Reply::json({{QStringLiteral("branding"), account->brandingJson()}});
    });
    route("PUT", QStringLiteral("/api/app/branding/logo"), [](const Request& request, const Match&, Account* account) {
        // An empty logo stands for none, so an empty upload is refused rather than taken as a
        // removal.
        if (request.body.isEmpty())
            return invalidForm();
        account->logo = request.body;
        return Reply::json({{QStringLiteral("branding"), account->brandingJson()}});
    });
    route("DELETE", QStringLiteral("/api/app/branding/logo"), [](const Request&, const Match&, Account* account) {
        // Succeeds too when there was no logo.
        account->logo.clear();
        return Reply::json({{QStringLiteral("branding"), account->brandingJson()}});
    });
    route("GET", QStringLiteral("/api/app/branding/logo"), [](const Request&, const Match&, Account* account) {
        if (account->logo.isEmpty())
            return Reply::error(404, QStringLiteral("Aucun logo."));
        return Reply::bytes(account->logo, "image/png");
    });
}

// The synchronisation: the head, the push, the pull feed in revision order and the contents of files and receipts.
void FakeServer::addSyncEndpoints()
{
    using Match = QRegularExpressionMatch;
    // Static, so the handlers can use the list without capturing it; they run long after this
    // method has returned.
    static const QStringList kinds{QStringLiteral("client"), QStringLiteral("vehicle"), QStringLiteral("job"),
        QStringLiteral("file"), QStringLiteral("profile"), QStringLiteral("document"), QStringLiteral("expense")};

    // The short answer to whether there is news: the number of waiting intake requests and the
    // newest revision, which a client can compare with its own cursor before it pulls.
    route("GET", QStringLiteral("/api/app/sync/head"), [](const Request&, const Match&, Account* account) {
        return Reply::json({{QStringLiteral("requests"), account->intakeRequests.size()},
            {QStringLiteral("cursor"), account->revision}});
    });
    route("POST", QStringLiteral("/api/app/sync"), [](const Request& request, const Match&, Account* account) {
        const QJsonValue records = request.json().value(QStringLiteral("records"));
        if (!records.isArray())
            return Reply::error(422, QStringLiteral("Envoi invalide."));
        const QJsonArray array = records.toArray();
        // Checked whole before anything is kept.
        for (const QJsonValue& value : array) {
            const QJsonObject envelope = value.toObject();
            // One bad record refuses the whole push with nothing stored, so the client can send
            // the same batch again.
            const QJsonValue type = envelope.value(QStringLiteral("type"));
            const QJsonValue uuid = envelope.value(QStringLiteral("uuid"));
            if (!value.isObject() || !type.isString() || !kinds.contains(type.toString()) || !uuid.isString()
                || uuid.toString().isEmpty())
                return Reply::error(422, QStringLiteral("Enregistrement invalide."));
            // A deletion needs only its type and uuid. Only a JSON true counts as one; any other
            // value leaves the record an ordinary one that must have its data.
            if (envelope.value(QStringLiteral("deleted")) == QJsonValue(true))
                continue;
            const QJsonValue parent = envelope.value(QStringLiteral("parentUuid"));
            // A record without a parent must say so with null: an absent parentUuid is neither
            // text nor null, and is refused.
            if (!envelope.value(QStringLiteral("data")).isObject() || !(parent.isString() || parent.isNull()))
                return Reply::error(422, QStringLiteral("Enregistrement invalide."));
        }
        // Stored in the order sent, each with its own revision: three records pushed at revision 5
        // take 6, 7 and 8. If a record appears twice, the later one stays.
        for (const QJsonValue& value : array) {
            const QJsonObject envelope = value.toObject();
            const QString type = envelope.value(QStringLiteral("type")).toString();
            const QString uuid = envelope.value(QStringLiteral("uuid")).toString();
            if (envelope.value(QStringLiteral("deleted")) == QJsonValue(true))
                account->putRecord(type, uuid, {}, true);
            else
                account->putRecord(type, uuid, envelope.value(QStringLiteral("data")).toObject(), false,
                    envelope.value(QStringLiteral("parentUuid")));
        }
        return Reply::json({{QStringLiteral("ok"), true}});
    });
    route("GET", QStringLiteral("/api/app/sync"), [this](const Request& request, const Match&, Account* account) {
        bool valid = false;
        // An absent cursor is no number either and is refused; a first pull has to send one, such
        // as 0.
        const qint64 since = request.query.queryItemValue(QStringLiteral("since")).toLongLong(&valid);
        if (!valid)
            return Reply::error(422, QStringLiteral("Curseur invalide."));
        QJsonArray page;
        qint64 cursor = since;
        // Starts strictly after the cursor. With revisions 3, 5 and 8, a page size of 1 and since
        // at 3, the page holds 5, the cursor is 5 and hasMore is true; the next pull brings 8 and
        // ends the feed.
        auto it = account->byRevision.upper_bound(since);
        for (; it != account->byRevision.end() && page.size() < m_pullPageSize; ++it) {
            // The record exists for each entry of byRevision, as putRecord changes the two
            // together.
            const StoredRecord& stored = *account->record(it->second.first, it->second.second);
            QJsonObject record{{QStringLiteral("type"), stored.kind}, {QStringLiteral("uuid"), stored.uuid},
                {QStringLiteral("revision"), stored.revision}};
            if (stored.deleted) {
                record.insert(QStringLiteral("deleted"), true);
            } else {
                record.insert(QStringLiteral("parentUuid"), stored.parentUuid);
                record.insert(QStringLiteral("data"), stored.payload);
            }
            page.append(record);
            // The last revision sent, not the newest of the account, or the records of the
            // following pages would be skipped.
            cursor = stored.revision;
        }
        // With nothing to send the cursor moves up to the account's revision, but never back
        // behind the one the client gave.
        if (page.isEmpty())
            cursor = std::max(since, account->revision);
        return Reply::json({{QStringLiteral("records"), page}, {QStringLiteral("cursor"), cursor},
            {QStringLiteral("hasMore"), it != account->byRevision.end()}});
    });
    route("PUT", QStringLiteral("/api/app/files/([^/]+)"),
        [](const Request& request, const Match& match, Account* account) {
            // Compared as text with the hash of the bytes that arrived, so a damaged upload, or
            // one without the header, leaves the stored file untouched.
            if (request.header("X-Content-SHA256") != request.bodySha256().toLatin1())
                return Reply::error(422, QStringLiteral("Empreinte du contenu incorrecte."));
            const QString uuid = match.captured(1);
            // Removed from both places, so that a uuid is in one at most. A new upload may cross
            // the size limit, and the old version left in the other place could be served instead.
            account->files.remove(uuid);
            account->spooledFiles.remove(uuid);
            if (request.spooled)
                account->spooledFiles.insert(uuid, request.spooled);
            else
                account->files.insert(uuid, request.body);
            return Reply::json({{QStringLiteral("ok"), true}});
        });
    route("GET", QStringLiteral("/api/app/files/([^/]+)"), [](const Request&, const Match& match, Account* account) {
        const QString uuid = match.captured(1);
        // The reply carries the open file, so write reads it piece by piece and the content never
        // sits whole in memory.
        if (const std::shared_ptr<QFile> spooled = account->spooledFiles.value(uuid)) {
            Reply reply = Reply::bytes({}, "application/octet-stream");
            reply.file = spooled;
            return reply;
        }
        // Looked up with an iterator to tell an empty file, sent as an empty body, from an unknown
        // one, which gives 404.
        const auto it = account->files.constFind(uuid);
        if (it == account->files.constEnd())
            return Reply::error(404, QStringLiteral("Fichier introuvable."));
        return Reply::bytes(*it, "application/octet-stream");
    });
}
