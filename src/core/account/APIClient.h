#pragma once

#include "APIError.h"
#include "AccountMessage.h"
#include "BrandingInfo.h"
#include "IntakeInfo.h"
#include "InvoiceReading.h"
#include "LinkInfo.h"
#include "MailAttachment.h"
#include "ProUser.h"
#include "Registration.h"
#include "ReplyLimits.h"
#include "ServerJson.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class Clock;
class QIODevice;
class QNetworkAccessManager;
class Settings;

// The client of the account server. Every request goes through raw(), which adds the common headers, applies the
// request's own time-out and turns the reply into bytes or an APIError. The session token is an argument of each
// call and is never kept here.
//
// Everything runs on the thread of the network manager. A call reads what it needs from the client when it starts,
// so a client may be dropped while its calls are still waiting.
class APIClient {
public:
    using IntakeInfo = ::IntakeInfo;
    using LinkInfo = ::LinkInfo;
    using InvoiceReading = ::InvoiceReading;
    using InvoiceFields = ::InvoiceFields;
    using MailAttachment = ::MailAttachment;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct LoginResponse {
        QString token;
        ProUser user;

        friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
    };

    // Time-outs in seconds: the longest silence of a transfer. A whole call may last deadlineFactor times as long.
    static constexpr double accountTimeout = 20;
    static constexpr double logoTimeout = 60;
    static constexpr double receiptTimeout = 90;
    static constexpr int deadlineFactor = 4;

    // Ceilings on the body of a reply: the logo's own limit, and enough for any JSON reply of the server.
    static constexpr qint64 logoBodyLimit = 2097152;
    static constexpr qint64 jsonBodyLimit = 8 << 20;

    static inline const QString serverKey = QStringLiteral("varudoZid.server");

    // timeScale multiplies every time-out; tests shorten them with it. The clock tells the time a refusal's date is
    // counted from; the system's when none is given. It must outlive the calls.
    APIClient(QNetworkAccessManager* network, Settings* settings, double timeScale = 1.0, const Clock* clock = nullptr);
    // Applies to the requests sent from now on.
    void setTimeScale(double timeScale) { m_timeScale = timeScale; }

    // The vendor's server, used when no address is stored.
    static QString defaultServer();
    // The stored base address, used unchanged, else the default one.
    QString server() const;
    // Stores the address without white space and "/" at both ends; empty or the default address removes the key.
    void setServer(const QString& address) const;

    // An id or uuid made safe to put between two "/" of a request path.
    static QString pathSegment(const QString& id);
    // The "X-File-Name" value: every character that is not a letter, a combining mark or a digit is
    // percent-encoded as UTF-8; "document" when the name cannot be encoded.
    static QByteArray fileNameHeader(const QString& fileName);

    // Sends one request to the server followed by path and returns the body of a successful reply. A base address
    // must be https, except a loopback host, which may be http; redirects stay on the same origin. A body above
    // maxBodyBytes, a call past its overall deadline or a transfer error of any kind is a network failure. The body
    // of an error reply is kept to ReplyLimits::errorBodyLimit for its message; a longer one is dropped and the
    // status alone gives the error.
    QCoro::Task<APIResult<QByteArray>> raw(QString path, QString method, std::optional<QByteArray> body,
        QString contentType, Headers headers, std::optional<QString> token, double timeoutSeconds,
        qint64 maxBodyBytes = jsonBodyLimit) const;

    // Sends the content of a device (an open file) as the body, read once from its position to its end. A device
    // that fails a read (one that refuses to give out a content other than the one announced, say) ends the call
    // as a network failure, before its last byte is sent. The device must stay open until the call returns.
    //
    // A body up to ownConnectionAbove is read whole first, so nothing is sent unless all of it could be read, and
    // goes through the network manager's reused connections. Qt 6.4's network manager would take a larger device's
    // body 16 KiB at a time, each block asked for by its network thread and read on this one: such a body goes
    // instead on a connection of its own, in large blocks as it is read (StreamedUpload), where a redirect is
    // answered as a refusal.
    //
    // A file transfer, this call and download() alike, lasts as long as its bytes keep moving: it fails only after
    // silenceSeconds in which no byte moved either way, whatever its size.
    static constexpr qint64 ownConnectionAbove = 8 << 20;
    QCoro::Task<APIResult<QByteArray>> upload(QString path, QString method, QIODevice* content, QString contentType,
        Headers headers, QString token, double silenceSeconds) const;
    // What became of a download's body.
    enum class Received {
        whole, // the sink took all of it
        refused, // larger than its ceiling (announced or received), or a piece the sink refused: it stopped at once
        missing, // the server has no such content (404)
    };
    // A GET whose successful body goes to sink piece by piece as it arrives. No ceiling of the JSON replies applies
    // to that body, only maxBodyBytes; any other error reply is read and mapped as by raw().
    QCoro::Task<APIResult<Received>> download(
        QString path, QString token, double silenceSeconds, qint64 maxBodyBytes, ReplyLimits::Sink sink) const;

    // A session token that can go into a header: visible ASCII only, not empty. Any other text is never sent, and a
    // call given one fails as an expired session.
    static bool isSendableToken(const QString& token);

    // Authenticated GET whose JSON reply is read as T.
    template <typename T> QCoro::Task<APIResult<T>> send(QString path, QString token) const
    {
        const APIResult<QByteArray> reply = co_await raw(std::move(path), QString::fromLatin1("GET"), std::nullopt,
            QString::fromLatin1("application/json"), {}, std::move(token), accountTimeout);
        if (!reply)
            co_return reply.error();
        co_return decode<T>(reply.value());
    }

    // Account.
    QCoro::Task<APIResult<LoginResponse>> login(QString email, QString password, QString device) const;
    QCoro::Task<APIResult<ProUser>> me(QString token) const;
    QCoro::Task<void> logout(QString token) const; // every failure is ignored
    QCoro::Task<APIResult<AccountMessage>> registerAccount(Registration form) const;
    QCoro::Task<APIResult<AccountMessage>> forgotPassword(QString email) const;
    QCoro::Task<APIResult<AccountMessage>> resendVerification(QString email) const;

    // Intake, agenda and quote links.
    QCoro::Task<APIResult<IntakeInfo>> intake(QString token) const;
    QCoro::Task<APIResult<IntakeInfo>> renewIntake(QString token) const;
    QCoro::Task<APIResult<bool>> setReminders(bool enabled, QString token) const;
    QCoro::Task<APIResult<QString>> acceptRequest(qint64 id, QString token) const; // the new client's uuid
    QCoro::Task<APIResult<void>> rejectRequest(qint64 id, QString token) const;
    QCoro::Task<APIResult<LinkInfo>> agendaLink(QString token) const;
    QCoro::Task<APIResult<LinkInfo>> renewAgendaLink(QString token) const;
    QCoro::Task<APIResult<LinkInfo>> quoteLink(QString documentUuid, QString token) const;

    // Receipt reading, numbering, mail and branding.
    QCoro::Task<APIResult<InvoiceReading>> readInvoice(QByteArray file, QString fileName, QString token) const;
    // Series "|" period to the last number used; the greater number wins when a key repeats.
    QCoro::Task<APIResult<QMap<QString, qint64>>> numberingCounters(QString token) const;
    // The document's uuid lets a server that keeps it answer a second request for the same document with the same
    // number; a server may ignore it, and then hands out a new one.
    QCoro::Task<APIResult<qint64>> numberingNext(
        QString series, QString period, qint64 minimum, QString document, QString token) const;
    QCoro::Task<APIResult<qint64>> numberingEnsure(QString series, QString period, qint64 atLeast, QString token) const;
    QCoro::Task<APIResult<bool>> sendMail(QString to, std::optional<QString> cc, QString subject, QString body,
        std::optional<QString> replyTo, std::optional<QString> senderName, QList<MailAttachment> attachments,
        QString token) const;
    QCoro::Task<APIResult<BrandingInfo>> updateBranding(
        std::optional<QString> accentColor, std::optional<QString> background, QString token) const;
    // These two pass the JSON reader's own error on (unreadableData) instead of invalidResponse.
    QCoro::Task<APIResult<BrandingInfo>> uploadLogo(QByteArray png, QString token) const;
    QCoro::Task<APIResult<BrandingInfo>> deleteLogo(QString token) const;
    QCoro::Task<APIResult<QByteArray>> downloadLogo(QString token) const;

    // A reply body read as the record T; invalidResponse when it is not one.
    template <typename T> static APIResult<T> decode(const QByteArray& body)
    {
        const auto object = ServerJson::object(body);
        if (!object)
            return APIError::invalidResponse();
        auto record = T::fromJson(*object);
        if (!record)
            return APIError::invalidResponse();
        return std::move(*record);
    }

private:
    struct Exchanged {
        APIResult<QByteArray> body;
        bool refused = false; // the sink's body was stopped
        int status = 0; // the reply's status, 0 without one
    };
    enum class Timing {
        call, // an idle time-out of timeoutSeconds, and deadlineFactor times as long for the whole call
        transfer, // a file: only a time-out on silence of timeoutSeconds, either way
    };
    QCoro::Task<Exchanged> exchange(QString path, QString method, std::optional<QByteArray> body, QString contentType,
        Headers headers, std::optional<QString> token, Timing timing, double timeoutSeconds, qint64 maxBodyBytes,
        ReplyLimits::Sink sink) const;
    // The address of a call, or why it cannot be sent.
    APIResult<QUrl> target(const QString& path, const std::optional<QString>& token) const;
    int idleMs(double timeoutSeconds) const;
    static Headers requestHeaders(
        const QString& contentType, bool hasBody, const std::optional<QString>& token, Headers extra);

    QCoro::Task<APIResult<QByteArray>> postJson(
        QString path, QString method, QJsonObject body, std::optional<QString> token, double timeoutSeconds) const;

    QPointer<QNetworkAccessManager> m_network;
    Settings* m_settings;
    double m_timeScale;
    const Clock* m_clock;
};
