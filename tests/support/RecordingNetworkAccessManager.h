#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

// A network manager that remembers every request it was asked to send, as built by the caller (with its
// time-out and attributes, which never reach the server).
class RecordingNetworkAccessManager final : public QNetworkAccessManager {
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

    const QList<QNetworkRequest>& sent() const { return m_sent; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        m_sent.append(request);
        return QNetworkAccessManager::createRequest(operation, request, data);
    }

private:
    QList<QNetworkRequest> m_sent;
};
