#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

class QIODevice;
class QTcpSocket;

// One request whose body is read from a device in large blocks and written straight to a connection of its own, and
// whose reply is read to a ceiling as it arrives. Qt's network manager hands a device's body to its network thread
// 16 KiB at a time, one block in flight, which bounds a large file's upload by those exchanges between threads
// instead of the disk or the link; here the blocks go from the device to the socket on the caller's thread.
//
// HTTP/1.1 on a connection that closes with the request, TLS for https, through the proxy given. A redirect is not
// followed: its status is the answer.
class StreamedUpload final : public QObject {
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QUrl url; // http or https, with a host
        QByteArray method;
        Headers headers; // a later field of the same name replaces an earlier one
        QIODevice* body = nullptr; // open; size() bytes are sent from its current position
        QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        int idleMs = 30000; // the longest silence either way
        int deadlineMs = 120000; // the whole exchange; 0 for none
        qint64 maxReplyBytes = 8 << 20;
        // An error reply's body is only read for its message: a longer one is dropped and its status answers.
        qint64 maxErrorBytes = 1 << 20;
        QPointer<QObject> cancelWith; // when set, its destruction ends the exchange as failed
    };

    struct Answer {
        bool replied = false; // false: not connected, cut, silent too long, past its deadline or ceiling, unreadable,
                              // or the body could not be read whole
        int status = 0;
        QByteArray body;
        bool timedOut = false; // not replied: silent too long or past its deadline

        friend bool operator==(const Answer&, const Answer&) = default;
    };

    // Blocks of the body read at once, and the most waiting to be written before the next block is read.
    static constexpr qint64 block = 1 << 20;
    static constexpr qint64 backlog = 4 << 20;

    static QCoro::Task<Answer> send(Request request);

    ~StreamedUpload() override;

signals:
    void finished();

private:
    enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer, done };

    explicit StreamedUpload(Request request);

    void start();
    void sendHead();
    void pump();
    void receive();
    void closed();
    void fail();
    void succeed();
    qint64 waitingToBeWritten() const;
    // Reads what arrived of the reply; false when it cannot be an answer.
    bool parse();
    bool parseHead(QByteArrayView head);
    bool keep(QByteArrayView piece);
    bool isError() const { return m_answer.status < 200 || m_answer.status > 299; }
    qint64 ceiling() const { return isError() ? m_request.maxErrorBytes : m_request.maxReplyBytes; }
    // An error reply too long to be read for its message: it answers with its status alone.
    void dropErrorBody();

    Request m_request;
    QTcpSocket* m_socket = nullptr;
    QTimer m_idle;
    QTimer m_deadline;
    qint64 m_bodySize = 0;
    qint64 m_bodySent = 0;
    QByteArray m_input;
    Stage m_stage = Stage::head;
    qint64 m_remaining = -1; // of the body or the current chunk; -1 for a body that ends with the connection
    bool m_chunked = false;
    bool m_headSent = false;
    bool m_over = false;
    Answer m_answer;
};
