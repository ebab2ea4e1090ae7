/*
 * Binds a system-chosen loopback port and frees it, leaving an address with no listener.
 */
#include "AccountFixture.h"

#include <QTcpServer>

QString refusedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
