#pragma once

// The figures of the global search and of the event loop that bench_Screens prints beside its others: the search
// opened as soon as the window is painted, the longest wait of the event loop after the paint, the later keys of a
// word typed letter by letter, the first visit of each section with two processors, and the search at the paint and
// after the sections on two processors that other programs keep busy.

#include "BenchSupport.h"
#include "support/ProgramHarness.h"

#include "environment/AppSection.h"
#include "shell/ContentView.h"
#include "shell/SearchSheet.h"

#include "platform/SystemTimeZone.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace SearchFigures {

using namespace BenchSupport;
using namespace ProgramHarness;

// A goal line's end: the goal, and MISSED when the figure is beyond it, so that a run goes on to its end and a reader
// still finds every miss.
inline QString goal(double figure, double limit, const QString& limitText)
{
    return QStringLiteral("(goal <= %1)%2").arg(limitText, figure > limit ? QStringLiteral(" MISSED") : QString());
}

// The goals of the figures, in milliseconds but for the memory's, in megabytes. They depend on the library (the
// ten-year library, or that library several times over, with MERVALON_BENCH_TIMES set to how many) and on the
// processors: quiet, or kept busy by other programs (MERVALON_BENCH_BUSY set), which the program then shares, taking
// about twice as long for what it does alone.
struct Goals {
    double screen; // a section or a sheet, from the action until painted
    double firstKey; // the opening and first keys of a search, until repainted
    double laterKey; // a later key of a word typed in the global search
    double keystroke; // a character typed in a field
    double longestWait; // of the event loop while the search's texts are folded
    qint64 hitsComplete; // the global search's, after the paint
    double memory; // resident, after every section and sheet was shown
    double screensAdd; // the memory that the screens add

    static int times() { return std::max(1, qEnvironmentVariableIntValue("MERVALON_BENCH_TIMES")); }
    static bool busy() { return qEnvironmentVariableIsSet("MERVALON_BENCH_BUSY"); }

    static const Goals& current()
    {
        static const Goals goals = [] {
            const double memory = 250.0 * times();
            const double screensAdd = 64.0 * times();
            if (times() == 1)
                return busy() ? Goals{200, 150, 16, 32, 100, 60000, memory, screensAdd}
                              : Goals{100, 50, 8, 16, 50, 3000, memory, screensAdd};
            return busy() ? Goals{300, 200, 32, 32, 200, 60000, memory, screensAdd}
                          : Goals{150, 100, 16, 16, 100, 3000, memory, screensAdd};
        }();
        return goals;
    }
};

inline QString ratioLine(const QString& what, qint64 nanoseconds, double referenceMs)
{
    const double ratio = milliseconds(nanoseconds) / referenceMs;
    return QStringLiteral("%1: %2 ms; ratio %3 %4")
        .arg(what)
        .arg(milliseconds(nanoseconds), 0, 'f', 1)
        .arg(ratio, 0, 'f', 2)
        .arg(goal(ratio, 1, QStringLiteral("1")));
}

// The event loop run as the program runs it, with a timer due every millisecond beside its events: the time between
// two turns of that timer, less the millisecond, is how long an event kept the loop from anything else, such as a key.
class LoopProbe {
public:
    qint64 longest = 0;

    // Runs the loop until done() holds, false when that did not happen within ten seconds.
    bool runUntil(const std::function<bool()>& done)
    {
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer since;
        QElapsedTimer deadline;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, since.nsecsElapsed() - 1000000);
            since.restart();
            if (done() || deadline.elapsed() > 10000)
                loop.quit();
        });
        since.start();
        deadline.start();
        tick.start();
        loop.exec();
        return done();
    }

    // A call made here as an event would be handled, such as a key.
    qint64 call(const std::function<void()>& step)
    {
        QElapsedTimer timer;
        timer.start();
        step();
        const qint64 elapsed = timer.nsecsElapsed();
        longest = std::max(longest, elapsed);
        return elapsed;
    }

    // The time from the step until the widget (or a child of it) has been painted.
    qint64 untilPainted(QWidget* widget, const std::function<void()>& step, const QString& what)
    {
        watch()->watched = widget;
        watch()->painted = false;
        QElapsedTimer timer;
        timer.start();
        call(step);
        if (!runUntil([] { return watch()->painted; })) {
            print(QStringLiteral("%1 was not painted.").arg(what));
            std::exit(1);
        }
        return timer.nsecsElapsed();
    }
};

// Opens the global search as soon as the main window is painted, types one key, then the rest of a word letter by
// letter while the search's texts are still being folded, and watches the event loop until three seconds after the
// paint; prints each figure against its goal (the opening and the first key against keyGoal, the later keys against
// laterGoal, the longest wait against waitGoal), its label begun by what, and when the hits were complete, against
// waitForHits milliseconds after the paint (MISSED when they were not complete by then). False when the hits, once
// complete, are not the most the search shows.
inline bool searchAtPaint(
    ContentView* content, const QString& what, double keyGoal, double laterGoal, double waitGoal, qint64 waitForHits)
{
    QElapsedTimer sincePaint;
    sincePaint.start();
    LoopProbe probe;
    SearchSheet* sheet = nullptr;
    // The sheet is made by the call; its paint is what is waited for.
    watch()->watched = nullptr;
    QElapsedTimer opening;
    opening.start();
    probe.call([&] {
        content->showSearch();
        sheet = content->searchSheet();
        watch()->watched = sheet;
        watch()->painted = false;
    });
    if (!probe.runUntil([] { return watch()->painted; })) {
        print(QStringLiteral("The global search was not painted."));
        return false;
    }
    const qint64 open = opening.nsecsElapsed();
    const qint64 key = probe.untilPainted(
        sheet, [&] { typeKey(sheet->field(), u'd'); }, QStringLiteral("The global search"));
    const bool folding = !sheet->complete();
    QList<qint64> later;
    for (const QChar letter : QStringLiteral("ubois")) {
        later << probe.untilPainted(
            sheet, [&] { typeKey(sheet->field(), letter); }, QStringLiteral("The global search"));
    }
    qint64 complete = -1;
    probe.runUntil([&] {
        if (complete < 0 && sheet->complete())
            complete = sincePaint.elapsed();
        return sincePaint.elapsed() >= 3000;
    });
    const qint64 longest = probe.longest;
    while (complete < 0 && sincePaint.elapsed() < waitForHits) {
        if (probe.runUntil([&] { return sheet->complete() || sincePaint.elapsed() >= waitForHits; })
            && sheet->complete())
            complete = sincePaint.elapsed();
    }
    print(ratioLine(
        what + QStringLiteral("global search opened as the window is painted, until painted"), open, keyGoal));
    print(ratioLine(
        what + QStringLiteral("global search opened at the paint, first key (\"d\") until repainted"), key, keyGoal));
    // Whether the texts were still being folded as the first key was searched: the later keys then narrow from a
    // search that is not complete.
    print(ratioLine(what
            + QStringLiteral("global search opened at the paint, a later key of \"dubois\" typed letter by letter "
                             "until repainted (median of 5, %1)")
                  .arg(folding ? QStringLiteral("its texts still being folded") : QStringLiteral("its texts folded")),
        median(later), laterGoal));
    print(ratioLine(what
            + QStringLiteral("longest wait of the event loop in the first 3 s after the paint (search opened and "
                             "typed in at the paint)"),
        longest, waitGoal));
    const QString hitsWhat = what + QStringLiteral("global search opened and typed in at the paint, hits complete");
    if (complete < 0)
        print(
            QStringLiteral("%1: not within %2 ms of the paint (goal <= %2 ms) MISSED").arg(hitsWhat).arg(waitForHits));
    else
        print(QStringLiteral("%1: %2 ms after the paint %3")
                  .arg(hitsWhat)
                  .arg(complete)
                  .arg(goal(double(complete), double(waitForHits), QStringLiteral("%1 ms").arg(waitForHits))));
    if (complete >= 0 && sheet->hits().size() != GlobalSearch::maxHits) {
        print(QStringLiteral("The global search found %1 hits.").arg(sheet->hits().size()));
        return false;
    }
    sheet->reject();
    QCoreApplication::processEvents();
    return true;
}

// The child that opens the global search as soon as the main window is painted.
inline int atPaint(int argc, char** argv)
{
    SystemTimeZone::pin();
    QApplication application(argc, argv);
    Program program(application);
    ContentView* content = program.start(false);
    const Goals& goals = Goals::current();
    return searchAtPaint(content, QString(), goals.firstKey, goals.laterKey, goals.longestWait, goals.hitsComplete) ? 0
                                                                                                                    : 1;
}

// The median time of the keys after the first of each word, typed letter by letter in a global search opened anew,
// each until the sheet has been repainted, over three rounds; the hits are complete before the first key. Beside it,
// the median time of a search of the same queries over every record, as each key was searched before it looked among
// the matches of the key before.
inline std::pair<qint64, qint64> laterKeys(ContentView* content, const QStringList& words)
{
    LoopProbe probe;
    QList<qint64> keys;
    QList<qint64> everyRecord;
    for (int round = 0; round < 3; ++round) {
        for (const QString& word : words) {
            content->showSearch();
            SearchSheet* sheet = content->searchSheet();
            watch()->watched = sheet;
            watch()->painted = false;
            expectPainted(QStringLiteral("The global search"));
            typeKey(sheet->field(), word.front());
            // A larger library's texts may take longer to fold than a run of the probe lasts.
            for (int wait = 0; !sheet->complete() && wait < 12; ++wait)
                probe.runUntil([sheet] { return sheet->complete(); });
            if (!sheet->complete()) {
                print(QStringLiteral("The global search's hits were not complete."));
                std::exit(1);
            }
            for (qsizetype i = 1; i < word.size(); ++i) {
                watch()->watched = sheet;
                watch()->painted = false;
                QElapsedTimer timer;
                timer.start();
                typeKey(sheet->field(), word.at(i));
                expectPainted(QStringLiteral("The global search"));
                keys << timer.nsecsElapsed();
                GlobalSearch::Narrowing scratch;
                timer.restart();
                const auto hits = GlobalSearch::findIn(sheet->query(), *content->context(), nullptr, &scratch);
                everyRecord << timer.nsecsElapsed();
                if (hits != sheet->hits()) {
                    print(QStringLiteral("The global search found other hits for \"%1\".").arg(sheet->query()));
                    std::exit(1);
                }
            }
            sheet->reject();
            QCoreApplication::processEvents();
        }
    }
    return {median(keys), median(everyRecord)};
}

// The time from setSection until the events are handled and the section has been painted.
inline qint64 visit(ContentView* content, AppSection section)
{
    watch()->watched = content;
    watch()->painted = false;
    QElapsedTimer timer;
    timer.start();
    content->setSection(section);
    expectPainted(sectionTitle(section));
    return timer.nsecsElapsed();
}

// Keeps this process on the first two processors it may use, before any thread is made.
inline void pinToTwoProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    }
    sched_setaffinity(0, sizeof(two), &two);
}

// The child that starts the program on two processors and shows each section once.
inline int firstVisitsOnTwo(int argc, char** argv)
{
    pinToTwoProcessors();
    SystemTimeZone::pin();
    QApplication application(argc, argv);
    Program program(application);
    ContentView* content = program.start();
    QMainWindow* window = program.assembly->app().window();
    window->resize(1400, 900 + (window->height() - content->height()));
    expectPainted(QStringLiteral("The resized window"));
    for (const AppSection section : {AppSection::clients, AppSection::vehicles, AppSection::jobs, AppSection::billing,
             AppSection::agenda, AppSection::accounting, AppSection::dashboard}) {
        print(ratioLine(
            QStringLiteral("two processors, section %1, first visit until painted").arg(sectionTitle(section)),
            visit(content, section), Goals::current().screen));
    }
    return 0;
}

// Processes that keep the processors this one may use busy, as other programs on a busy laptop would: each turns
// at the same priority as the window's thread until it is killed, with this process's affinity.
class Hog {
public:
    static constexpr const char* role = "--hog";

    Hog(const QString& program, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
            process.start(program, {QString::fromLatin1(role)});
            if (!process.waitForStarted()) {
                print(QStringLiteral("The CPU hog did not start."));
                std::exit(1);
            }
        }
    }
    ~Hog()
    {
        for (const auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    Hog(const Hog&) = delete;
    Hog& operator=(const Hog&) = delete;

    // What a hog process runs.
    [[noreturn]] static void turn()
    {
        volatile quint64 turns = 0;
        for (;;)
            turns = turns + 1;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The time from the first key typed in a global search opened afresh until the sheet has been repainted.
inline qint64 globalSearchFirstKey(ContentView* content)
{
    content->showSearch();
    SearchSheet* sheet = content->searchSheet();
    watch()->watched = sheet;
    watch()->painted = false;
    expectPainted(QStringLiteral("The global search"));
    watch()->painted = false;
    QElapsedTimer timer;
    timer.start();
    typeKey(sheet->field(), u'd');
    expectPainted(QStringLiteral("The global search"));
    const qint64 elapsed = timer.nsecsElapsed();
    sheet->reject();
    QCoreApplication::processEvents();
    return elapsed;
}

// The child that runs, on two processors kept busy by a hog of two processes, the global search opened and typed
// in at the paint, then the first key of the global search after every section was shown.
inline int searchWithHogOnTwo(int argc, char** argv)
{
    pinToTwoProcessors();
    SystemTimeZone::pin();
    QApplication application(argc, argv);
    const Hog hog(QCoreApplication::applicationFilePath(), 2);
    Program program(application);
    ContentView* content = program.start(false);
    const QString what = QStringLiteral("two processors with a CPU hog, ");
    // Its goals are those of processors kept busy; with other programs keeping them busy too, twice as long, at most
    // 150 ms for a first key and 100 ms for the longest wait, as for the other figures.
    const double keyGoal = Goals::busy() ? 150 : 100;
    const double laterGoal = Goals::busy() ? 32 : 16;
    if (!searchAtPaint(content, what, keyGoal, laterGoal, 100, 60000))
        return 1;
    QMainWindow* window = program.assembly->app().window();
    window->resize(1400, 900 + (window->height() - content->height()));
    expectPainted(QStringLiteral("The resized window"));
    for (const AppSection section : {AppSection::clients, AppSection::vehicles, AppSection::jobs, AppSection::billing,
             AppSection::agenda, AppSection::accounting, AppSection::dashboard})
        (void)visit(content, section);
    print(ratioLine(what
            + QStringLiteral("global search after every section was shown, first key (\"d\") until "
                             "repainted"),
        globalSearchFirstKey(content), keyGoal));
    return 0;
}

} // namespace SearchFigures
