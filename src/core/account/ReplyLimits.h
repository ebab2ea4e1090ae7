#pragma once

#include <QtGlobal>

#include <memory>

class QNetworkReply;

// Holds a reply to a ceiling on its body and to an overall deadline, beside the request's idle time-out: beyond
// either the reply is aborted and exceeded() tells it, so that the caller reports a network failure and keeps
// nothing. Set up right after the request is sent; lives no longer than the reply.
class ReplyLimits {
public:
    ReplyLimits(QNetworkReply* reply, qint64 maxBodyBytes, int deadlineMs);

    bool exceeded() const { return *m_exceeded; }

private:
    std::shared_ptr<bool> m_exceeded = std::make_shared<bool>(false);
};
