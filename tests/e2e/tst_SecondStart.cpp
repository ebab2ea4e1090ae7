#include "Workshop.h"

#include "platform/RunningInstance.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Runs the program itself, as the desktop starts it, in this test's home; serves this process's events meanwhile.
struct Program {
    QProcess process;

    Program() { process.setProcessChannelMode(QProcess::ForwardedChannels); }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    void start() { process.start(QStringLiteral(MERVALON_APP_PATH), {}); }
    bool ended(int timeout = 120000)
    {
        return QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, timeout);
    }
};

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

    // A socket left by a copy that ended without closing it answers nobody: the next start runs on its own and
    // serves later starts.
    void aSocketLeftBehindIsReplaced()
    {
        QFile left(RunningInstance::socketPath());
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QVERIFY(!RunningInstance::handOver(1000));
        RunningInstance instance;
        QVERIFY(instance.listen());
    }
};

class NotUsed : public QObject {
    Q_OBJECT
};

MERVALON_E2E_MAIN(SecondStart, NotUsed)

#include "tst_SecondStart.moc"
