/*
 * Sends one HTTP/1.1 request over a socket of its own, reads the body from a device in pieces and
 * parses the reply as it arrives. send() owns the object, starts it and waits for finished(). From
 * there the socket's signals drive it: the connection leads to sendHead(), written bytes to
 * pump(), arriving bytes to receive(), and parse() moves m_stage from head to done. Either
 * succeed() or fail() ends the exchange by setting m_over, after which receive(), pump() and
 * closed() return at once.
 */
#include "StreamedUpload.h"

#include "platform/DeleteLater.h"

#include <QIODevice>
#include <QSslSocket>
#include <QTcpSocket>

#include <QCoroSignal>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The most of a reply's head, or of one chunk-size or trailer line, that is waited for.
constexpr qsizetype headLimit = 64 * 1024;

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// An empty text is no token, so an empty method or header name is refused.
bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A field value goes on its line as it is: a line break or another control character would change the request.
bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        // char may be signed: without the cast, a UTF-8 byte such as 0xC3 would be negative and
        // fail the test against 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
    });
}

// The fields this request writes itself, whatever the caller gives.
bool isOwnField(QByteArrayView name)
{
    for (const char* own : {"Host", "Content-Length", "Connection", "Transfer-Encoding"}) {
        if (name.compare(QByteArrayView(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<qint64> decimal(QByteArrayView text)
{
    // 18 digits stay below the 64-bit limit of about 9.2e18, so the conversion cannot overflow.
    // Signs and blanks are refused.
    if (text.isEmpty() || text.size() > 18
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text.toByteArray().toLongLong();
}

std::optional<qint64> hexadecimal(QByteArrayView text)
{
    // 15 hexadecimal digits reach at most 2^60 - 1, which fits in a qint64.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toByteArray().toLongLong(&ok, 16);
    // toLongLong() accepts a sign, which a chunk size may not have: "+5" and "-0" are caught here.
    if (!ok || value < 0 || text.startsWith('+') || text.startsWith('-'))
        return std::nullopt;
    return value;
}

} // namespace

StreamedUpload::StreamedUpload(Request request) : m_request(std::move(request))
{
    m_idle.setSingleShot(true);
    m_deadline.setSingleShot(true);
    const auto late = [this] {
        // Set before fail(), which carries this flag over when it empties the answer.
        m_answer.timedOut = true;
        fail();
    };
    connect(&m_idle, &QTimer::timeout, this, late);
    connect(&m_deadline, &QTimer::timeout, this, late);
}

StreamedUpload::~StreamedUpload()
{
    if (m_socket) {
        // Disconnected first, because abort() can emit disconnected() and so call closed() on an
        // object that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QCoro::Task<StreamedUpload::Answer> StreamedUpload::send(Request request)
{
    // finished() is emitted from inside the object's own methods and may resume this coroutine
    // there, hence a deleter other than plain delete.
    std::unique_ptr<StreamedUpload, DeleteLater> upload(new StreamedUpload(std::move(request)));
    auto finished = qCoro(upload.get(), &StreamedUpload::finished);
    upload->start();
    // When start() has failed on the spot, finished() has already been emitted and there is
    // nothing left to wait for.
    if (!upload->m_over)
        co_await std::move(finished);
    co_return upload->m_answer;
}

void StreamedUpload::start()
{
    const QUrl& url = m_request.url;
    const bool secure = url.scheme() == u"https";
    // These failures come before any socket exists, which is why fail() and the destructor test
    // m_socket.
    if (!m_request.body || !m_request.body->isReadable() || !isToken(m_request.method) || url.host().isEmpty()
        || (!secure && url.scheme() != u"http")) {
        fail();
        return;
    }
    // One bad name or value fails the whole request, even in a field that sendHead() would skip.
    for (const auto& [name, value] : m_request.headers) {
        if (!isToken(name) || !isFieldValue(value)) {
            fail();
            return;
        }
    }
    // Destroying this object ends the upload as a failure without timedOut.
    if (m_request.cancelWith)
        connect(m_request.cancelWith, &QObject::destroyed, this, &StreamedUpload::fail);
    // Only what lies after the current position is sent: a device of 100 bytes at position 40
    // gives a Content-Length of 60.
    m_bodySize = std::max<qint64>(0, m_request.body->size() - m_request.body->pos());

    QSslSocket* ssl = secure ? new QSslSocket(this) : nullptr;
    m_socket = ssl ? ssl : new QTcpSocket(this);
    m_socket->setProxy(m_request.proxy);
    // Qt holds what arrives until it is read here; the reply is read as it comes and held to its ceiling.
    m_socket->setReadBufferSize(block);
    connect(m_socket, &QIODevice::readyRead, this, &StreamedUpload::receive);
    connect(m_socket, &QIODevice::bytesWritten, this, &StreamedUpload::pump);
    connect(m_socket, &QAbstractSocket::disconnected, this, &StreamedUpload::closed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &StreamedUpload::closed);
    if (ssl) {
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &StreamedUpload::pump);
        // Over TLS the connected signal comes before the handshake; the head waits until the
        // handshake is done.
        connect(ssl, &QSslSocket::encrypted, this, &StreamedUpload::sendHead);
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &StreamedUpload::sendHead);
    }
    // Started before connecting, so a connection that never comes about is bounded too. pump() and
    // receive() restart this timer, whereas the deadline runs on.
    m_idle.start(m_request.idleMs);
    if (m_request.deadlineMs > 0)
        m_deadline.start(m_request.deadlineMs);
    const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (ssl)
        ssl->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
}

void StreamedUpload::sendHead()
{
    const QUrl& url = m_request.url;
    // Fully encoded, the path and query are plain ASCII, so toLatin1() loses nothing.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, and the header needs them to tell the address
    // from a port: ::1 becomes [::1].
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == u"https" ? 443 : 80;
    // https on port 443 gives the bare host, https on port 8443 adds ":8443".
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    Headers fields;
    for (const auto& field : m_request.headers) {
        if (isOwnField(field.first))
            continue;
        // A name given twice, in whatever case, is sent once: it keeps its first place and
        // spelling and takes the last value.
        const auto same = std::find_if(fields.begin(), fields.end(),
            [&](const auto& kept) { return kept.first.compare(field.first, Qt::CaseInsensitive) == 0; });
        if (same != fields.end())
            same->second = field.second;
        else
            fields.append(field);
    }
    QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : fields)
        head += name + ": " + value + "\r\n";
    // The server is asked to close after its reply, which also marks the end of a reply that
    // announces no length.
    head += "Content-Length: " + QByteArray::number(m_bodySize) + "\r\nConnection: close\r\n\r\n";
    m_socket->write(head);
    // Must be set before pump(), which sends nothing without it.
    m_headSent = true;
    pump();
}

qint64 StreamedUpload::waitingToBeWritten() const
{
    const auto* ssl = qobject_cast<const QSslSocket*>(m_socket);
    // Over TLS, bytes wait first in plain form and then encrypted; only both counts together show
    // how much is queued.
    return m_socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
}

void StreamedUpload::pump()
{
    // The handshake's own bytes are reported as written too: the body waits for the head.
    if (m_over || !m_headSent)
        return;
    m_idle.start(m_request.idleMs);
    // Tops the queue up to the backlog and leaves the rest to the next bytesWritten signal, so a
    // large body is held in memory only in part.
    while (m_bodySent < m_bodySize && waitingToBeWritten() < backlog) {
        QByteArray piece(std::min(block, m_bodySize - m_bodySent), Qt::Uninitialized);
        const qint64 read = m_request.body->read(piece.data(), piece.size());
        // A body that ends before its announced length cannot complete the request.
        if (read <= 0) {
            fail();
            return;
        }
        // The device may give less than was asked for, and the rest of the piece is uninitialized
        // memory that must not be sent.
        piece.truncate(read);
        m_bodySent += read;
        m_socket->write(piece);
    }
}

void StreamedUpload::receive()
{
    if (m_over)
        return;
    m_idle.start(m_request.idleMs);
    m_input += m_socket->readAll();
    // A reply may be complete while the body is still being sent; the upload then succeeds without
    // sending the rest.
    if (!parse())
        fail();
    else if (m_stage == Stage::done)
        succeed();
}

void StreamedUpload::dropErrorBody()
{
    // The status stays in the answer, and Stage::done lets the exchange succeed with an empty
    // body.
    m_answer.body.clear();
    m_stage = Stage::done;
}

void StreamedUpload::closed()
{
    // An error and the disconnection can both report the same close; the second finds m_over set.
    if (m_over)
        return;
    // A reply may still wait to be read when the server closes, or when a write fails after it answered.
    m_input += m_socket->readAll();
    if (!parse()) {
        fail();
        return;
    }
    // Without a length or chunks, the close is the regular end of the body. If 100 bytes were
    // announced and 40 came, m_remaining is 60 and the close is a failure.
    if (m_stage == Stage::body && m_remaining < 0)
        m_stage = Stage::done;
    if (m_stage == Stage::done)
        succeed();
    else
        fail();
}

void StreamedUpload::fail()
{
    if (m_over)
        return;
    // Set before abort(), whose disconnected() signal leads back into closed().
    m_over = true;
    const bool late = m_answer.timedOut;
    // Emptied so that no part of a broken reply reaches the caller.
    m_answer = Answer();
    m_answer.timedOut = late;
    m_idle.stop();
    m_deadline.stop();
    if (m_socket)
        m_socket->abort();
    emit finished();
}

void StreamedUpload::succeed()
{
    m_over = true;
    m_answer.replied = true;
    m_idle.stop();
    m_deadline.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    emit finished();
}

bool StreamedUpload::keep(QByteArrayView piece)
{
    // A successful reply beyond the ceiling fails. An error reply only loses its body and still
    // returns true, so the caller must look at m_stage afterwards.
    if (m_answer.body.size() + piece.size() > ceiling()) {
        if (!isError())
            return false;
        dropErrorBody();
        return true;
    }
    m_answer.body += piece;
    return true;
}

bool StreamedUpload::parseHead(QByteArrayView head)
{
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    // "HTTP/1.x NNN reason"
    if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine.at(8) != ' ')
        return false;
    // In "HTTP/1.1 200 OK" the blank is at index 8 and the status at 9 to 11. A line that ends
    // right after the status is accepted.
    const std::optional<qint64> status = decimal(QByteArrayView(statusLine).sliced(9, 3));
    if (!status || *status < 100 || (statusLine.size() > 12 && statusLine.at(12) != ' '))
        return false;
    m_answer.status = static_cast<int>(*status);
    std::optional<qint64> length;
    m_chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArrayView name = QByteArrayView(line).first(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> announced = decimal(value);
            // A repeated length is accepted when it is the same; two different ones leave the
            // body's end undecided.
            if (!announced || (length && *length != *announced))
                return false;
            length = announced;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            m_chunked = value.toLower().endsWith("chunked");
            // With another final coding, parse() could not tell where the body ends.
            if (!m_chunked)
                return false;
        }
    }
    // -1 stands for an unknown length: the body runs until the server closes.
    m_remaining = -1;
    // These statuses have no body, whatever their fields announce.
    if (m_answer.status == 204 || m_answer.status == 304) {
        m_stage = Stage::done;
    } else if (m_chunked) {
        // Chunking takes precedence over a Content-Length given beside it.
        m_stage = Stage::chunkSize;
    } else if (length) {
        if (*length > ceiling()) {
            if (!isError())
                return false;
            dropErrorBody();
            return true;
        }
        m_remaining = *length;
        m_stage = m_remaining == 0 ? Stage::done : Stage::body;
    } else {
        m_stage = Stage::body;
    }
    return true;
}

// Works through m_input from the offset at, and returns false only when the reply is malformed or
// too large. An incomplete reply returns true with m_stage short of done, and the next call
// resumes at that stage.
bool StreamedUpload::parse()
{
    qsizetype at = 0;
    const auto line = [&]() -> std::optional<QByteArrayView> {
        const qsizetype end = m_input.indexOf("\r\n", at);
        if (end < 0)
            return std::nullopt;
        const QByteArrayView found = QByteArrayView(m_input).sliced(at, end - at);
        // Moves on only past a complete line, so a partial one is read again from its start when
        // more has come.
        at = end + 2;
        return found;
    };
    bool ok = true;
    bool waiting = false;
    while (ok && !waiting && m_stage != Stage::done) {
        const QByteArrayView rest = QByteArrayView(m_input).sliced(at);
        switch (m_stage) {
        case Stage::head: {
            const qsizetype end = rest.indexOf(QByteArrayView("\r\n\r\n"));
            if (end < 0) {
                // The limit holds for an unfinished head too; otherwise a head without an end
                // would grow m_input without bound.
                ok = rest.size() <= headLimit;
                waiting = true;
                break;
            }
            ok = end <= headLimit && parseHead(rest.first(end));
            at += end + 4;
            // An interim answer (100 Continue) comes before the real one.
            if (ok && m_answer.status < 200) {
                // 101 would switch to another protocol and is refused. After other interim answers
                // the stage that parseHead() chose is undone, and the next head is read.
                ok = m_answer.status != 101;
                m_stage = Stage::head;
            }
            break;
        }
        case Stage::body:
        case Stage::chunkData: {
            // Takes no more than belongs to this body or chunk. Of a chunk of 10 bytes with 4
            // here, 6 remain and the loop waits; once they come, chunkEnd follows.
            const qsizetype take = m_remaining < 0 ? rest.size() : std::min<qint64>(rest.size(), m_remaining);
            ok = keep(rest.first(take));
            at += take;
            // keep() may have dropped an error's body and ended the reply; the steps below could
            // set the stage back.
            if (m_stage == Stage::done)
                break;
            if (m_remaining >= 0)
                m_remaining -= take;
            if (m_remaining == 0)
                m_stage = m_stage == Stage::body ? Stage::done : Stage::chunkEnd;
            else
                waiting = true;
            break;
        }
        case Stage::chunkSize: {
            const std::optional<QByteArrayView> sizeLine = line();
            if (!sizeLine) {
                ok = rest.size() <= headLimit;
                waiting = true;
                break;
            }
            const qsizetype extension = sizeLine->indexOf(';');
            // An extension after the semicolon is ignored: "1A;x=y" gives 26.
            const std::optional<qint64> size
                = hexadecimal((extension < 0 ? *sizeLine : sizeLine->first(extension)).trimmed());
            ok = size.has_value();
            // An unreadable size becomes 0 here, but ok is already false and ends the loop.
            m_remaining = size.value_or(0);
            m_stage = m_remaining == 0 ? Stage::trailer : Stage::chunkData;
            // The announced size is counted before its data arrives, so a chunk beyond the ceiling
            // is not held first.
            if (ok && m_answer.body.size() + *size > ceiling()) {
                ok = isError();
                if (ok)
                    dropErrorBody();
            }
            break;
        }
        case Stage::chunkEnd:
            if (rest.size() < 2) {
                waiting = true;
                break;
            }
            // Each chunk's data is followed by a line break of its own, which its size does not
            // count.
            ok = rest.startsWith("\r\n");
            at += 2;
            m_stage = Stage::chunkSize;
            break;
        case Stage::trailer: {
            // Trailer fields are skipped; the empty line after them ends the reply.
            const std::optional<QByteArrayView> trailer = line();
            if (!trailer) {
                ok = rest.size() <= headLimit;
                waiting = true;
            } else if (trailer->isEmpty()) {
                m_stage = Stage::done;
            }
            break;
        }
        case Stage::done:
            break;
        }
    }
    // Used bytes are removed only here, because rest and the lines found are views into m_input.
    m_input.remove(0, at);
    return ok;
}
