#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <memory>

class QNetworkReply;

// Reads a reply's body as it arrives and holds it to a ceiling and to an overall deadline, beside the request's idle
// time-out. The ceiling is checked against the announced length and against every piece that comes in, so that a
// body too large is refused before it is held: Qt itself only reports progress now and then. Set up right after
// the request is sent; lives no longer than the reply.
//
// Without a sink the body is kept here. With one, the body of a successful reply goes to the sink piece by piece
// (an error reply's body is still kept, for its message); a body beyond the ceiling, or a piece the sink refuses,
// stops the transfer and is reported by refused() rather than exceeded().
class ReplyLimits {
public:
    using Sink = std::function<bool(QByteArrayView)>;

    // The most Qt holds of a reply before the body is read out of it.
    static constexpr qint64 readBuffer = 1 << 20;
    // The most kept of an error reply's body when a sink takes the successful ones.
    static constexpr qint64 errorBodyLimit = 1 << 20;

    ReplyLimits(QNetworkReply* reply, qint64 maxBodyBytes, int deadlineMs, Sink sink = {});

    // The reply was aborted: its body was too large, or the deadline passed.
    bool exceeded() const { return m_state->exceeded; }
    // The sink's body was stopped: too large, or the sink refused a piece.
    bool refused() const { return m_state->refused; }
    qint64 received() const { return m_state->received; }
    // Reads what is still waiting once the reply has finished, then gives the kept body.
    QByteArray takeBody();

private:
    struct State {
        QNetworkReply* reply = nullptr;
        qint64 maxBodyBytes = 0;
        Sink sink;
        QByteArray body;
        qint64 received = 0;
        bool exceeded = false;
        bool refused = false;
        bool stopped = false;
    };
    static void drain(State& state);
    static void stop(State& state, bool byTheSink);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
