#include "RunningInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray request = "activate\n";
const QByteArray reply = "ok\n";
// A connection that has not ended in this time is closed; no more than this many are held at once.
const int connectionMilliseconds = 1000;
const int heldConnections = 8;

QString socketIn(const QString& folder)
{
    return folder + QStringLiteral("/Mervalon.instance");
}

// A folder nobody but this user can enter: a real folder (not a link), owned by the user, mode 0700.
bool isPrivate(const QString& path)
{
    struct stat status { };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 07777) == 0700;
}

QString cacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache + QStringLiteral("/Mervalon")))
        return {};
    const QString path = cache + QStringLiteral("/Mervalon/instance");
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return path;
}

// The user at the other end of a connected local socket, on both sides: the one that listens and the one that
// connects.
bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred peer { };
    socklen_t size = sizeof peer;
    const auto descriptor = int(socket.socketDescriptor());
    return descriptor >= 0 && ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && size == sizeof peer && peer.uid == ::getuid();
}

enum class Answer { came, foreign, none };

Answer ask(const QString& path, int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Answer::none;
    if (!peerIsThisUser(socket))
        return Answer::foreign;
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Answer::none;
    QByteArray answered;
    while (!answered.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        answered += socket.readAll();
    return answered == reply ? Answer::came : Answer::none;
}

void end(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

RunningInstance::RunningInstance(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_watch(new QTimer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &RunningInstance::answer);
    // The server stops listening for good when accepting fails (no descriptor left, for one): it is started again.
    m_watch->setInterval(1000);
    connect(m_watch, &QTimer::timeout, this, [this] {
        if (!m_server->isListening() || !QFileInfo::exists(m_socketPath))
            serve();
    });
}

RunningInstance::~RunningInstance()
{
    m_server->close();
}

QString RunningInstance::folder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivate(runtime))
        return runtime;
    const QString cache = cacheFolder();
    return isPrivate(cache) ? cache : QString();
}

QString RunningInstance::socketPath()
{
    const QString in = folder();
    return in.isEmpty() ? QString() : socketIn(in);
}

bool RunningInstance::handOver(int timeoutMilliseconds)
{
    const QString path = socketPath();
    return !path.isEmpty() && ask(path, timeoutMilliseconds) == Answer::came;
}

RunningInstance::Claim RunningInstance::claim(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    const QString path = socketPath();
    if (path.isEmpty())
        return Claim::alone;
    // The copy that holds the lock may be still starting and not listening yet, or ending: asked again until it
    // answers, lets the lock go, or the time is up.
    for (;;) {
        if (listen())
            return Claim::ours;
        if (!m_lock || m_lock->error() != QLockFile::LockFailedError)
            return Claim::alone;
        switch (ask(path, int(deadline.remainingTime()))) {
        case Answer::came:
            return Claim::handedOver;
        case Answer::foreign:
            return Claim::alone;
        case Answer::none:
            break;
        }
        if (deadline.hasExpired())
            return Claim::noAnswer;
        QThread::msleep(50);
    }
}

bool RunningInstance::listen()
{
    if (m_lock && m_lock->isLocked())
        return true;
    const QString in = folder();
    if (in.isEmpty())
        return false;
    m_lock = std::make_unique<QLockFile>(in + QStringLiteral("/Mervalon.lock"));
    // A lock is taken over only from a copy that has ended, never for its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0) && !takeOverAbandoned())
        return false;
    m_socketPath = socketIn(in);
    m_watch->start();
    serve();
    return true;
}

// A lock file that names no holder (empty, cut short, or not written by a lock) was left by a copy that ended while it
// made it: Qt takes over only one that names a copy that has ended. A live holder keeps its file locked, which the
// removal checks first, so one that is only starting is never robbed.
bool RunningInstance::takeOverAbandoned()
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->error() != QLockFile::LockFailedError || m_lock->getLockInfo(&pid, &host, &application))
        return false;
    return m_lock->removeStaleLockFile() && m_lock->tryLock(0);
}

// Whoever holds the lock owns the socket's name: whatever lies there was left by a copy that has ended or was not
// made by this program.
bool RunningInstance::serve()
{
    m_server->close();
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

void RunningInstance::answer()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_held >= heldConnections || !peerIsThisUser(*socket)) {
            delete socket;
            continue;
        }
        ++m_held;
        connect(socket, &QObject::destroyed, this, [this] { --m_held; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(connectionMilliseconds, socket, [socket] { end(socket); });
    }
}

void RunningInstance::read(QLocalSocket* socket)
{
    // Only the one request is understood; anything longer or different ends the connection.
    if (socket->bytesAvailable() > request.size()) {
        end(socket);
        return;
    }
    if (!socket->canReadLine())
        return;
    if (socket->readLine() == request) {
        socket->write(reply);
        socket->flush();
        emit activationRequested();
    }
    socket->disconnectFromServer();
}
