/*
 * Runs the built program as a child process with chosen arguments and checks its exit status,
 * standard output and error output. A Machine supplies the child's environment and a temporary
 * folder tree; its start() hands the result back as a Start, and its contents() tells what lies on
 * the disk afterwards. One test goes through a table of arguments, with a new Machine for each
 * row. The other keeps a RunningInstance listening in the test process itself, on the child's
 * runtime folder, and counts the activation requests that reach it.
 */
#include "platform/RunningInstance.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program itself, started from a terminal of a machine without a display, in a home where nothing exists yet.
struct Start {
    // A run that outlasts the wait in start() keeps these first values, so a check for status 0 or
    // 2 fails on it.
    int status = -1;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    QString output;
    QString errors;
};

class Machine {
public:
    Machine()
    {
        QDir().mkpath(home());
        QDir().mkpath(runtime());
        // The XDG base directory specification wants this folder open to its owner alone, mode
        // 0700, and Qt checks that when it looks the folder up.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: inherited from the test run, it would choose a platform for
        // the child without any option.
        for (const QString& display :
            {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
            m_environment.remove(display);
        // The XDG variables take precedence over HOME. Left as inherited, they could lead the
        // child's files outside m_root, where contents() does not look.
        m_environment.insert(QStringLiteral("HOME"), home());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    }

    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    QString runtime() const { return m_root.filePath(QStringLiteral("runtime")); }

    Start start(const QStringList& arguments) const
    {
        // Returning on the timeout destroys a QProcess that is still running, which kills the
        // child.
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral(MERVALON_APP_PATH), arguments);
        Start start;
        // This process's events are served meanwhile: a copy of the program running here may be asked something.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 120000))
            return start;
        start.status = process.exitCode();
        start.exit = process.exitStatus();
        start.output = QString::fromUtf8(process.readAllStandardOutput());
        start.errors = QString::fromUtf8(process.readAllStandardError());
        return start;
    }

    // Everything below the home and the runtime folder.
    QStringList contents() const
    {
        QStringList found;
        // Hidden takes in names such as .config and .cache, System takes in sockets; without these
        // flags such entries would go unnoticed.
        QDirIterator it(m_root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        // QDirIterator promises no order, and the caller compares with a fixed list in which
        // "home" comes before "runtime".
        found.sort();
        return found;
    }

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

} // namespace

class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    // Help and version are answered on the standard output with status 0, a wrong option or word on the error output
    // with status 2 and a hint to the help; the options Qt reads are let through. None of it needs a display, and
    // nothing is made in the home.
    void answersBeforeAnythingIsMade_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // Both lists hold fragments that must each appear somewhere in their stream; an empty list
        // means that the stream must be empty.
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QStringList>("errors");

        const QStringList version{QStringLiteral("Mervalon " MERVALON_VERSION " bêta (" MERVALON_BUILD_NUMBER ")\n")};
        const QStringList help{QStringLiteral("Usage : mervalon [OPTION]…\n"), QStringLiteral("-h, --help"),
            QStringLiteral("-v, --version"), QStringLiteral("-platform")};
        const QStringList none;
        // The leading line break is part of the match, so the hint has to begin on a line of its
        // own.
        const QString hint = QStringLiteral("\nEssayez « mervalon --help » pour connaître les options.\n");
        const auto refused = [&](const QString& what) {
            return QStringList{QStringLiteral("mervalon : ") + what, hint};
        };

        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << version << none;
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << version << none;
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << help << none;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << help << none;
        // Three forms to step over before --version: a value in the next word, a value after "=",
        // and no value. "offscreen" must not count as an unexpected word.
        QTest::newRow("after Qt's options") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
            QStringLiteral("--style=Fusion"), QStringLiteral("-reverse"), QStringLiteral("--version")}
                                            << 0 << version << none;
        QTest::newRow("help before version")
            << QStringList{QStringLiteral("--help"), QStringLiteral("--version")} << 0 << help << none;
        QTest::newRow("an unknown option") << QStringList{QStringLiteral("--verbose")} << 2 << none
                                           << refused(QStringLiteral("option inconnue « --verbose »"));
        // The wrong option wins although help is asked after it: status 2 and nothing on the
        // standard output.
        QTest::newRow("an unknown letter") << QStringList{QStringLiteral("-x"), QStringLiteral("--help")} << 2 << none
                                           << refused(QStringLiteral("option inconnue « -x »"));
        QTest::newRow("a value missing") << QStringList{QStringLiteral("-platform")} << 2 << none
                                         << refused(QStringLiteral("l’option « -platform » demande une valeur"));
        // The message names the option alone, without the "=2" that was typed.
        QTest::newRow("a value not taken") << QStringList{QStringLiteral("--version=2")} << 2 << none
                                           << refused(QStringLiteral("l’option « --version » ne prend pas de valeur"));
        QTest::newRow("a word") << QStringList{QStringLiteral("facture.pdf")} << 2 << none
                                << refused(QStringLiteral("argument inattendu « facture.pdf »"));
    }
    void answersBeforeAnythingIsMade()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, output);
        QFETCH(QStringList, errors);
        const Machine machine;

        const Start start = machine.start(arguments);
        QCOMPARE(start.exit, QProcess::NormalExit);
        QCOMPARE(start.status, status);
        // The loop below checks nothing for an empty list, so silence needs a comparison of its
        // own.
        if (output.isEmpty())
            QCOMPARE(start.output, QString());
        for (const QString& part : output)
            QVERIFY2(start.output.contains(part), qPrintable(start.output));
        if (errors.isEmpty())
            QCOMPARE(start.errors, QString());
        for (const QString& part : errors)
            QVERIFY2(start.errors.contains(part), qPrintable(start.errors));
        // Just the two folders the constructor made: a settings file, a cache or a socket left
        // behind would lengthen the list.
        QCOMPARE(machine.contents(), QStringList({machine.home(), machine.runtime()}));
    }

    // With a copy running for the user, the options are still answered by the start itself: the copy is not asked to
    // come to the front.
    void answeredWhileACopyRuns()
    {
        const Machine machine;
        // Set before the RunningInstance is made, so that this process and the child use the same
        // runtime folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(machine.runtime()));
        // Declared after machine, hence destroyed before the temporary folder is removed.
        RunningInstance running;
        QVERIFY(running.listen());
        QSignalSpy asked(&running, &RunningInstance::activationRequested);

        const Start version = machine.start({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QVERIFY(version.output.startsWith(QStringLiteral("Mervalon ")));
        const Start help = machine.start({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.output.startsWith(QStringLiteral("Usage : ")));
        const Start wrong = machine.start({QStringLiteral("--bogus")});
        QCOMPARE(wrong.status, 2);
        QVERIFY(wrong.errors.contains(QStringLiteral("« --bogus »")));
        // The spy has counted since before the first start, so this covers the three starts
        // together.
        QCOMPARE(asked.count(), 0);

        // A start without an option of its own does ask it, once Qt's option has given it a screen.
        const Start plain = machine.start({QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QCOMPARE(plain.exit, QProcess::NormalExit);
        QCOMPARE(plain.status, 0);
        // The child may have ended before its request is handled here, so the count is awaited.
        QTRY_COMPARE(asked.count(), 1);
    }
};

// A QCoreApplication is enough: the test needs an event loop but no display of its own.
QTEST_GUILESS_MAIN(TestStartOptions)

#include "tst_StartOptions.moc"
