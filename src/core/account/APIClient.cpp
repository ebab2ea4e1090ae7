/*
 * Calls the account server over HTTP and turns each reply into a typed value or an APIError. The
 * endpoint calls build a path and a body, then go through postJson, raw or send, and decode the
 * JSON they get back. Calls, downloads and small uploads end in exchange, which checks the target,
 * sends the request, applies the limits and sorts the outcome. Larger uploads take a connection of
 * their own through StreamedUpload, with the same target check, headers and refusal mapping. The
 * server address is read at each request, so a change applies from the next one.
 */
#include "APIClient.h"

#include "ReplyLimits.h"
#include "ServerLink.h"
#include "StreamedUpload.h"

#include "platform/Clock.h"
#include "platform/DeleteLater.h"
#include "platform/HttpDate.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QIODevice>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString defaultServerAddress = u"https://espace-pro.mervalon.be"_s;
// Calls without a body pass this type too; requestHeaders then leaves it out.
const QString jsonType = u"application/json"_s;

// The error body of a refusal: "error" required, "code" and "fields" optional, all of their type.
struct ErrorResponse {
    QString error;
    std::optional<QString> code;
    std::optional<QMap<QString, QString>> fields;

    // One member that cannot be read voids the whole record, and refusalMessage then falls back on
    // words chosen from the status alone.
    static std::optional<ErrorResponse> fromJson(const QJsonValue& value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        ErrorResponse response;
        if (!ServerJson::required(object, "error", response.error)
            || !ServerJson::optional(object, "code", response.code)
            || !ServerJson::optional(object, "fields", response.fields))
            return std::nullopt;
        return response;
    }
};

// A server's message as a person can read it in an alert: at most a few lines, cut with "…".
QString readable(const QString& message)
{
    // Counted in UTF-16 units: a message of 300 passes whole, one of 301 becomes its first 300 and
    // the ellipsis.
    constexpr qsizetype maxLength = 300;
    if (message.size() <= maxLength)
        return message;
    // If unit 299, the last one kept, is the first half of a surrogate pair, the cut moves back to
    // 299 units, so that no half character is left before the ellipsis.
    qsizetype cut = maxLength;
    if (message.at(cut - 1).isHighSurrogate())
        --cut;
    return message.left(cut) + u'…';
}

// The status chooses the kind of error and the body supplies its words. The body may be empty, as
// exchange passes it after dropping one, or may not be JSON at all: each branch has an answer for
// that case.
APIError refusalMessage(int status, const QByteArray& body)
{
    const auto object = ServerJson::object(body);
    std::optional<ErrorResponse> error = object ? ErrorResponse::fromJson(*object) : std::nullopt;
    if (error) {
        error->error = readable(error->error);
        if (error->fields) {
            for (QString& message : *error->fields)
                message = readable(message);
        }
    }
    // Without a readable body, either status is taken as the end of the session. With one, the
    // server's words are kept, which matters at login, where no session exists yet.
    if (status == 401 || status == 403) {
        if (!error)
            return APIError::sessionExpired();
        // A refusal without a code compares unequal here and goes on to the plain unauthorized
        // error.
        if (error->code == u"email_not_verified")
            return APIError::unverified(error->error);
        return APIError::unauthorized(error->error);
    }
    if (status == 422) {
        if (!error)
            return APIError::validation(u"Formulaire invalide."_s, {});
        // A refusal that names no field gives an empty map, so the message stands alone.
        return APIError::validation(error->error, error->fields.value_or(QMap<QString, QString>()));
    }
    if (error)
        return APIError::server(error->error);
    // A 500 with an HTML page for a body, for instance, gives "Erreur du serveur (500)."
    return APIError::server(u"Erreur du serveur (%1)."_s.arg(status));
}

// The seconds of a "Retry-After" field, given as a number or as an HTTP date; none when it says neither.
// The pause a refusal asks for: digits are seconds, however many there are; an HTTP date is the time left until it,
// none once it has passed. Anything else asks for nothing, and the client's own schedule decides.
std::optional<int> retryAfterSeconds(const QByteArray& field, const QDateTime& now)
{
    const QByteArray value = field.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // The empty value had to be ruled out above, because all_of is true on an empty range. A sign
    // is not a digit, so "-5" is tried as a date.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Leading zeros go before the length is judged, but the last character stays: "0000000120"
        // is 120 rather than a ten-digit number, and "000" is 0.
        qsizetype first = 0;
        while (first < value.size() - 1 && value.at(first) == '0')
            ++first;
        // Past nine digits the number no longer fits: it asks for longer than any pause the client takes.
        const QByteArray digits = value.sliced(first);
        // Nine digits reach 999999999 at most, which an int holds. Ten or more give the largest
        // int without being converted, since toInt would answer 0 on overflow.
        return digits.size() > 9 ? std::numeric_limits<int>::max() : digits.toInt();
    }
    const std::optional<QDateTime> at = HttpDate::read(value, now);
    if (!at)
        return std::nullopt;
    // The difference is 64 bits wide and is clamped before it is narrowed: a date 90 seconds ahead
    // gives 90, one 90 seconds past gives 0.
    return int(std::clamp<qint64>(now.secsTo(*at), 0, std::numeric_limits<int>::max()));
}

// Adds the status and the pause to the mapped error, so that a caller can decide on them without
// reading the message.
APIError refusal(int status, const QByteArray& body, std::optional<int> retryAfter = std::nullopt)
{
    APIError error = refusalMessage(status, body);
    error.status = status;
    error.retryAfter = retryAfter;
    return error;
}

// How a reply that carries no answer failed: a server that was never reached, or one that did not answer in time.
APIError::Transport transportOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return APIError::Transport::unreachable;
    // Qt aborts a reply that outlasts its transfer time-out, and an aborted reply ends in
    // OperationCanceledError; that is why a cancellation counts as a time-out here.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError:
        return APIError::Transport::timedOut;
    default:
        // Takes in the connections that opened and then broke, such as RemoteHostClosedError, and
        // whatever code has no case above.
        return APIError::Transport::cut;
    }
}

// A reply the limits aborted: past its time, or past its ceiling, which breaks the exchange off.
APIError exceeded(const ReplyLimits& limits)
{
    return APIError::network(limits.timedOut() ? APIError::Transport::timedOut : APIError::Transport::cut);
}

// A transfer that broke off: the connection failed, was cut or timed out. A refused redirect is not one: the
// server did answer, with a status that the mapping reports.
bool isBrokenTransfer(QNetworkReply::NetworkError error)
{
    // Both redirect errors have codes in the range tested below, so they must be let out first.
    if (error == QNetworkReply::NoError || error == QNetworkReply::TooManyRedirectsError
        || error == QNetworkReply::InsecureRedirectError)
        return false;
    // Qt numbers its errors by group: connection and proxy errors come before ContentAccessDenied,
    // errors that stem from the server's answer from there on. RemoteHostClosedError is thus a
    // broken transfer, ContentNotFoundError (a 404) is not.
    return error < QNetworkReply::ContentAccessDenied;
}

// A token goes into a header as it is: a line break or any other invisible character would change the request.
bool isVisibleAscii(const QString& text)
{
    // The range leaves out the space, the control characters and all that is not ASCII; an empty
    // text fails as well.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'!' && c <= u'~'; });
}

// The proxy the network manager would take for this address, for a request that makes its own connection.
QNetworkProxy proxyFor(QNetworkAccessManager& network, const QUrl& url)
{
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    // The order is that of precedence: a factory set on the manager, then a fixed proxy, then the
    // application's own choice. DefaultProxy means that no proxy was set on the manager.
    if (QNetworkProxyFactory* factory = network.proxyFactory())
        proxies = factory->queryProxy(query);
    else if (network.proxy().type() != QNetworkProxy::DefaultProxy)
        proxies = {network.proxy()};
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    // Only the first proxy of the list is used; an empty list means a direct connection.
    return proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
}

// An error passes through unchanged, so the server's own message and status reach the caller of
// the endpoint.
template <typename T> APIResult<T> decodeRecord(const APIResult<QByteArray>& reply)
{
    if (!reply)
        return reply.error();
    return APIClient::decode<T>(reply.value());
}

// The choice is made at compile time: a type with a static fromJson is read as a nested record, a
// plain one such as bool, QString or qint64 as a value.
template <typename T> bool readMember(const QJsonObject& object, const char* key, T& out)
{
    if constexpr (requires { T::fromJson(QJsonValue()); })
        return ServerJson::requiredRecord(object, key, out);
    else
        return ServerJson::required(object, key, out);
}

// The one required member of a reply object that wraps what the call returns.
template <typename T> APIResult<T> decodeMember(const APIResult<QByteArray>& reply, const char* key)
{
    if (!reply)
        return reply.error();
    const auto object = ServerJson::object(reply.value());
    // With the key "sent", {"sent": true} gives true. A body that is no object, or whose member
    // cannot be read, is an invalid response, never a default value.
    T value{};
    if (!object || !readMember(*object, key, value))
        return APIError::invalidResponse();
    return value;
}

// The body of the POST calls that have nothing to say: they still go out with a JSON body and its
// content type, unlike logout, which sends none.
QJsonObject emptyObject()
{
    return QJsonObject();
}

} // namespace

// Each pointer may be null: without a manager target answers with a network error, without
// settings the default server is used, and without a clock exchange takes the system's time. The
// time scale multiplies the time-outs in idleMs, and through them the deadline of a call.
APIClient::APIClient(QNetworkAccessManager* network, Settings* settings, double timeScale, const Clock* clock)
    : m_network(network), m_settings(settings), m_timeScale(timeScale), m_clock(clock)
{
}

QString APIClient::defaultServer()
{
    return defaultServerAddress;
}

QString APIClient::server() const
{
    // setServer stores neither an empty text nor the default address, so a key it wrote names
    // another server.
    if (m_settings && m_settings->contains(serverKey))
        return m_settings->string(serverKey);
    return defaultServerAddress;
}

// Does not judge the address: a wrong one is stored as typed, and target reports it at the next
// request.
void APIClient::setServer(const QString& address) const
{
    if (!m_settings)
        return;
    QString text = Text::trimSpacesAndNewlines(address);
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The paths start with a slash of their own, so one left at the end of the address would be
    // doubled. "host//" is stored as "host".
    while (begin < end && text.at(begin) == u'/')
        ++begin;
    while (end > begin && text.at(end - 1) == u'/')
        --end;
    text = text.mid(begin, end - begin);
    // A text of nothing but spaces and slashes ends up empty here and brings the default back. The
    // default itself is never stored: the key is removed, and server falls back on the constant.
    if (text.isEmpty() || text == defaultServerAddress)
        m_settings->remove(serverKey);
    else
        m_settings->setValue(serverKey, text);
}

// Encodes the slash, the question mark and the percent sign too, so that an id stays one segment
// of the path: "a/b" becomes "a%2Fb".
QString APIClient::pathSegment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Letters, marks and digits go out as UTF-8, all the rest as percent codes, byte by byte: "reçu
// 1.pdf" becomes "reçu%201%2Epdf". A line break cannot end the header this way, and since "%"
// itself becomes "%25", the name can be read back without doubt.
QByteArray APIClient::fileNameHeader(const QString& fileName)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray header;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        char32_t codePoint = fileName.at(i).unicode();
        qsizetype units = 1;
        // Characters are judged whole, because a letter outside the basic plane takes two units.
        // Half a pair has no UTF-8 form, so such a name is given up entirely and "document" is
        // sent.
        if (QChar::isHighSurrogate(codePoint)) {
            if (i + 1 >= fileName.size() || !fileName.at(i + 1).isLowSurrogate())
                return QByteArrayLiteral("document");
            codePoint = QChar::surrogateToUcs4(fileName.at(i), fileName.at(i + 1));
            units = 2;
        } else if (QChar::isLowSurrogate(codePoint)) {
            return QByteArrayLiteral("document");
        }
        const QByteArray utf8 = fileName.mid(i, units).toUtf8();
        if (QChar::isLetter(codePoint) || QChar::isMark(codePoint) || QChar::isNumber(codePoint)) {
            header += utf8;
        } else {
            for (const char byte : utf8) {
                // Plain char may be signed; without the cast a byte above 0x7F would give a
                // negative index. 0xE2 gives 14 and 2, hence "E2".
                const auto value = static_cast<unsigned char>(byte);
                header += '%';
                header += hex[value >> 4];
                header += hex[value & 0x0F];
            }
        }
        // The loop adds one itself, so only the second unit of a pair is skipped here.
        i += units - 1;
    }
    return header;
}

// The test that target makes before sending, for callers that want to know beforehand.
bool APIClient::isSendableToken(const QString& token)
{
    return isVisibleAscii(token);
}

// The gate that exchange and upload both pass before a byte is sent. The token is judged first, so
// an unusable one reads as an ended session even when the address is wrong too.
APIResult<QUrl> APIClient::target(const QString& path, const std::optional<QString>& token) const
{
    // A token that would change the request's header (a line break read back from the keychain, say) is never sent:
    // such a session cannot be used.
    if (token && !isVisibleAscii(*token))
        return APIError::sessionExpired();
    // The address and the path are checked as one link, since it is the joined text that will be
    // opened.
    const std::optional<QUrl> url = ServerLink::openable(server() + path);
    if (!url)
        return APIError::server(u"Adresse du serveur invalide."_s);
    // Callers use m_network without another test once they hold a URL from here.
    if (!m_network)
        return APIError::network();
    return *url;
}

// 30 seconds give 30000 ms at scale 1 and 300 ms at scale 0.01. The floor of 1 matters because Qt
// takes a transfer time-out of 0 as none at all, and a small scale could round to it.
int APIClient::idleMs(double timeoutSeconds) const
{
    return std::max(1, static_cast<int>(std::lround(timeoutSeconds * 1000.0 * m_timeScale)));
}

// Shared by exchange and upload, so that both send the same fields. The token must have passed
// target, as it is written here unchecked.
APIClient::Headers APIClient::requestHeaders(
    const QString& contentType, bool hasBody, const std::optional<QString>& token, Headers extra)
{
    Headers fields{{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    if (hasBody)
        fields.append({QByteArrayLiteral("Content-Type"), contentType.toUtf8()});
    if (token)
        fields.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    // The caller's own fields come last, so that they win over these.
    return fields + std::move(extra);
}

// Keeps only the body or the error of the exchange; the status and the refused mark serve
// download.
QCoro::Task<APIResult<QByteArray>> APIClient::raw(QString path, QString method, std::optional<QByteArray> body,
    QString contentType, Headers headers, std::optional<QString> token, double timeoutSeconds,
    qint64 maxBodyBytes) const
{
    co_return (co_await exchange(std::move(path), std::move(method), std::move(body), std::move(contentType),
                   std::move(headers), std::move(token), Timing::call, timeoutSeconds, maxBodyBytes, {}))
        .body;
}

// Sends what is left of the device from its current position: 800 bytes for a file of 1000 read up
// to 200. The device stays the caller's and must live until the call ends, since a large body is
// read from it while it is sent.
QCoro::Task<APIResult<QByteArray>> APIClient::upload(QString path, QString method, QIODevice* content,
    QString contentType, Headers headers, QString token, double silenceSeconds) const
{
    const qint64 size = content->size() - content->pos();
    if (size <= ownConnectionAbove) {
        // Read whole before anything is sent: a body that cannot give all of its bytes sends nothing.
        QByteArray bytes(size, Qt::Uninitialized);
        qint64 read = 0;
        // A device may give fewer bytes than asked, so the reading goes on until the size is
        // reached. Zero or a negative count before that means that the rest will not come.
        while (read < size) {
            const qint64 piece = content->read(bytes.data() + read, size - read);
            if (piece <= 0)
                co_return APIError::network();
            read += piece;
        }
        co_return (co_await exchange(std::move(path), std::move(method), std::move(bytes), std::move(contentType),
                       std::move(headers), std::move(token), Timing::transfer, silenceSeconds, jsonBodyLimit, {}))
            .body;
    }

    // This path does not go through exchange, so the checks made there have to be made here.
    const APIResult<QUrl> url = target(path, token);
    if (!url)
        co_return url.error();
    StreamedUpload::Request request;
    request.url = url.value();
    request.method = method.toLatin1();
    request.headers = requestHeaders(contentType, true, token, std::move(headers));
    request.body = content;
    // The connection is not the manager's, which would have found the proxy by itself.
    request.proxy = proxyFor(*m_network, url.value());
    request.idleMs = idleMs(silenceSeconds);
    // No overall deadline, as for the transfers in exchange: a slow line may take long over a
    // large file, and only silence ends it.
    request.deadlineMs = 0;
    request.maxReplyBytes = jsonBodyLimit;
    request.maxErrorBytes = ReplyLimits::errorBodyLimit;
    request.cancelWith = m_network.get();
    const StreamedUpload::Answer answer = co_await StreamedUpload::send(std::move(request));
    if (!answer.replied)
        co_return APIError::network(answer.timedOut ? APIError::Transport::timedOut : APIError::Transport::cut);
    if (answer.status >= 200 && answer.status <= 299)
        co_return answer.body;
    // The status and the error body get the same mapping as in exchange, so a 422 is a validation
    // error whatever the size of the upload.
    co_return refusal(answer.status, answer.body);
}

// Tells only how the download ended; the bytes themselves go to the sink.
QCoro::Task<APIResult<APIClient::Received>> APIClient::download(
    QString path, QString token, double silenceSeconds, qint64 maxBodyBytes, ReplyLimits::Sink sink) const
{
    const Exchanged exchanged = co_await exchange(std::move(path), u"GET"_s, std::nullopt, jsonType, {},
        std::move(token), Timing::transfer, silenceSeconds, maxBodyBytes, std::move(sink));
    // Must come before the tests of the body: a refused exchange carries an empty body that would
    // pass for a success.
    if (exchanged.refused)
        co_return Received::refused;
    // A 404 is an answer about the file rather than a failure, so it is told apart from the other
    // errors.
    if (!exchanged.body && exchanged.status == 404)
        co_return Received::missing;
    if (!exchanged.body)
        co_return exchanged.body.error();
    co_return Received::whole;
}

// Sends one request and sorts its end, the limits' findings before Qt's error and both before the
// status, because an aborted or broken reply can still carry a status of 200. The parameters are
// taken by value: the coroutine keeps its own copies while the caller goes on.
QCoro::Task<APIClient::Exchanged> APIClient::exchange(QString path, QString method, std::optional<QByteArray> body,
    QString contentType, Headers headers, std::optional<QString> token, Timing timing, double timeoutSeconds,
    qint64 maxBodyBytes, ReplyLimits::Sink sink) const
{
    const APIResult<QUrl> url = target(path, token);
    if (!url)
        co_return Exchanged{url.error()};

    QNetworkRequest request(url.value());
    const int idle = idleMs(timeoutSeconds);
    // A file transfer lasts as long as its bytes keep moving, either way: its silence is timed below, where an
    // upload's progress counts too. A call has an idle time-out and a deadline.
    ReplyLimits::Timing limitsTiming{0, idle};
    if (timing == Timing::call) {
        request.setTransferTimeout(idle);
        // The first figure is the deadline, the second the silence allowed, and 0 turns either
        // off. Qt's transfer time-out, set just above, covers the silence of a call.
        limitsTiming = ReplyLimits::Timing{idle * deadlineFactor, 0};
    }
    // The request may carry the bearer token, which a redirect to another host would hand over.
    // Such a redirect ends in an error with the 3xx status in place, reported as a refusal.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // setRawHeader replaces a field of the same name, which is how a later entry of the list wins.
    for (const auto& [name, value] : requestHeaders(contentType, body.has_value(), token, std::move(headers)))
        request.setRawHeader(name, value);

    // A request without a body goes out as a custom verb, so that no content type is made up for it.
    const QByteArray verb = method.toLatin1();
    // Holds the reply up to whichever return is taken. Qt forbids deleting a reply directly while
    // its finished signal is handled, hence the deleter.
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (body) {
        // An empty body is still a body: it comes this way, with its content type.
        reply.reset(m_network->sendCustomRequest(request, verb, *body));
    } else if (verb == "GET") {
        reply.reset(m_network->get(request));
    } else if (verb == "DELETE") {
        reply.reset(m_network->deleteResource(request));
    } else {
        reply.reset(m_network->sendCustomRequest(request, verb));
    }

    // Set up before the wait, so that the limits apply from the first bytes. Declared after the
    // reply, it is destroyed before it and never outlives what it watches.
    ReplyLimits limits(reply.get(), maxBodyBytes, limitsTiming, std::move(sink));
    // Copied before the wait: nothing after it reads a member, so the client may be gone when the
    // reply ends. The clock itself must still be there.
    const Clock* clock = m_clock;
    co_await reply.get();

    // Comes before any look at Qt's error: a reply aborted for its size would read there as a
    // cancellation, and so as a time-out.
    if (limits.exceeded())
        co_return Exchanged{exceeded(limits)};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The second value marks the refusal; the empty body beside it is no content.
    if (limits.refused())
        co_return Exchanged{QByteArray(), true};
    // The server refused the call with more than a message: its status says what happened.
    const std::optional<int> retryAfter
        = retryAfterSeconds(reply->rawHeader("Retry-After"), clock ? clock->now() : QDateTime::currentDateTime());
    // Asked before the tests of the transfer, because dropping the body may leave an error on the
    // reply although the server's status is known. The refusal then gets its words from the status
    // alone.
    if (limits.errorBodyDropped() && status.isValid())
        co_return Exchanged{refusal(status.toInt(), {}, retryAfter), false, status.toInt()};
    // Without a status no HTTP answer came at all: Qt's error says why, and if there is none the
    // reply makes no sense.
    if (!status.isValid())
        co_return Exchanged{reply->error() != QNetworkReply::NoError ? APIError::network(transportOf(reply->error()))
                                                                     : APIError::invalidResponse()};
    // A status may have arrived before the connection broke; it is not relied on, and the call
    // counts as a network failure.
    if (isBrokenTransfer(reply->error()))
        co_return Exchanged{APIError::network(transportOf(reply->error()))};
    const int code = status.toInt();
    const bool accepted = code >= 200 && code <= 299;
    // A success whose transfer failed (a body that could not be decoded, say) carries a truncated body.
    if (accepted && reply->error() != QNetworkReply::NoError)
        co_return Exchanged{APIError::network(APIError::Transport::cut)};
    // Taking the body can itself bring a limit into play, so the same three questions are asked a
    // second time before the body is used.
    QByteArray replyBody = limits.takeBody();
    if (limits.exceeded())
        co_return Exchanged{exceeded(limits)};
    if (limits.refused())
        co_return Exchanged{QByteArray(), true};
    if (limits.errorBodyDropped())
        co_return Exchanged{refusal(code, {}, retryAfter), false, code};
    // Qt may finish without an error a reply whose connection closed before the announced length arrived: that
    // body is cut short, and the success it carries is not known. (Qt drops the length of a body it decompressed.)
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 5000 bytes announced and 4200 received, the call fails as cut. A reply without a length
    // cannot be checked this way, and a refusal needs no check, as its status is enough.
    if (accepted && announced.isValid() && announced.toLongLong() != limits.received())
        co_return Exchanged{APIError::network(APIError::Transport::cut)};
    if (accepted)
        co_return Exchanged{std::move(replyBody)};
    co_return Exchanged{refusal(code, replyBody, retryAfter), false, code};
}

// Not a coroutine: it hands its arguments over to raw, whose task keeps them. The method is a
// parameter because updateBranding sends a PUT.
QCoro::Task<APIResult<QByteArray>> APIClient::postJson(
    QString path, QString method, QJsonObject body, std::optional<QString> token, double timeoutSeconds) const
{
    return raw(
        std::move(path), std::move(method), ServerJson::bytes(body), jsonType, {}, std::move(token), timeoutSeconds);
}

QCoro::Task<APIResult<APIClient::LoginResponse>> APIClient::login(QString email, QString password, QString device) const
{
    const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}, {u"device"_s, device}};
    const auto reply = co_await postJson(u"/api/app/login"_s, u"POST"_s, body, std::nullopt, accountTimeout);
    if (!reply)
        co_return reply.error();
    const auto object = ServerJson::object(reply.value());
    LoginResponse response;
    // The token is tested here as target will test it later: one that could not be sent fails the
    // login at once, rather than at the first call that uses it.
    if (!object || !ServerJson::required(*object, "token", response.token)
        || !ServerJson::requiredRecord(*object, "user", response.user) || !isVisibleAscii(response.token))
        co_return APIError::invalidResponse();
    co_return response;
}

QCoro::Task<APIResult<ProUser>> APIClient::me(QString token) const
{
    co_return decodeMember<ProUser>(
        co_await raw(u"/api/app/me"_s, u"GET"_s, std::nullopt, jsonType, {}, std::move(token), accountTimeout), "user");
}

// Gives no result: a server that could not be reached looks the same to the caller as one that
// ended the session.
QCoro::Task<void> APIClient::logout(QString token) const
{
    const auto reply
        = co_await raw(u"/api/app/logout"_s, u"POST"_s, std::nullopt, jsonType, {}, std::move(token), accountTimeout);
    Q_UNUSED(reply);
}

QCoro::Task<APIResult<AccountMessage>> APIClient::registerAccount(Registration form) const
{
    co_return decodeRecord<AccountMessage>(
        co_await postJson(u"/api/app/register"_s, u"POST"_s, form.toJson(), std::nullopt, accountTimeout));
}

QCoro::Task<APIResult<AccountMessage>> APIClient::forgotPassword(QString email) const
{
    const QJsonObject body{{u"email"_s, email}};
    co_return decodeRecord<AccountMessage>(
        co_await postJson(u"/api/app/forgot-password"_s, u"POST"_s, body, std::nullopt, accountTimeout));
}

QCoro::Task<APIResult<AccountMessage>> APIClient::resendVerification(QString email) const
{
    const QJsonObject body{{u"email"_s, email}};
    co_return decodeRecord<AccountMessage>(
        co_await postJson(u"/api/app/resend-verification"_s, u"POST"_s, body, std::nullopt, accountTimeout));
}

QCoro::Task<APIResult<IntakeInfo>> APIClient::intake(QString token) const
{
    return send<IntakeInfo>(u"/api/app/intake"_s, std::move(token));
}

QCoro::Task<APIResult<IntakeInfo>> APIClient::renewIntake(QString token) const
{
    co_return decodeRecord<IntakeInfo>(
        co_await postJson(u"/api/app/intake/renew"_s, u"POST"_s, emptyObject(), std::move(token), accountTimeout));
}

// Gives back the setting that the server reports, which the caller should keep instead of the one
// it asked for.
QCoro::Task<APIResult<bool>> APIClient::setReminders(bool enabled, QString token) const
{
    const QJsonObject body{{u"enabled"_s, enabled}};
    co_return decodeMember<bool>(
        co_await postJson(u"/api/app/intake/reminders"_s, u"POST"_s, body, std::move(token), accountTimeout),
        "reminders");
}

// The id 42 gives the path "/api/app/intake/42/accept".
QCoro::Task<APIResult<QString>> APIClient::acceptRequest(qint64 id, QString token) const
{
    const QString path = u"/api/app/intake/%1/accept"_s.arg(pathSegment(QString::number(id)));
    co_return decodeMember<QString>(
        co_await postJson(path, u"POST"_s, emptyObject(), std::move(token), accountTimeout), "clientUuid");
}

// Only success or failure counts; what a successful reply contains is not read.
QCoro::Task<APIResult<void>> APIClient::rejectRequest(qint64 id, QString token) const
{
    const QString path = u"/api/app/intake/%1"_s.arg(pathSegment(QString::number(id)));
    const auto reply = co_await raw(path, u"DELETE"_s, std::nullopt, jsonType, {}, std::move(token), accountTimeout);
    if (!reply)
        co_return reply.error();
    co_return APIResult<void>();
}

QCoro::Task<APIResult<LinkInfo>> APIClient::agendaLink(QString token) const
{
    return send<LinkInfo>(u"/api/app/agenda"_s, std::move(token));
}

QCoro::Task<APIResult<LinkInfo>> APIClient::renewAgendaLink(QString token) const
{
    co_return decodeRecord<LinkInfo>(
        co_await postJson(u"/api/app/agenda/renew"_s, u"POST"_s, emptyObject(), std::move(token), accountTimeout));
}

QCoro::Task<APIResult<LinkInfo>> APIClient::quoteLink(QString documentUuid, QString token) const
{
    return send<LinkInfo>(u"/api/app/documents/%1/link"_s.arg(pathSegment(documentUuid)), std::move(token));
}

QCoro::Task<APIResult<InvoiceReading>> APIClient::readInvoice(QByteArray file, QString fileName, QString token) const
{
    // The body is the bare file, so its name travels in a header, in the form that a header can
    // carry.
    const Headers headers{{QByteArrayLiteral("X-File-Name"), fileNameHeader(fileName)}};
    co_return decodeRecord<InvoiceReading>(co_await raw(u"/api/app/expenses/read"_s, u"POST"_s, std::move(file),
        u"application/octet-stream"_s, headers, std::move(token), receiptTimeout));
}

// The table goes from "series|period" to the last number used. An empty list of counters is a
// valid answer and gives an empty table.
QCoro::Task<APIResult<QMap<QString, qint64>>> APIClient::numberingCounters(QString token) const
{
    const auto reply
        = co_await raw(u"/api/app/numbering"_s, u"GET"_s, std::nullopt, jsonType, {}, std::move(token), accountTimeout);
    if (!reply)
        co_return reply.error();
    const auto object = ServerJson::object(reply.value());
    // A body that is no object and an object without the member both end as a value that is not an
    // array, and so as an invalid response.
    const QJsonValue counters = object ? object->value(QLatin1StringView("counters")) : QJsonValue();
    if (!counters.isArray())
        co_return APIError::invalidResponse();
    QMap<QString, qint64> table;
    for (const QJsonValue& element : counters.toArray()) {
        QString series;
        QString period;
        qint64 last = 0;
        const QJsonObject counter = element.toObject();
        // One malformed entry fails the whole call, so the caller never takes a table with a hole
        // for a complete one. isObject is needed because toObject turns anything else into an
        // empty object.
        if (!element.isObject() || !ServerJson::required(counter, "series", series)
            || !ServerJson::required(counter, "period", period) || !ServerJson::required(counter, "last", last))
            co_return APIError::invalidResponse();
        // A negative counter makes no number; it is left out like an unknown one.
        if (last < 0)
            continue;
        const QString key = series + u'|' + period;
        // When a key comes twice the higher number stays: 7 then 5 leaves 7. The first time, the
        // default makes the entry compare with itself.
        table.insert(key, std::max(table.value(key, last), last));
    }
    co_return table;
}

QCoro::Task<APIResult<qint64>> APIClient::numberingNext(
    QString series, QString period, qint64 minimum, QString document, QString token) const
{
    // The minimum sent is at least 1, so a caller that passes 0 or less still asks for a usable
    // number.
    const QJsonObject body{{u"series"_s, series}, {u"period"_s, period}, {u"minimum"_s, std::max<qint64>(minimum, 1)},
        {u"document"_s, document}};
    const auto value = decodeMember<qint64>(
        co_await postJson(u"/api/app/numbering/next"_s, u"POST"_s, body, std::move(token), accountTimeout), "value");
    // A document number counts from 1; anything below cannot be used.
    if (value && value.value() < 1)
        co_return APIError::invalidResponse();
    co_return value;
}

QCoro::Task<APIResult<qint64>> APIClient::numberingEnsure(
    QString series, QString period, qint64 atLeast, QString token) const
{
    const QJsonObject body{{u"series"_s, series}, {u"period"_s, period}, {u"atLeast"_s, atLeast}};
    const auto last = decodeMember<qint64>(
        co_await postJson(u"/api/app/numbering/ensure"_s, u"POST"_s, body, std::move(token), accountTimeout), "last");
    // Zero is accepted here, unlike in numberingNext: this is the last number used, and a series
    // may have none yet.
    if (last && last.value() < 0)
        co_return APIError::invalidResponse();
    co_return last;
}

QCoro::Task<APIResult<bool>> APIClient::sendMail(QString to, std::optional<QString> cc, QString subject, QString body,
    std::optional<QString> replyTo, std::optional<QString> senderName, QList<MailAttachment> attachments,
    QString token) const
{
    QJsonArray files;
    for (const MailAttachment& attachment : attachments)
        files.append(attachment.toJson());
    QJsonObject request{{u"to"_s, to}, {u"subject"_s, subject}, {u"body"_s, body}, {u"attachments"_s, files}};
    ServerJson::insertOptional(request, "cc", cc);
    ServerJson::insertOptional(request, "replyTo", replyTo);
    ServerJson::insertOptional(request, "senderName", senderName);
    // The server's own word on the sending: a reply can succeed and still say false, so the caller
    // has to look at both.
    co_return decodeMember<bool>(
        co_await postJson(u"/api/app/mail"_s, u"POST"_s, request, std::move(token), accountTimeout), "sent");
}

QCoro::Task<APIResult<BrandingInfo>> APIClient::updateBranding(
    std::optional<QString> accentColor, std::optional<QString> background, QString token) const
{
    QJsonObject body;
    ServerJson::insertOptional(body, "accentColor", accentColor);
    ServerJson::insertOptional(body, "background", background);
    co_return decodeMember<BrandingInfo>(
        co_await postJson(u"/api/app/branding"_s, u"PUT"_s, body, std::move(token), accountTimeout), "branding");
}

namespace {

// The branding of a logo call's reply, or the reader's own error.
APIResult<BrandingInfo> logoReply(const APIResult<QByteArray>& reply)
{
    // Differs from decodeMember in one point: a reply that cannot be read gives unreadableData
    // instead of invalidResponse.
    if (!reply)
        return reply.error();
    const auto object = ServerJson::object(reply.value());
    BrandingInfo info;
    if (!object || !ServerJson::requiredRecord(*object, "branding", info))
        return APIError::unreadableData();
    return info;
}

} // namespace

QCoro::Task<APIResult<BrandingInfo>> APIClient::uploadLogo(QByteArray png, QString token) const
{
    co_return logoReply(co_await raw(
        u"/api/app/branding/logo"_s, u"PUT"_s, std::move(png), u"image/png"_s, {}, std::move(token), logoTimeout));
}

// The server answers with the branding as it stands after the removal, read in the same way as
// after an upload.
QCoro::Task<APIResult<BrandingInfo>> APIClient::deleteLogo(QString token) const
{
    co_return logoReply(co_await raw(
        u"/api/app/branding/logo"_s, u"DELETE"_s, std::nullopt, jsonType, {}, std::move(token), accountTimeout));
}

QCoro::Task<APIResult<QByteArray>> APIClient::downloadLogo(QString token) const
{
    // The reply is an image rather than JSON, so it gets a ceiling of its own in place of raw's
    // default.
    return raw(u"/api/app/branding/logo"_s, u"GET"_s, std::nullopt, jsonType, {}, std::move(token), logoTimeout,
        logoBodyLimit);
}
