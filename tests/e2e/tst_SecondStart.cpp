#include "Workshop.h"

#include "platform/RunningInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QByteArray notAnswering = "ne répond pas";
const QByteArray onItsOwn = "sans rejoindre une fenêtre déjà ouverte";
const uid_t otherUser = 65534;
const int aHandful = 16;

// The lock that the running copy holds, beside its socket.
QString claimPath()
{
    return QFileInfo(RunningInstance::socketPath()).dir().filePath(QStringLiteral("Mervalon.lock"));
}

// Runs the program itself, as the desktop starts it, in this test's home; serves this process's events meanwhile.
// What it writes on its error output is kept as well as shown.
struct Program {
    QProcess process;
    QByteArray errors;

    Program()
    {
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, [this] {
            const QByteArray more = process.readAllStandardError();
            errors += more;
            std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
        });
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    void start(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MERVALON_APP_PATH), {});
    }
    bool running() const { return process.state() != QProcess::NotRunning; }
    bool ended(int timeout = 120000)
    {
        return QTest::qWaitFor([this] { return !running(); }, timeout);
    }
    bool said(const QByteArray& text, int timeout = 120000)
    {
        return QTest::qWaitFor([&] { return errors.contains(text) || !running(); }, timeout) && errors.contains(text);
    }
    int openDescriptors() const
    {
        return int(QDir(QStringLiteral("/proc/%1/fd").arg(process.processId()))
                       .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                       .size());
    }
};

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    return address;
}

// A folder of another user that nobody else may enter, as that user would make it.
QString othersFolder(const QString& path)
{
    QDir().mkpath(path);
    if (::chown(QFile::encodeName(path).constData(), otherUser, otherUser) != 0)
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A server that another user runs at the path and that answers every request as the program does. The socket is
// bound here, then the forked process becomes the other user before it listens, which is whom a peer sees.
class OthersServer {
public:
    explicit OthersServer(const QString& path)
    {
        QFile::remove(path);
        const sockaddr_un address = addressOf(path);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || ::pipe2(m_asked, O_CLOEXEC | O_NONBLOCK) != 0
            || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::chown(address.sun_path, otherUser, otherUser) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(otherUser, otherUser, otherUser) != 0
                || ::setresuid(otherUser, otherUser, otherUser) != 0 || ::listen(listener, 8) != 0)
                ::_exit(1);
            for (;;) {
                const int connection = ::accept(listener, nullptr, nullptr);
                char request[16];
                if (connection >= 0 && ::read(connection, request, sizeof request) > 0) {
                    [[maybe_unused]] const auto told = ::write(m_asked[1], "!", 1);
                    [[maybe_unused]] const auto answered = ::write(connection, "ok\n", 3);
                }
                ::close(connection);
            }
        }
        ::close(listener);
    }
    ~OthersServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_asked[0]);
        ::close(m_asked[1]);
    }
    OthersServer(const OthersServer&) = delete;
    OthersServer& operator=(const OthersServer&) = delete;

    bool serving() const { return m_pid > 0; }
    // Whether anyone has sent it a request.
    bool asked() const
    {
        char told;
        return ::read(m_asked[0], &told, 1) == 1;
    }

private:
    pid_t m_pid = -1;
    int m_asked[2] = {-1, -1};
};

// Connections that never say anything, as many as asked for or as the server takes within the time; closed with it.
class SilentConnections {
public:
    SilentConnections(const QString& path, int count, int timeout = 30000)
    {
        const sockaddr_un address = addressOf(path);
        const QDeadlineTimer deadline(timeout);
        while (int(m_sockets.size()) < count && !deadline.hasExpired()) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (socket < 0)
                break;
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                m_sockets.push_back(socket);
                continue;
            }
            ::close(socket);
            QThread::msleep(1);
        }
    }
    ~SilentConnections()
    {
        for (const int socket : m_sockets)
            ::close(socket);
    }
    SilentConnections(const SilentConnections&) = delete;
    SilentConnections& operator=(const SilentConnections&) = delete;

private:
    std::vector<int> m_sockets;
};

// The limit of open descriptors of this process, and of the programs it starts, for as long as it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_was);
        rlimit changed = m_was;
        changed.rlim_cur = soft;
        m_set = ::setrlimit(RLIMIT_NOFILE, &changed) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_was); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_was{};
    bool m_set = false;
};

// Whether a running copy comes to the front when asked, waiting for it to start; each success brings the window
// forward, so it is asked until it first answers and no more.
bool answers(int timeout = 120000)
{
    return QTest::qWaitFor([] { return RunningInstance::handOver(); }, timeout);
}

QString ownUserName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

class SecondStart : public QObject {
    Q_OBJECT

private slots:
    // Started while its window is open, the program brings that window to the front and ends at once, status 0.
    void bringsTheRunningWindowToTheFront()
    {
        Computer first;
        first.start();
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!first.window()->isActiveWindow());

        Program second;
        second.start();
        QVERIFY(second.ended());
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QTRY_VERIFY(first.window()->isActiveWindow());
    }

    // Two starts of the real program: the second hands over and ends, the first keeps running.
    void twoStartsOfTheProgram()
    {
        Program first;
        first.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(RunningInstance::socketPath()), 120000);
        Program second;
        second.start();
        QVERIFY(second.ended());
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // A copy killed without closing its socket leaves it behind, and nobody answers there: the next start runs
    // on its own and serves later starts.
    void aSocketLeftBehindIsReplaced()
    {
        Program killed;
        killed.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(RunningInstance::socketPath()), 120000);
        killed.process.kill();
        QVERIFY(killed.ended());
        QVERIFY(QFileInfo::exists(RunningInstance::socketPath()));
        QVERIFY(!RunningInstance::handOver(1000));
        RunningInstance instance;
        QVERIFY(instance.listen());
    }

    // Two starts at the same instant, ten times over: one window stays, the other start hands over to it and ends
    // with status 0. Each copy is then killed, so that the next pair also takes over the lock a dead copy left.
    void simultaneousStartsGiveOneWindow()
    {
        for (int pair = 0; pair < 10; ++pair) {
            Program one;
            Program two;
            one.start();
            two.start();
            QVERIFY2(QTest::qWaitFor([&] { return !one.running() || !two.running(); }, 60000),
                qPrintable(QStringLiteral("pair %1: both stay open").arg(pair)));
            Program& ended = one.running() ? two : one;
            const Program& stays = one.running() ? one : two;
            QCOMPARE(ended.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(ended.process.exitCode(), 0);
            QVERIFY2(stays.running(), qPrintable(QStringLiteral("pair %1: no window stays").arg(pair)));
        }
    }

    // A start that finds a copy holding the claim without ever answering says so, and does not open a window of its
    // own on the same library; its message waits for the user.
    void aCopyThatDoesNotAnswerIsReported()
    {
        QLockFile held(claimPath());
        QVERIFY(held.tryLock(0));
        Program start;
        start.start();
        QVERIFY(start.said(notAnswering, 60000));
        QVERIFY(start.running());
    }

    // What another user made where the program could look for its running copy is never spoken to: a runtime folder
    // of theirs is passed over for the user's own cache folder, which then serves later starts; with their sockets in
    // the cache folder, a runtime folder under the shared temporary folder and that folder itself, or their server
    // behind a lock in the user's own folder, the program opens on its own and says so.
    void whatAnotherUserPlantedIsIgnored_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("servesLaterStarts");
        QTest::newRow("their runtime folder") << QStringLiteral("runtime") << true;
        QTest::newRow("their cache, runtime and temporary folders") << QStringLiteral("fallback") << false;
        QTest::newRow("their server in the user's folder") << QStringLiteral("peer") << false;
    }
    void whatAnotherUserPlantedIsIgnored()
    {
        QFETCH(QString, planted);
        QFETCH(bool, servesLaterStarts);
        if (::getuid() != 0)
            QSKIP("another user's folders and server are made by root: this test does not run as root");
        QTemporaryDir elsewhere;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), elsewhere.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("TMPDIR"), elsewhere.filePath(QStringLiteral("tmp")));
        std::vector<std::unique_ptr<OthersServer>> servers;
        QLockFile held(claimPath());
        if (planted == QLatin1String("runtime")) {
            const QString folder = othersFolder(elsewhere.filePath(QStringLiteral("runtime")));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
            servers.push_back(std::make_unique<OthersServer>(folder + QStringLiteral("/Mervalon.instance")));
        } else if (planted == QLatin1String("fallback")) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            QDir().mkpath(elsewhere.filePath(QStringLiteral("cache/Mervalon")));
            for (const QString& folder :
                {QStringLiteral("cache/Mervalon/instance"), QStringLiteral("tmp/runtime-") + ownUserName()}) {
                const QString made = othersFolder(elsewhere.filePath(folder));
                servers.push_back(std::make_unique<OthersServer>(made + QStringLiteral("/Mervalon.instance")));
            }
            servers.push_back(
                std::make_unique<OthersServer>(elsewhere.filePath(QStringLiteral("tmp/Mervalon.instance"))));
        } else {
            QVERIFY(held.tryLock(0));
            servers.push_back(std::make_unique<OthersServer>(RunningInstance::socketPath()));
        }
        for (const auto& server : servers)
            QVERIFY(server->serving());

        Program first;
        first.start(environment);
        if (servesLaterStarts) {
            const QString own = elsewhere.filePath(QStringLiteral("cache/Mervalon/instance/Mervalon.instance"));
            QTRY_VERIFY_WITH_TIMEOUT(!first.running() || QFileInfo::exists(own), 120000);
            Program later;
            later.start(environment);
            QVERIFY(later.ended());
            QCOMPARE(later.process.exitCode(), 0);
        } else {
            QVERIFY(first.said(onItsOwn));
        }
        QVERIFY(first.running());
        for (const auto& server : servers)
            QVERIFY(!server->asked());
    }

    // The running copy's socket taken away from under it is made again, and later starts still hand over.
    void aSocketTakenAwayIsMadeAgain()
    {
        Program first;
        first.start();
        QVERIFY(answers());
        QVERIFY(QFile::remove(RunningInstance::socketPath()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(RunningInstance::socketPath()), 10000);
        QVERIFY(answers(10000));
        QVERIFY(first.running());
    }

    // Silent connections, far more than the program may keep open, arrive and stay: it holds only a few at once,
    // keeps listening, and a later start still hands over to it. The program runs with the usual limit of 1024
    // descriptors.
    void silentConnectionsDoNotEndTheHandOver()
    {
        const int silent = 2000;
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < rlim_t(silent + 500))
            QSKIP("this process may not open the 2 500 descriptors the test needs");
        Program first;
        {
            const DescriptorLimit usual(1024);
            QVERIFY(usual.set());
            first.start();
        }
        const DescriptorLimit enough(std::max(limit.rlim_cur, rlim_t(silent + 500)));
        QVERIFY(enough.set());
        QVERIFY(answers());
        const int before = first.openDescriptors();

        const SilentConnections flood(RunningInstance::socketPath(), silent);
        QTest::qWait(500);
        QVERIFY2(first.openDescriptors() <= before + aHandful,
            qPrintable(QStringLiteral("%1 descriptors open, %2 before").arg(first.openDescriptors()).arg(before)));

        Program second;
        second.start();
        QVERIFY(second.ended());
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(first.running());
        QVERIFY(first.openDescriptors() <= before + aHandful);
    }
};

class NotUsed : public QObject {
    Q_OBJECT
};

MERVALON_E2E_MAIN(SecondStart, NotUsed)

#include "tst_SecondStart.moc"
