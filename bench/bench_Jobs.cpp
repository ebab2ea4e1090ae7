// The jobs screen over a busy workshop's ten years.
//
//   bench_Jobs [folder]
//
// Generates the library in the folder (a temporary one by default) in a child process, so that the generation's own
// memory stays out of the figures, opens it, and prints:
//  - the memory the jobs screen adds: the peak memory before and after showing the screen with a job open;
//  - the filter per keystroke: "peugeot" typed key by key into the screen's search field, each key timed until the
//    list has repainted (median of the keys, and the first key apart), against a plain loop over the same jobs
//    joining the seven fields and testing them case-insensitively.
// Run it offscreen (QT_QPA_PLATFORM=offscreen) in a Release build.

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "environment/Navigator.h"
#include "jobs/JobsView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "queries/JobList.h"
#include "queries/RecordListModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace BenchSupport;

namespace {

void typeKey(QLineEdit* line, QChar key)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(line, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(line, &release);
}

void clear(QLineEdit* line, QWidget* viewport)
{
    line->clear();
    QCoreApplication::processEvents();
    viewport->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    if (TenYearLibrary::generateIfAsked(argc, argv))
        return 0;

    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTemporaryDir temporary;
    const QString busy = QDir(arguments.size() > 1 ? arguments.at(1) : temporary.path()).filePath("busy");
    if (!QFileInfo::exists(QDir(busy).filePath(ModelContext::storeFileName))) {
        QDir().mkpath(busy);
        if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate"), busy}) != 0) {
            print(QStringLiteral("The library could not be generated."));
            return 1;
        }
    }
    Fonts::load();
    AppStyle::install(app);
    auto context = openOrDie(busy);
    const auto jobs = context->fetch<Job>();
    print(QStringLiteral("Library: %1 jobs").arg(jobs.size()));

    // Memory first, before the measures below raise the peak.
    const qint64 peakBefore = statusKilobytes("VmHWM:");
    const qint64 residentBefore = statusKilobytes("VmRSS:");
    Navigator navigator;
    auto* screen = new JobsView({}, {}, context.get(), &navigator);
    screen->resize(1400, 880);
    screen->show();
    QCoreApplication::processEvents();
    screen->setSelection(screen->model()->at<Job>(0));
    QCoreApplication::processEvents();
    screen->repaint();
    QCoreApplication::processEvents();
    const qint64 peakAfter = statusKilobytes("VmHWM:");
    const qint64 residentAfter = statusKilobytes("VmRSS:");
    print(QStringLiteral("memory added by the jobs screen: %1 MB (goal <= 64 MB)")
              .arg(double(peakAfter - peakBefore) / 1024.0, 0, 'f', 1));
    print(QStringLiteral("  (resident memory %1 MB before, %2 MB with the screen and a job open)")
              .arg(double(residentBefore) / 1024.0, 0, 'f', 1)
              .arg(double(residentAfter) / 1024.0, 0, 'f', 1));

    QLineEdit* line = screen->findChild<SearchField*>(QStringLiteral("jobSearch"))->lineEdit();
    QWidget* viewport = screen->list()->viewport();
    const QString word = QStringLiteral("peugeot");
    QList<qint64> screenRuns;
    QList<qint64> firstKeys;
    QList<qint64> loopRuns;
    qsizetype disagreements = 0;
    for (int round = 0; round < 5; ++round) {
        clear(line, viewport);
        for (qsizetype length = 1; length <= word.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            typeKey(line, word.at(length - 1));
            QCoreApplication::processEvents();
            viewport->repaint();
            const qint64 elapsed = timer.nsecsElapsed();
            screenRuns << elapsed;
            if (length == 1)
                firstKeys << elapsed;

            const QString query = word.left(length);
            timer.restart();
            qsizetype kept = 0;
            for (const auto& job : jobs)
                if (JobList::searchText(*job).contains(query, Qt::CaseInsensitive))
                    ++kept;
            loopRuns << timer.nsecsElapsed();
            if (kept != screen->model()->rowCount())
                ++disagreements;
        }
    }
    if (disagreements != 0)
        print(QStringLiteral("The screen and the loop disagree on %1 keys.").arg(disagreements));
    print(QStringLiteral("filter per keystroke: %1 ms per key until the list has repainted (first key %2 ms), %3 ms "
                         "for a plain loop; ratio %4 (goal <= 2)")
              .arg(milliseconds(median(screenRuns)), 0, 'f', 2)
              .arg(milliseconds(median(firstKeys)), 0, 'f', 2)
              .arg(milliseconds(median(loopRuns)), 0, 'f', 2)
              .arg(double(median(screenRuns)) / double(median(loopRuns)), 0, 'f', 3));
    delete screen;
    return 0;
}
