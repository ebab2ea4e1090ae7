// The job sheet's byte comparison, offscreen, in Release:
//   - comparison window first paint: two 8 MiB files made as in bench_Files (about 9 700 zones), from the start of
//     the compare bar's task to the first paint of the byte comparison window's list, against `cmp -l` on the same
//     files with its output read through a pipe; goal: ratio <= 1.5;
//   - GUI stall during comparison: the longest gap between turns of a 1 ms timer while the bar compares two 64 MiB
//     files, against that comparison's own time; goal: ratio <= 0.25;
//   - selection drag in the comparison window: a drag over one zone's bytes, each step painted, in a window of 5 000
//     zones against one of a single zone; goal: ratio <= 1.5.
// Run by hand: bench_JobsCompare [repetitions]

#include "BenchSupport.h"
#include "support/ComparisonFiles.h"

#include "files/CompareBar.h"
#include "files/HexDiffView.h"
#include "files/RegionRow.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "library/FileStore.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/TuneFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

using BenchSupport::print;
using ComparisonFiles::medianMs;

namespace {

QString ms(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

// Notes the first paint of a widget.
class PaintWatch final : public QObject {
public:
    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until the bar's comparison of its pair has ended.
void awaitComparison(CompareBar& bar)
{
    QEventLoop loop;
    QObject::connect(&bar, &CompareBar::resultChanged, &loop, &QEventLoop::quit);
    loop.exec();
}

// A job holding the two files as its stock read and its tuned file.
std::shared_ptr<Job> jobWith(ModelContext& context, const QString& stock, const QString& tuned)
{
    auto job = std::make_shared<Job>();
    context.insert(job);
    if (!FileStore::add(stock, FileKind::original, FileOwner(job), FileStore::filesFolder(context))
        || !FileStore::add(tuned, FileKind::modified, FileOwner(job), FileStore::filesFolder(context))) {
        print(QStringLiteral("Copie des fichiers impossible"));
        std::exit(1);
    }
    return job;
}

// Zones of 64 bytes, the tuned file differing at every fifth byte.
FileStore::DiffResult zones(int count)
{
    FileStore::DiffResult result;
    for (int i = 0; i < count; ++i) {
        FileStore::DiffRegion zone;
        zone.offset = 0x100 * qint64(i);
        zone.length = FileStore::sampleBytes;
        for (int k = 0; k < FileStore::sampleBytes; ++k) {
            zone.before.append(char(k));
            zone.after.append(char(k % 5 == 0 ? ~k : k));
        }
        zone.changedBytes = (zone.length + 4) / 5;
        result.changedBytes += zone.changedBytes;
        result.regions.append(zone);
    }
    result.regionCount = count;
    result.sizeA = result.sizeB = 0x100 * qint64(count);
    return result;
}

void mouse(QWidget* target, QEvent::Type type, const QPointF& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A drag over every place of the first zone's stock bytes, each step painted before the next.
double dragMs(int count, int repetitions)
{
    HexDiffView view(zones(count), QStringLiteral("a.bin"), QStringLiteral("b.bin"));
    view.show();
    QListView* list = view.list();
    while (!list->indexAt(QPoint(0, 5)).isValid())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const RegionRow region(view.result().regions.first());
    const int length = int(region.text(RegionRow::Field::before).size());
    return medianMs(repetitions, [&] {
        mouse(list->viewport(), QEvent::MouseButtonPress, region.point(row, RegionRow::Field::before, 0));
        for (int place = 1; place <= length; ++place) {
            mouse(list->viewport(), QEvent::MouseMove, region.point(row, RegionRow::Field::before, place));
            QCoreApplication::processEvents();
        }
        mouse(list->viewport(), QEvent::MouseButtonRelease, region.point(row, RegionRow::Field::before, length));
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::load();
    AppStyle::install(app);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString library = dir.filePath(QStringLiteral("Mervalon/Local"));
    QDir().mkpath(library);
    const auto context = BenchSupport::openOrDie(library);
    const AppServices environment;

    // First paint of the window.
    const QString a = dir.filePath(QStringLiteral("a.bin"));
    const QString b = dir.filePath(QStringLiteral("b.bin"));
    const qint64 changed = ComparisonFiles::writePair(a, b, 8 << 20, 1);
    const double cmpMs = ComparisonFiles::cmpMs(repetitions, a, b, changed);
    if (changed < 0 || cmpMs < 0)
        return 1;

    const auto job = jobWith(*context, a, b);
    qint64 regions = 0;
    const double windowMs = medianMs(repetitions, [&] {
        QWidget host;
        auto* bar = new CompareBar(environment, context.get(), FileOwner(job), &host);
        awaitComparison(*bar);
        regions = bar->result() ? bar->result()->regionCount : -1;
        bar->showDiff();
        PaintWatch watch;
        bar->diffView()->list()->viewport()->installEventFilter(&watch);
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        bar->diffView()->list()->viewport()->removeEventFilter(&watch);
    });
    print(QStringLiteral("comparison window first paint: 8 MiB, %1 bytes changed in %2 zones, %3 from the task's start "
                         "against %4 for cmp -l through a pipe; ratio %5 (goal <= 1.5)")
              .arg(changed)
              .arg(regions)
              .arg(ms(windowMs), ms(cmpMs), QString::number(windowMs / cmpMs, 'f', 2)));

    // Stall of the interface.
    const QString bigA = dir.filePath(QStringLiteral("big-a.bin"));
    const QString bigB = dir.filePath(QStringLiteral("big-b.bin"));
    if (ComparisonFiles::writePair(bigA, bigB, 64 << 20, 3) < 0)
        return 1;
    const auto bigJob = jobWith(*context, bigA, bigB);
    QList<double> stalls;
    QList<double> comparisons;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        qint64 lastTurn = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        // A comparison of 64 MiB takes a few tens of milliseconds: a slower timer would measure its own period.
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTurn);
            lastTurn = now;
        });
        QWidget host;
        clock.start();
        ticker.start();
        auto* bar = new CompareBar(environment, context.get(), FileOwner(bigJob), &host);
        awaitComparison(*bar);
        const qint64 total = clock.nsecsElapsed();
        ticker.stop();
        longest = std::max(longest, total - lastTurn);
        stalls.append(double(longest) / 1e6);
        comparisons.append(double(total) / 1e6);
    }
    std::sort(stalls.begin(), stalls.end());
    std::sort(comparisons.begin(), comparisons.end());
    const double stall = stalls[stalls.size() / 2];
    const double comparison = comparisons[comparisons.size() / 2];
    print(QStringLiteral("GUI stall during comparison: 64 MiB, longest gap %1 between turns of a 1 ms timer during a "
                         "comparison of %2; ratio %3 (goal <= 0.25)")
              .arg(ms(stall), ms(comparison), QString::number(stall / comparison, 'f', 2)));

    // Selecting in the window.
    const double manyZones = dragMs(5000, repetitions);
    const double oneZone = dragMs(1, repetitions);
    print(QStringLiteral("selection drag in the comparison window: a drag over a zone's bytes, each step painted, %1 "
                         "among 5000 zones against %2 in a window of one zone; ratio %3 (goal <= 1.5)")
              .arg(ms(manyZones), ms(oneZone), QString::number(manyZones / oneZone, 'f', 2)));
    return 0;
}
