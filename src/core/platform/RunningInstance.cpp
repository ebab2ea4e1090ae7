#include "RunningInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {

const QByteArray request = "activate\n";
const QByteArray reply = "ok\n";

} // namespace

RunningInstance::RunningInstance(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RunningInstance::answer);
}

RunningInstance::~RunningInstance()
{
    m_server->close();
}

QString RunningInstance::socketPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("Mervalon.instance"));
}

bool RunningInstance::handOver(int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return false;
    QByteArray answered;
    while (!answered.contains('\n') && socket.waitForReadyRead(timeoutMilliseconds))
        answered += socket.readAll();
    return answered == reply;
}

bool RunningInstance::listen()
{
    const QString path = socketPath();
    if (m_server->listen(path))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Someone answering there is another copy of this user's program; only a socket nobody serves is replaced.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void RunningInstance::answer()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded = QPointer<QLocalSocket>(socket)] {
            if (!guarded)
                return;
            // Only the one request is understood; anything longer or different ends the connection.
            if (guarded->bytesAvailable() > request.size()) {
                guarded->disconnectFromServer();
                return;
            }
            if (!guarded->canReadLine())
                return;
            if (guarded->readLine() == request) {
                guarded->write(reply);
                guarded->flush();
                emit activationRequested();
            }
            guarded->disconnectFromServer();
        });
    }
}
