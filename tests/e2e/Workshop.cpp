#include "Workshop.h"

#include "AccountFixture.h"
#include "LoopbackOnly.h"

#include "account/AuthStore.h"
#include "shell/AccountScope.h"
#include "shell/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const char* const homeVariable = "MERVALON_E2E_HOME";
const char* const roleVariable = "MERVALON_E2E_ROLE";

} // namespace

Computer::Computer()
{
    network.setProxyFactory(new LoopbackOnly(QUrl(refusedAddress()).port()));
}

Computer::~Computer()
{
    // The assembly holds pointers to this object's members, so it goes while they still exist.
    m_assembly.reset();
}

void Computer::start()
{
    AppAssembly::Edges edges;
    edges.network = &network;
    edges.secrets = &secrets;
    edges.panels = filePanels ? nullptr : &panels;
    edges.workspace = &workspace;
    edges.openUrl = [this](const QUrl& url) { opened.append(url); };
    edges.timeScale = timeScale;
    // The edges are read here, so filePanels and timeScale must be set before the start.
    m_assembly = std::make_unique<AppAssembly>(*qobject_cast<QApplication*>(qApp), edges);
    m_assembly->show();
    // A failed check returns from start() alone; the caller goes on unless it asks whether the
    // test failed.
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void Computer::quit()
{
    app().menu()->quit()->trigger();
    QTRY_VERIFY(!window()->isVisible());
    m_assembly.reset();
}

QWidget* Computer::window() const
{
    return m_assembly->app().window();
}

AuthStore& Computer::auth() const
{
    return m_assembly->auth();
}

namespace Workshop {

void prepareHome()
{
    QString folder = qEnvironmentVariable(homeVariable);
    if (folder.isEmpty()) {
        // Static, so the folder lasts until this process exits. A child finds the variable already
        // set and skips this branch, so its exit does not remove the shared home.
        static QTemporaryDir fresh;
        fresh.setAutoRemove(qEnvironmentVariableIsEmpty("MERVALON_E2E_KEEP"));
        folder = fresh.path();
        qputenv(homeVariable, folder.toLocal8Bit());
    }
    for (const char* sub : {"data", "config", "cache", "runtime", "desk"})
        QDir().mkpath(folder + u'/' + QString::fromLatin1(sub));
    // The XDG runtime folder has to belong to its owner alone, mode 0700.
    QFile::setPermissions(folder + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", folder.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (folder + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (folder + QStringLiteral("/runtime")).toLocal8Bit());
}

QString home()
{
    return qEnvironmentVariable(homeVariable);
}

QString role()
{
    return qEnvironmentVariable(roleVariable);
}

QString desk()
{
    return home() + QStringLiteral("/desk");
}

QStringList storedFiles(const QString& name)
{
    QString library;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (const auto* scope = window->findChild<AccountScope*>(); scope && library.isEmpty())
            library = scope->libraryFolder();
    }
    QStringList found;
    if (library.isEmpty())
        return found;
    // The name is a wildcard filter: "*.pdf" would match each PDF in the subfolders too.
    QDirIterator it(library, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

std::unique_ptr<QProcess> startAgain(const QString& role, const QProcessEnvironment& extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(roleVariable), role);
    environment.insert(QString::fromLatin1(homeVariable), home());
    // Inserted last, so an extra variable replaces an inherited one of the same name, even the
    // role or the home.
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), {});
    return process;
}

int finished(QProcess& process, int timeout)
{
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeout)) {
        process.kill();
        process.waitForFinished();
        return -2;
    }
    // Negative results stay apart from exit codes: a child that exits with 1 gives 1, a crash -3,
    // a timeout -2.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

int runAgain(const QString& role, const QProcessEnvironment& extra, int timeout)
{
    const std::unique_ptr<QProcess> process = startAgain(role, extra);
    return finished(*process, timeout);
}

} // namespace Workshop
