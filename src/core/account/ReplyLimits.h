#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <memory>

class QNetworkReply;

// Reads a reply's body as it arrives and holds it to a ceiling, and the exchange to an overall deadline or to a
// longest silence. The ceiling is checked against the announced length and against every piece that comes in, so
// that a body too large is refused before it is held: Qt itself only reports progress now and then. Set up right
// after the request is sent; lives no longer than the reply.
//
// Without a sink the body of a successful reply is kept here. With one, it goes to the sink piece by piece; a body
// beyond the ceiling, or a piece the sink refuses, stops the transfer and is reported by refused() rather than
// exceeded(). An error reply's body is only wanted for its message: it is kept to errorBodyLimit (or the ceiling of
// a call without a sink, when lower), and one that is longer is dropped (errorBodyDropped()) while its status stands.
class ReplyLimits {
public:
    using Sink = std::function<bool(QByteArrayView)>;

    // The most Qt holds of a reply before the body is read out of it.
    static constexpr qint64 readBuffer = 1 << 20;
    // The most kept of an error reply's body.
    static constexpr qint64 errorBodyLimit = 1 << 20;

    // How long an exchange may last; 0 leaves a bound out. A silence is a time in which no byte moved either way.
    struct Timing {
        int deadlineMs = 0;
        int silenceMs = 0;
    };

    ReplyLimits(QNetworkReply* reply, qint64 maxBodyBytes, Timing timing, Sink sink = {});

    // The reply was aborted: its body was too large, the deadline passed or the silence lasted too long.
    bool exceeded() const { return m_state->exceeded; }
    // It was aborted because the deadline passed or the silence lasted too long.
    bool timedOut() const { return m_state->timedOut; }
    // The sink's body was stopped: too large, or the sink refused a piece.
    bool refused() const { return m_state->refused; }
    // An error reply whose body was too long: the body was dropped and the reply ended there.
    bool errorBodyDropped() const { return m_state->errorBodyDropped; }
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
        bool timedOut = false;
        bool refused = false;
        bool errorBodyDropped = false;
        bool stopped = false;
    };
    enum class Stop { exceeded, refused, errorBodyDropped };
    static qint64 errorLimit(const State& state);
    static void drain(State& state);
    static void stop(State& state, Stop why);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
