#include "platform/RunningInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

class TestRunningInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime; // made private to this user, as a session's runtime folder is

    QString lockPath() const { return QDir(m_runtime.path()).filePath(QStringLiteral("Mervalon.lock")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QCOMPARE(RunningInstance::folder(), m_runtime.path());
    }

    void cleanup() { QFile::remove(lockPath()); }

    void aLockFileNamingNoHolderIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("blank lines") << QByteArray("\n\n\n");
        QTest::addRow("not a lock's text") << QByteArray("Mervalon\nouvert\n");
    }

    // A copy that ended while it wrote its lock leaves a file that names nobody: the next start takes it over at
    // once, and serves later starts, instead of waiting for an answer that never comes.
    void aLockFileNamingNoHolderIsTakenOver()
    {
        QFETCH(QByteArray, content);
        {
            QFile left(lockPath());
            QVERIFY(left.open(QIODevice::WriteOnly));
            QCOMPARE(left.write(content), content.size());
        }
        RunningInstance instance;
        QCOMPARE(instance.claim(), RunningInstance::Claim::ours);
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(QLockFile(lockPath()).getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QVERIFY(QFileInfo::exists(RunningInstance::socketPath()));
    }

    // A lock that a live copy holds is never taken.
    void aLiveHolderKeepsItsLock()
    {
        QLockFile held(lockPath());
        QVERIFY(held.tryLock(0));
        RunningInstance instance;
        QVERIFY(!instance.listen());
        QVERIFY(held.isLocked());
        held.unlock();
        QVERIFY(instance.listen());
    }
};

QTEST_GUILESS_MAIN(TestRunningInstance)
#include "tst_RunningInstance.moc"
