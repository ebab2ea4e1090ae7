#pragma once

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

// Requests to this machine go straight; any other address goes to a proxy where nothing listens, so that a test
// that lets the client use the vendor's default address never leaves this machine.
class LoopbackOnly final : public QNetworkProxyFactory {
public:
    explicit LoopbackOnly(quint16 refusedPort) : m_refusedPort(refusedPort) { }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        if (host == u"localhost" || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_refusedPort)};
    }

private:
    quint16 m_refusedPort;
};
