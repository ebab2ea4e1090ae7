#include "ReplyLimits.h"

#include <QNetworkReply>
#include <QTimer>

ReplyLimits::ReplyLimits(QNetworkReply* reply, qint64 maxBodyBytes, int deadlineMs)
{
    // The announced length counts too, so that a body too large is refused before it arrives. A body that came
    // whole in one piece is refused all the same.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
        [reply, exceeded = m_exceeded, maxBodyBytes](qint64 received, qint64 total) {
            if (received <= maxBodyBytes && total <= maxBodyBytes)
                return;
            *exceeded = true;
            if (!reply->isFinished())
                reply->abort();
        });
    QTimer::singleShot(deadlineMs, reply, [reply, exceeded = m_exceeded] {
        if (reply->isFinished())
            return;
        *exceeded = true;
        reply->abort();
    });
}
