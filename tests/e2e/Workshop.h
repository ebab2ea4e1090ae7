#pragma once

#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "MemorySecretStore.h"

#include "shell/AppAssembly.h"
#include "shell/MervalonApp.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <memory>

class AuthStore;

// One computer of the workshop: the program as main assembles it, in the home this process was started with. Only
// what lies outside the program is the test's: the file panels answered in advance, the desktop that remembers what
// it was asked to open, the keyring kept in memory, and a network that reaches nothing but this machine (the
// account server, when there is one, is the test's fake server).
class Computer {
public:
    Computer();
    ~Computer();

    // Starts the program: the window shown, as after a double click.
    void start();
    // "Quitter Mervalon" from the menu, then the end of the process's assembly, as when the program exits.
    void quit();

    MervalonApp& app() const { return m_assembly->app(); }
    QWidget* window() const;
    AuthStore& auth() const;
    bool running() const { return bool(m_assembly); }

    FakePanels panels;
    // The program's own file panels, as main has them, instead of the answered ones: a person chooses in them.
    bool filePanels = false;
    FakeWorkspace workspace;
    MemorySecretStore secrets;
    QNetworkAccessManager network;
    QList<QUrl> opened;
    // How long a second of the synchronisation's plan lasts, in seconds, from the next start.
    double timeScale = 1.0;

private:
    std::unique_ptr<AppAssembly> m_assembly;
};

namespace Workshop {

// The home of this process: HOME and the XDG folders all inside it. The first process of a test makes a fresh one;
// a process started again by runAgain keeps the one it was given. Called by main before the application exists.
void prepareHome();
QString home();

// The name this process was started again under by runAgain; empty for the first process.
QString role();

// Starts the same test program again as another process in the same home, under the role, with more environment;
// waits (serving this process's events, so a fake server here keeps answering) and returns its exit code. Its output
// goes to this process's output.
int runAgain(const QString& role, const QProcessEnvironment& extra = {}, int timeout = 240000);

// The same, without waiting: the process runs beside this one until finished() sees it end.
std::unique_ptr<QProcess> startAgain(const QString& role, const QProcessEnvironment& extra = {});
// Waits for the process's end, serving this process's events; its exit code, or a negative number when it did not
// end in time or crashed.
int finished(QProcess& process, int timeout = 240000);

// The folder where the test keeps what the day's panels write and read (PDFs, exports, the files it drops).
QString desk();

// The files of the open library's folder that have that name, wherever they are stored.
QStringList storedFiles(const QString& name);

} // namespace Workshop

// A test program of the workshop: the first process runs First; a process started again by runAgain runs Again.
#define MERVALON_E2E_MAIN(First, Again)                                                                                \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        Workshop::prepareHome();                                                                                       \
        QApplication application(argc, argv);                                                                          \
        if (Workshop::role().isEmpty()) {                                                                              \
            First test;                                                                                                \
            return QTest::qExec(&test, argc, argv);                                                                    \
        }                                                                                                              \
        Again test;                                                                                                    \
        return QTest::qExec(&test, QStringList{QString::fromLocal8Bit(argv[0])});                                      \
    }
