#include "TestStore.h"
#include "model/Client.h"
#include "model/ModelContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QString openedElsewhere = QStringLiteral("La bibliothèque est déjà ouverte dans une autre fenêtre de Mervalon.");

// Run with this variable set, the test program is a second copy of the application: it opens the library named
// there, says "ouverte" or the reason it could not, and keeps the store open until its input ends.
constexpr const char* holdVariable = "MERVALON_TEST_HOLD_LIBRARY";

int holdLibrary(const QString& folder)
{
    auto opened = ModelContext::open(folder);
    std::puts(opened ? "ouverte" : qPrintable(opened.error().message()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}

// Another copy of the application on the folder, once it has answered whether it could open the library.
class SecondCopy {
public:
    explicit SecondCopy(const QString& folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(holdVariable), folder);
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        m_process.waitForStarted();
        while (m_process.state() == QProcess::Running && !m_answer.endsWith(u'\n')) {
            m_process.waitForReadyRead(10000);
            m_answer += QString::fromUtf8(m_process.readAllStandardOutput());
        }
        m_answer = m_answer.trimmed();
    }
    ~SecondCopy() { kill(); }

    const QString& answer() const { return m_answer; }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QString m_answer;
};

} // namespace

class TestLibraryLock : public QObject {
    Q_OBJECT

private slots:
    void aLibraryOpenInAnotherProcessIsRefusedAndLeftAlone()
    {
        QTemporaryDir dir;
        SecondCopy other(dir.path());
        QCOMPARE(other.answer(), QStringLiteral("ouverte"));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), StoreError::Code::openElsewhere);
        QCOMPARE(opened.error().message(), openedElsewhere);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

        // Even killed, the other copy leaves no lock behind.
        other.kill();
        QVERIFY(TestStore::open(dir.path()));
    }

    // Stores of one process share the folder; the other process waits until the last of them is closed.
    void theLibraryIsFreeOnceEveryStoreOfItIsClosed()
    {
        QTemporaryDir dir;
        auto first = TestStore::open(dir.path());
        auto second = TestStore::open(dir.path());
        QVERIFY(first && second);
        QCOMPARE(SecondCopy(dir.path()).answer(), openedElsewhere);
        first.reset();
        QCOMPARE(SecondCopy(dir.path()).answer(), openedElsewhere);
        second.reset();
        QCOMPARE(SecondCopy(dir.path()).answer(), QStringLiteral("ouverte"));
    }

    // A program started while the library is open (a file opened in its application) does not keep it locked.
    void aProgramStartedMeanwhileDoesNotKeepTheLibrary()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        QVERIFY(context);
        QProcess started;
        started.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(started.waitForStarted());
        context.reset();
        QCOMPARE(SecondCopy(dir.path()).answer(), QStringLiteral("ouverte"));
        started.kill();
        started.waitForFinished();
    }

    // Two libraries are two locks: the one open here does not keep another process from its own.
    void anotherLibraryOpensBesideIt()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Local")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Comptes/42")));
        auto local = TestStore::open(dir.filePath(QStringLiteral("Local")));
        QVERIFY(local);
        QCOMPARE(SecondCopy(dir.filePath(QStringLiteral("Comptes/42"))).answer(), QStringLiteral("ouverte"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(holdVariable))
        return holdLibrary(qEnvironmentVariable(holdVariable));
    TestLibraryLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LibraryLock.moc"
