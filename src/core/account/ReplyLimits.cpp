/*
 * Holds a running network reply to its limits through signal handlers that share one state. The
 * announced length is checked when the headers arrive, the real bytes are counted in drain(), and
 * timers end an exchange that lasts or rests too long. Once the state is stopped, nothing more is
 * read. The verdict flags are complete only after takeBody(), whose last drain can still set them.
 */
#include "ReplyLimits.h"

#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Nothing means that no HTTP status has arrived. 200 and 299 are successes, 199 and 300 are not.
std::optional<bool> isSuccess(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt() >= 200 && status.toInt() <= 299;
}

} // namespace

ReplyLimits::ReplyLimits(QNetworkReply* reply, qint64 maxBodyBytes, Timing timing, Sink sink)
{
    m_state->reply = reply;
    m_state->maxBodyBytes = maxBodyBytes;
    m_state->sink = std::move(sink);
    // Qt stops reading from the connection while this much waits to be read here.
    reply->setReadBufferSize(readBuffer);

    // The handlers hold the state weakly: they live as long as the reply, and do nothing once the
    // state is gone.
    const std::weak_ptr<State> weak = m_state;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        const auto state = weak.lock();
        const std::optional<bool> success = state ? isSuccess(*state->reply) : std::nullopt;
        if (!state || state->stopped || !success)
            return;
        const QVariant announced = state->reply->header(QNetworkRequest::ContentLengthHeader);
        // A chunked reply announces no length; drain() counts its bytes instead.
        if (!announced.isValid())
            return;
        if (!*success && announced.toLongLong() > errorLimit(*state))
            stop(*state, Stop::errorBodyDropped);
        else if (*success && announced.toLongLong() > state->maxBodyBytes)
            stop(*state, state->sink ? Stop::refused : Stop::exceeded);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [weak] {
        if (const auto state = weak.lock())
            drain(*state);
    });
    const auto endAt = [weak] {
        const auto state = weak.lock();
        if (!state || state->reply->isFinished())
            return;
        // The flags come before abort(), which emits finished(): a handler of that signal may
        // already ask for the verdict. Running out of time counts as exceeded, with a sink too.
        state->stopped = true;
        state->exceeded = true;
        state->timedOut = true;
        state->reply->abort();
    };
    if (timing.deadlineMs > 0)
        QTimer::singleShot(timing.deadlineMs, reply, endAt);
    if (timing.silenceMs > 0) {
        auto* silence = new QTimer(reply);
        silence->setSingleShot(true);
        silence->setInterval(timing.silenceMs);
        QObject::connect(silence, &QTimer::timeout, reply, endAt);
        // Traffic in either direction restarts the silence timer, while the overall deadline is
        // not moved.
        const auto moved = [silence] { silence->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, silence, moved);
        QObject::connect(reply, &QNetworkReply::downloadProgress, silence, moved);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, silence, moved);
        QObject::connect(reply, &QIODevice::readyRead, silence, moved);
        silence->start();
    }
}

// A sink's ceiling is the size of the content it takes, which says nothing of an error's message.
qint64 ReplyLimits::errorLimit(const State& state)
{
    // With a ceiling of 64 KiB, an error body may reach 64 KiB without a sink but 1 MiB with one.
    return state.sink ? errorBodyLimit : std::min(errorBodyLimit, state.maxBodyBytes);
}

void ReplyLimits::stop(State& state, Stop why)
{
    state.stopped = true;
    state.exceeded = why == Stop::exceeded;
    state.refused = why == Stop::refused;
    state.errorBodyDropped = why == Stop::errorBodyDropped;
    // Only an error's body is cleared; after Stop::exceeded the part already kept stays, and
    // takeBody() still gives it.
    if (state.errorBodyDropped)
        state.body.clear();
    if (!state.reply->isFinished())
        state.reply->abort();
}

void ReplyLimits::drain(State& state)
{
    constexpr qint64 piece = 256 * 1024;
    while (!state.stopped && state.reply->bytesAvailable() > 0) {
        const QByteArray bytes = state.reply->read(piece);
        if (bytes.isEmpty())
            break;
        // Counted before the checks, so received() includes the piece that crosses the limit,
        // though that piece is neither kept nor handed to the sink.
        state.received += bytes.size();
        // A reply without an HTTP status is treated as an error, which keeps its bytes from the
        // sink.
        const bool success = isSuccess(*state.reply).value_or(false);
        if (!success) {
            if (state.received > errorLimit(state)) {
                stop(state, Stop::errorBodyDropped);
                return;
            }
            state.body.append(bytes);
            continue;
        }
        if (state.received > state.maxBodyBytes) {
            stop(state, state.sink ? Stop::refused : Stop::exceeded);
            return;
        }
        if (state.sink) {
            if (!state.sink(bytes)) {
                stop(state, Stop::refused);
                return;
            }
        } else {
            state.body.append(bytes);
        }
    }
}

QByteArray ReplyLimits::takeBody()
{
    // This may still call the sink. The body is then moved out, so a second call on the finished
    // reply gives an empty array.
    drain(*m_state);
    return std::exchange(m_state->body, {});
}
