#include "ReplyLimits.h"

#include <QNetworkReply>
#include <QTimer>

namespace {

bool isSuccess(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

} // namespace

ReplyLimits::ReplyLimits(QNetworkReply* reply, qint64 maxBodyBytes, int deadlineMs, Sink sink)
{
    m_state->reply = reply;
    m_state->maxBodyBytes = maxBodyBytes;
    m_state->sink = std::move(sink);
    // Qt stops reading from the connection while this much waits to be read here.
    reply->setReadBufferSize(readBuffer);

    const std::weak_ptr<State> weak = m_state;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        const auto state = weak.lock();
        if (!state || state->stopped || !isSuccess(*state->reply))
            return;
        const QVariant announced = state->reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > state->maxBodyBytes)
            stop(*state, state->sink != nullptr);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [weak] {
        if (const auto state = weak.lock())
            drain(*state);
    });
    QTimer::singleShot(deadlineMs, reply, [weak] {
        const auto state = weak.lock();
        if (!state || state->reply->isFinished())
            return;
        state->exceeded = true;
        state->stopped = true;
        state->reply->abort();
    });
}

void ReplyLimits::stop(State& state, bool byTheSink)
{
    state.stopped = true;
    if (byTheSink)
        state.refused = true;
    else
        state.exceeded = true;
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
        state.received += bytes.size();
        const bool toSink = state.sink && isSuccess(*state.reply);
        const qint64 limit = state.sink && !toSink ? errorBodyLimit : state.maxBodyBytes;
        if (state.received > limit) {
            stop(state, toSink);
            return;
        }
        if (toSink) {
            if (!state.sink(bytes)) {
                stop(state, true);
                return;
            }
        } else {
            state.body.append(bytes);
        }
    }
}

QByteArray ReplyLimits::takeBody()
{
    drain(*m_state);
    return std::exchange(m_state->body, {});
}
