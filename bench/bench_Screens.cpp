// The screens of the program over a busy workshop's ten years, as the user meets them.
//
//   bench_Screens [folder] [--busy]
//
// Makes a home in the folder (a temporary one by default) whose local library is the ten-year library (generated in
// a child process, kept when the folder already holds one made this week), starts the program there as main assembles
// it, in the local mode, offscreen, and prints the figures below against the goals of a quiet machine. With --busy, the
// processors it runs on are taken to be kept busy by other programs (stress-ng --cpu 2 on the two processors of
// taskset, say): every line then begins with "busy processors", against goals twice as long, at most 150 ms for the
// first key of a search and 100 ms for the longest wait of the event loop. The figures:
//  - for each section, two rounds, the time from setSection until the events are handled and the new screen has
//    been painted, against 100 ms;
//  - the first key typed in the search of Clients and of Véhicules, until the screen has been repainted, against 50 ms;
//  - the global search opened as soon as the window is painted, until painted, and its first key until repainted,
//    against 50 ms, the later keys of a word typed then letter by letter while its texts are still being folded,
//    against 8 ms, the longest wait of the event loop in the first three seconds after the paint, against 50 ms, and
//    when its hits were complete, against 3 s after the paint;
//  - the first visit of each section in a program kept on two processors, against 100 ms;
//  - on two processors kept busy by two processes that turn without end (a CPU hog, as other programs on a busy
//    laptop), the global search opened and typed in at the paint and the longest wait of the event loop after the
//    paint, then the first key of the global search after every section was shown, against 100 ms;
//  - the global search: its first key ever (one letter) and the next (two letters), then the same keys in a search
//    opened anew (median of 5), until the sheet has been repainted with their hits, against 50 ms (while its texts
//    are still being folded, the line also says when the first key's search had gone over every text folded by then);
//    the keys after the first of a word typed letter by letter (median of 30), against 8 ms;
//  - the job sheet: its first open, the open of another job (median of 10) and a page-down in the job list (median of
//    10), each until the sheet has been painted, against 100 ms;
//  - for the job sheet, the document editor, the client editor and the send-mail sheet, the time from one typed
//    character until the field has been repainted (median of 15 keys), against 16 ms;
//  - for a document of 200 lines, the time it takes to open in the editor, against 100 ms, one digit typed in a
//    line's unit price until repainted and one letter that wraps a line's description onto a second line until
//    repainted (median of 15 keys each), against 16 ms;
//  - the resident memory after every section was shown, and after every section and sheet, against 250 MB; the
//    memory the screens add: after every section and sheet was shown, against the moment the main window of the
//    opened library began to be made;
//  - the start of the program (a child process, from its launch until its main window of the library is painted)
//    against the load of the library alone (a child process that only opens the store), median of three each.
// Then the same figures over four times the library (made in the folder's "four-times"), the start of the program and
// the search beside its own hog aside, in lines that begin with "4×": against 150 ms for a section or a sheet, 100 ms
// for the first keys of a search and the longest wait, 16 ms for a later key and a character typed in a field, 3 s for
// the search's hits; each such figure is followed by its ratio to the same figure at one time, against 4.
// Every figure is printed twice, from child processes with TZ=Europe/Brussels and from one with TZ unset (where the C
// library would look at the system's zone file at each conversion), each line saying which. A figure beyond its goal
// ends its line with MISSED, and the run goes on to its end; a child that fails (a screen not painted, hits that are
// not the search's) is said, the others still run, and the benchmark then exits with 1. Run it in a Release build. With
// MERVALON_BENCH_SCREENS_ONLY set, the start of the program is left out.

#include "BenchSupport.h"
#include "support/ProgramHarness.h"
#include "support/SearchFigures.h"
#include "support/TenYearLibrary.h"

#include "billing/BillingView.h"
#include "billing/DocumentDetailView.h"
#include "billing/DocumentLineRow.h"
#include "billing/DocumentLinesSection.h"
#include "billing/DocumentLinesView.h"
#include "clients/ClientEditor.h"
#include "clients/ClientsView.h"
#include "environment/AppSection.h"
#include "jobs/JobDetailView.h"
#include "jobs/JobsView.h"
#include "kit/EuroField.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "mail/SendMailSheet.h"
#include "shell/AppAssembly.h"
#include "shell/ContentView.h"
#include "shell/MervalonApp.h"
#include "shell/SearchSheet.h"
#include "vehicles/VehiclesView.h"

#include "account/AuthStore.h"
#include "account/SecretStore.h"
#include "library/FileStore.h"
#include "library/Library.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Settings.h"
#include "platform/SystemTimeZone.h"
#include "queries/RecordListModel.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using namespace BenchSupport;
using namespace ProgramHarness;
using SearchFigures::ratioLine;

namespace {

constexpr const char* launchVariable = "MERVALON_BENCH_LAUNCH_MS";
// A name many clients share, and a plate typed without its dashes.
const QStringList laterWords{QStringLiteral("dubois"), QStringLiteral("1abc12")};

// The median time from one typed character in the field until it has been repainted. The characters are taken from
// the word in turn; beforeKey, when given, runs (and its repaint is waited for) before each timed character. Without
// beforeKey, the typed characters are erased afterwards, as the fields write through to the library: a library kept
// between runs would otherwise gather them, and its names and notes grow longer at each run.
qint64 keystroke(QWidget* field, const QString& what, const QString& word = QStringLiteral("reprogramm"),
    const std::function<void()>& beforeKey = {})
{
    expectPainted(what);
    for (QWidget* above = field->parentWidget(); above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
            scroll->ensureWidgetVisible(field);
            break;
        }
    }
    field->setFocus();
    expectPainted(what);
    const QString original = fieldText(field);
    QWidget* painted = field;
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        painted = text->viewport();
    QList<qint64> runs;
    for (int i = 0; i < 15; ++i) {
        if (beforeKey) {
            beforeKey();
            settleUntilPainted();
        }
        watch()->watched = painted;
        watch()->painted = false;
        QElapsedTimer timer;
        timer.start();
        typeKey(field, word.at(i % word.size()));
        expectPainted(what);
        runs << timer.nsecsElapsed();
    }
    if (!beforeKey) {
        for (int i = 0; i < runs.size(); ++i)
            pressKey(field, Qt::Key_Backspace);
        if (fieldText(field) != original) {
            print(QStringLiteral("%1 kept the typed characters.").arg(what));
            std::exit(1);
        }
    }
    return median(runs);
}

// The time from the first key typed in the section's search until the screen has been repainted.
qint64 firstSearchKey(ContentView* content, AppSection section, const QString& field, QChar key)
{
    watch()->watched = content;
    watch()->painted = false;
    content->setSection(section);
    expectPainted(sectionTitle(section));
    auto* search = content->detail()->findChild<SearchField*>(field);
    if (!search) {
        print(QStringLiteral("%1 has no search.").arg(sectionTitle(section)));
        std::exit(1);
    }
    // The list is filtered as the key is handled; the screen is watched, as a key that keeps every row repaints no
    // row.
    watch()->watched = content->detail();
    watch()->painted = false;
    QElapsedTimer timer;
    timer.start();
    typeKey(search->lineEdit(), key);
    expectPainted(sectionTitle(section));
    const qint64 elapsed = timer.nsecsElapsed();
    search->lineEdit()->clear();
    expectPainted(sectionTitle(section));
    return elapsed;
}

// The times of a one-letter and a two-letter query typed in a global search opened afresh, each until the sheet has
// been repainted.
// One key of the global search: until the sheet was repainted with the key's hits, and until nothing more was
// waiting, its search having gone on over every text folded by then, while the search's texts are still being folded.
struct SearchKey {
    qint64 painted;
    qint64 settled;
};

// The first key ("d") and the next ("u") typed in the global search opened anew.
std::pair<SearchKey, SearchKey> globalSearchKeys(ContentView* content)
{
    content->showSearch();
    SearchSheet* sheet = content->searchSheet();
    watch()->watched = sheet;
    watch()->painted = false;
    expectPainted(QStringLiteral("The global search"));
    QList<SearchKey> keys;
    for (const QChar key : {u'd', u'u'}) {
        watch()->watched = sheet;
        watch()->painted = false;
        QElapsedTimer timer;
        timer.start();
        typeKey(sheet->field(), key);
        if (!untilPainted()) {
            print(QStringLiteral("The global search was not painted."));
            std::exit(1);
        }
        const qint64 painted = timer.nsecsElapsed();
        expectPainted(QStringLiteral("The global search"));
        keys << SearchKey{painted, timer.nsecsElapsed()};
    }
    if (sheet->hits().size() != GlobalSearch::maxHits) {
        print(QStringLiteral("The global search found %1 hits.").arg(sheet->hits().size()));
        std::exit(1);
    }
    sheet->reject();
    QCoreApplication::processEvents();
    return {keys.at(0), keys.at(1)};
}

// The time from the action until the jobs screen's detail has been painted.
template <typename Action> qint64 untilSheetPainted(JobsView* jobs, Action action)
{
    watch()->watched = jobs;
    watch()->painted = false;
    QElapsedTimer timer;
    timer.start();
    action();
    expectPainted(QStringLiteral("The job sheet"));
    return timer.nsecsElapsed();
}

template <typename T> T* findOrDie(QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found) {
        print(QStringLiteral("%1 not found.").arg(name));
        std::exit(1);
    }
    return found;
}

// A draft of 200 lines for a client of the library, as a long quote of a whole fleet is.
std::shared_ptr<BillingDocument> longDraft(ModelContext& context, const std::shared_ptr<Client>& client)
{
    auto draft = std::make_shared<BillingDocument>(DocumentKind::quote);
    context.insert(draft);
    draft->setClient(client);
    QList<DocumentLine> lines;
    for (int index = 0; index < 200; ++index) {
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation stage %1, véhicule %2 — lecture, écriture et essai routier")
                               .arg(1 + index % 3)
                               .arg(index + 1);
        line.quantity = 1 + index % 4;
        line.unitCents = 37190 + 455 * index;
        line.vatRate = index % 5 == 0 ? 6 : 21;
        line.discountPercent = index % 7 == 0 ? 10 : 0;
        lines.append(line);
    }
    draft->setLines(lines);
    return draft;
}

// The 200-line document: opened from the billing list until the editor is painted, against 100 ms; one digit typed in
// the unit price of a line in its middle until repainted (its amount and the totals change), against 16 ms.
void longDocumentFigures(ContentView* content, const std::shared_ptr<Client>& client)
{
    const SearchFigures::Goals& goals = SearchFigures::Goals::current();
    const auto draft = longDraft(*content->context(), client);
    content->setSection(AppSection::billing);
    auto* billing = qobject_cast<BillingView*>(content->detail());
    billing->setSelection(nullptr);
    watch()->watched = content;
    watch()->painted = false;
    expectPainted(QStringLiteral("The billing list"));

    watch()->watched = content;
    watch()->painted = false;
    QElapsedTimer timer;
    timer.start();
    billing->setSelection(draft);
    expectPainted(QStringLiteral("The 200-line document"));
    print(ratioLine(QStringLiteral("200-line document: open, from the selection until the editor is painted"),
        timer.nsecsElapsed(), goals.screen));

    // Editors shown before stay, hidden, until the event loop deletes them.
    DocumentLinesSection* lines = nullptr;
    for (DocumentDetailView* editor : billing->findChildren<DocumentDetailView*>()) {
        if (editor->document() == draft)
            lines = editor->linesSection();
    }
    if (!lines) {
        print(QStringLiteral("The editor of the 200-line document was not found."));
        std::exit(1);
    }
    lines->view()->editRow(100);
    QLineEdit* price = lines->editor()->unitPrice()->lineEdit();
    print(ratioLine(QStringLiteral("200-line document: one key, a digit typed in a line's unit price until repainted"),
        keystroke(price, QStringLiteral("The 200-line document"), QStringLiteral("123456789"),
            [price] { price->selectAll(); }),
        goals.keystroke));

    // The description of the same line filled to the end of its first line: the next letter wraps it onto a second,
    // and the line, and every line below it, grows.
    QPlainTextEdit* description = lines->editor()->description();
    const int rowWidth = lines->view()->viewport()->width();
    const int oneLine = lines->editor()->heightFor(QString(), rowWidth);
    QString full = QStringLiteral("Reprogrammation stage 1, lecture et écriture par l'OBD, essai routier");
    while (lines->editor()->heightFor(full + u'm', rowWidth) == oneLine)
        full += u'm';
    while (lines->editor()->heightFor(full, rowWidth) > oneLine)
        full.chop(1);
    print(ratioLine(QStringLiteral("200-line document: one key that wraps a line's description until repainted"),
        keystroke(description, QStringLiteral("The 200-line document"), QStringLiteral("m"),
            [description, full] {
                description->setPlainText(full);
                description->moveCursor(QTextCursor::End);
            }),
        goals.keystroke));
    billing->setSelection(nullptr);
    // A library kept between runs does not gather these drafts.
    Library::remove(draft, *content->context());
}

// A memory figure in megabytes against its goal.
QString megabytesLine(const QString& what, qint64 kilobytes, double goalMegabytes)
{
    const double megabytes = double(kilobytes) / 1024.0;
    return QStringLiteral("%1: %2 MB %3")
        .arg(what)
        .arg(megabytes, 0, 'f', 0)
        .arg(SearchFigures::goal(megabytes, goalMegabytes, QStringLiteral("%1 MB").arg(goalMegabytes)));
}

qint64 sinceLaunch()
{
    return QDateTime::currentMSecsSinceEpoch() - qEnvironmentVariable(launchVariable).toLongLong();
}

// The child that starts the program and says how long after its launch the main view was painted.
int startOnly(int argc, char** argv)
{
    SystemTimeZone::pin();
    QApplication application(argc, argv);
    Program program(application);
    program.start();
    print(QString::number(sinceLaunch()));
    return 0;
}

// The child that only opens the store of the home's library.
int loadOnly(int argc, char** argv)
{
    QApplication application(argc, argv);
    auto context = openOrDie(FileStore::libraryFolder(FileStore::defaultRootFolder(), LibraryID::local()));
    print(QString::number(sinceLaunch()));
    return 0;
}

// How long one child of that role took from its launch to what it prints.
qint64 childMilliseconds(const QString& program, const QString& role)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(launchVariable), QString::number(QDateTime::currentMSecsSinceEpoch()));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {role});
    process.waitForFinished(-1);
    bool ok = false;
    const qint64 elapsed = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!ok || process.exitCode() != 0) {
        print(QStringLiteral("The child %1 failed.").arg(role));
        std::exit(1);
    }
    return elapsed;
}

// The medians of three starts and three loads, each start followed by a load, so that both see the machine alike.
std::pair<qint64, qint64> startAndLoad(const QString& program)
{
    QList<qint64> starts;
    QList<qint64> loads;
    for (int i = 0; i < 3; ++i) {
        starts << childMilliseconds(program, QStringLiteral("--start"));
        loads << childMilliseconds(program, QStringLiteral("--load"));
    }
    return {median(starts), median(loads)};
}

// The child that prints every figure in the time zone its parent gave it, in the home its parent made.
int figures(int argc, char** argv)
{
    // As main does, first.
    SystemTimeZone::pin();
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();

    // Left out while profiling the screens: the start and the load are measured in six programs of their own.
    const bool withStart = !qEnvironmentVariableIsSet("MERVALON_BENCH_SCREENS_ONLY");
    const auto [start, load] = withStart ? startAndLoad(self) : std::pair<qint64, qint64>();

    QApplication application(argc, argv);
    const SearchFigures::Goals& goals = SearchFigures::Goals::current();
    qint64 residentBefore = -1;
    // The digest index of the files belongs to the library, not to its screens: it is waited for (its worker may still
    // be making it as the main view begins).
    watch()->onContentView = [&residentBefore](ContentView* content) {
        (void)content->context()->fileDigests();
        residentBefore = statusKilobytes("VmRSS:");
    };
    Program program(application);
    ContentView* content = program.start();
    QMainWindow* window = program.assembly->app().window();
    window->resize(1400, 900 + (window->height() - content->height()));
    expectPainted(QStringLiteral("The resized window"));

    const QList<AppSection> sections{AppSection::clients, AppSection::vehicles, AppSection::jobs, AppSection::billing,
        AppSection::agenda, AppSection::accounting, AppSection::dashboard};
    for (int round = 1; round <= 2; ++round) {
        for (const AppSection section : sections) {
            print(ratioLine(
                QStringLiteral("section %1, round %2, setSection until painted").arg(sectionTitle(section)).arg(round),
                SearchFigures::visit(content, section), goals.screen));
        }
    }

    print(megabytesLine(
        QStringLiteral("resident memory after every section was shown"), statusKilobytes("VmRSS:"), goals.memory));

    print(ratioLine(QStringLiteral("Clients, first key typed in the search until repainted"),
        firstSearchKey(content, AppSection::clients, QStringLiteral("clientSearch"), u'd'), goals.firstKey));
    print(ratioLine(QStringLiteral("Véhicules, first key typed in the search until repainted"),
        firstSearchKey(content, AppSection::vehicles, QStringLiteral("vehicleSearch"), u'g'), goals.firstKey));

    {
        watch()->watched = content;
        const auto [first, next] = globalSearchKeys(content);
        const auto settled = [](qint64 nanoseconds) { return QString::number(double(nanoseconds) / 1e6, 'f', 1); };
        print(ratioLine(QStringLiteral("global search, first key (\"d\") until repainted (its search over every text "
                                       "folded by then ends after %1 ms)")
                            .arg(settled(first.settled)),
            first.painted, goals.firstKey));
        print(ratioLine(
            QStringLiteral("global search, next key (\"du\") until repainted"), next.painted, goals.firstKey));
        QList<qint64> firsts;
        QList<qint64> nexts;
        QList<qint64> firstsSettled;
        for (int i = 0; i < 5; ++i) {
            const auto [one, two] = globalSearchKeys(content);
            firsts << one.painted;
            nexts << two.painted;
            firstsSettled << one.settled;
        }
        print(
            ratioLine(QStringLiteral("global search opened again, one letter until repainted (median of 5; its search "
                                     "over every text folded by then ends after %1 ms)")
                          .arg(settled(median(firstsSettled))),
                median(firsts), goals.firstKey));
        print(ratioLine(QStringLiteral("global search opened again, two letters until repainted (median of 5)"),
            median(nexts), goals.firstKey));
        const auto [later, everyRecord] = SearchFigures::laterKeys(content, laterWords);
        print(
            ratioLine(QStringLiteral("global search, a later key of \"dubois\" or \"1abc12\" typed letter by letter "
                                     "until repainted (median of 30; its query searched over every record takes %1 ms)")
                          .arg(milliseconds(everyRecord), 0, 'f', 1),
                later, goals.laterKey));
    }

    ModelContext* context = content->context();
    std::shared_ptr<Job> job;
    for (const auto& candidate : context->fetch<Job>()) {
        if (candidate->vehicle() && candidate->vehicle()->client()) {
            job = candidate;
            break;
        }
    }
    content->setSection(AppSection::jobs);
    auto* jobs = qobject_cast<JobsView*>(content->detail());
    expectPainted(QStringLiteral("The jobs"));
    print(ratioLine(QStringLiteral("job sheet, first open until painted"),
        untilSheetPainted(jobs, [&] { jobs->setSelection(job); }), goals.screen));
    {
        QList<qint64> opens;
        for (int i = 1; i <= 10; ++i) {
            const auto other = jobs->model()->at<Job>(i * 997 % jobs->model()->rowCount());
            opens << untilSheetPainted(jobs, [&] { jobs->setSelection(other); });
        }
        print(ratioLine(
            QStringLiteral("job sheet, another job opened until painted (median of 10)"), median(opens), goals.screen));
    }
    {
        jobs->setSelection(jobs->model()->at<Job>(0));
        expectPainted(QStringLiteral("The job sheet"));
        jobs->list()->setFocus();
        QList<qint64> steps;
        for (int i = 0; i < 10; ++i) {
            steps << untilSheetPainted(jobs, [&] { pressKey(jobs->list(), Qt::Key_PageDown); });
        }
        print(
            ratioLine(QStringLiteral("job list, one page-down until the sheet is painted (median of 10, slowest %1 ms)")
                          .arg(milliseconds(*std::max_element(steps.begin(), steps.end())), 0, 'f', 1),
                median(steps), goals.screen));
    }
    jobs->setSelection(job);
    auto* jobPage = findOrDie<JobDetailView>(jobs, QString());
    auto* jobNotes = findOrDie<QPlainTextEdit>(jobPage, QStringLiteral("jobNotes"));
    print(ratioLine(QStringLiteral("job sheet, one character typed in the notes until repainted"),
        keystroke(jobNotes, QStringLiteral("The job sheet")), goals.keystroke));

    findOrDie<QAction>(jobs, QStringLiteral("sendReport"))->trigger();
    auto* mail = findOrDie<SendMailSheet>(jobs, QString());
    auto* to = findOrDie<QLineEdit>(mail, QStringLiteral("to"));
    to->clear();
    print(ratioLine(QStringLiteral("send-mail sheet, one character typed in \"À\" until repainted"),
        keystroke(to, QStringLiteral("The send-mail sheet")), goals.keystroke));
    mail->reject();

    std::shared_ptr<BillingDocument> draft;
    for (const auto& candidate : context->fetch<BillingDocument>()) {
        if (candidate->status() == DocumentStatus::draft) {
            draft = candidate;
            break;
        }
    }
    content->setSection(AppSection::billing);
    auto* billing = qobject_cast<BillingView*>(content->detail());
    billing->setSelection(draft);
    auto* documentNotes = findOrDie<QPlainTextEdit>(billing, QStringLiteral("notes"));
    print(ratioLine(QStringLiteral("document editor, one character typed in the remarks until repainted"),
        keystroke(documentNotes, QStringLiteral("The document editor")), goals.keystroke));

    longDocumentFigures(content, job->vehicle()->client());

    content->setSection(AppSection::clients);
    content->setSelectedClient(job->vehicle()->client());
    expectPainted(QStringLiteral("The client"));
    findOrDie<QPushButton>(content->detail(), QStringLiteral("editClient"))->click();
    auto* editor = findOrDie<ClientEditor>(content->detail(), QString());
    auto* lastName = findOrDie<QLineEdit>(editor, QStringLiteral("lastName"));
    print(ratioLine(QStringLiteral("client editor, one character typed in \"Nom\" until repainted"),
        keystroke(lastName, QStringLiteral("The client editor")), goals.keystroke));
    editor->reject();
    expectPainted(QStringLiteral("The clients"));

    const qint64 residentAfter = statusKilobytes("VmRSS:");
    print(megabytesLine(QStringLiteral("resident memory after every section and sheet was shown (peak %1 MB)")
                            .arg(double(statusKilobytes("VmHWM:")) / 1024.0, 0, 'f', 0),
        residentAfter, goals.memory));
    print(megabytesLine(QStringLiteral("memory the screens add after every section and sheet was shown"),
        residentAfter - residentBefore, goals.screensAdd));
    if (!withStart)
        return 0;
    print(QStringLiteral("start of the program until its main window is painted: %1 ms; load of the library alone: %2 "
                         "ms; ratio %3 %4")
              .arg(start)
              .arg(load)
              .arg(double(start) / double(load), 0, 'f', 2)
              .arg(SearchFigures::goal(double(start) / double(load), 1.5, QStringLiteral("1.5"))));
    return 0;
}

// A line's figure, for the lines that give one in milliseconds or megabytes: what it measures as the line says it,
// the same with the figures in its brackets left out (a line may give its slowest figure or its peak too), and the
// figure.
struct Figure {
    QString what;
    QString key;
    double value;
};

std::optional<Figure> figureOf(const QString& line)
{
    static const QRegularExpression figure(QStringLiteral("^(.*): ([0-9]+(?:\\.[0-9]+)?) (?:ms|MB)"));
    static const QRegularExpression bracketed(QStringLiteral("(slowest|peak|takes|after) [0-9]+(?:\\.[0-9]+)?"));
    const QRegularExpressionMatch match = figure.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const QString what = match.captured(1);
    return Figure{what, QString(what).replace(bracketed, QStringLiteral("\\1 #")), match.captured(2).toDouble()};
}

// The figures of the ten-year library, by what they measure, against which those of the larger library are read.
using Figures = QHash<QString, double>;

// The children's lines are said with what the run is (its prefix) and which zone it was in. The figures of the
// ten-year library are kept in oneTime when given; those of a larger library are each followed, when against, by
// their ratio to the same figure of the ten-year library.
struct Relay {
    QString prefix;
    Figures* oneTime = nullptr;
    const Figures* against = nullptr;
    int times = 1;

    void operator()(const QString& line) const
    {
        print(prefix + line);
        const auto figure = figureOf(line);
        if (!figure)
            return;
        if (oneTime)
            oneTime->insert(figure->key, figure->value);
        if (!against || !against->contains(figure->key))
            return;
        const double reference = against->value(figure->key);
        const double ratio = figure->value / std::max(reference, 0.1);
        print(QStringLiteral("%1%2, against the same figure at one time: %3 against %4; ratio %5 %6")
                  .arg(prefix, figure->what)
                  .arg(figure->value, 0, 'f', 1)
                  .arg(reference, 0, 'f', 1)
                  .arg(ratio, 0, 'f', 2)
                  .arg(SearchFigures::goal(ratio, times, QString::number(times))));
    }
};

// Runs the child of that role with TZ set to the zone, or unset, and relays its lines saying which.
bool figuresInZone(const QString& self, const QString& role, const std::optional<QString>& zone, const Relay& relay)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (zone)
        environment.insert(QStringLiteral("TZ"), *zone);
    else
        environment.remove(QStringLiteral("TZ"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {role});
    const QString label = zone ? QStringLiteral(" (TZ=%1)").arg(*zone) : QStringLiteral(" (TZ unset)");
    const auto labelled = [&](const QByteArray& bytes) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        relay(colon < 0 ? line + label : line.left(colon) + label + line.mid(colon));
    };
    for (;;) {
        while (child.canReadLine())
            labelled(child.readLine());
        if (child.state() == QProcess::NotRunning)
            break;
        child.waitForReadyRead(1000);
    }
    if (const QByteArray rest = child.readAll(); !rest.trimmed().isEmpty())
        labelled(rest);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// Makes a home in the folder whose local library is the busy workshop that many times over, generated by a child
// unless the folder holds it already, made this week (its jobs end with the week it was made in, and the Agenda shows
// the week of today); false when it could not be made.
bool homeWithLibrary(const QString& self, const QString& folder, int times)
{
    home(QDir(folder).filePath(QStringLiteral("home")));
    const QString library = QDir(folder).filePath(QStringLiteral("home/xdg_data_home/Mervalon/Local"));
    const QString madeIn = QDir(folder).filePath(QStringLiteral("library-week"));
    const QDate today = QDate::currentDate();
    const QByteArray week = today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate).toLatin1();
    QFile made(madeIn);
    if (QFileInfo::exists(QDir(library).filePath(ModelContext::storeFileName)) && made.open(QIODevice::ReadOnly)
        && made.readAll() == week)
        return true;
    made.close();
    QDir(library).removeRecursively();
    QDir().mkpath(library);
    QElapsedTimer generation;
    generation.start();
    if (QProcess::execute(self, {QStringLiteral("--generate"), library, QString::number(times)}) != 0) {
        print(QStringLiteral("The library could not be generated."));
        return false;
    }
    if (!made.open(QIODevice::WriteOnly | QIODevice::Truncate) || made.write(week) != week.size()) {
        print(QStringLiteral("The library's week could not be written."));
        return false;
    }
    made.close();
    print(QStringLiteral("Library%1 generated in %2 s")
              .arg(times == 1 ? QString() : QStringLiteral(" %1 times over").arg(times))
              .arg(double(generation.elapsed()) / 1000, 0, 'f', 1));
    return true;
}

// Runs each child in both zones; gives how many failed, which are said.
int runChildren(const QString& self, const QStringList& roles, const Relay& relay)
{
    int failed = 0;
    for (const std::optional<QString>& zone :
        {std::optional(QStringLiteral("Europe/Brussels")), std::optional<QString>()}) {
        for (const QString& role : roles) {
            if (!figuresInZone(self, role, zone, relay)) {
                print(QStringLiteral("%1The child %2 (TZ %3) failed.")
                          .arg(relay.prefix, role, zone.value_or(QStringLiteral("unset"))));
                ++failed;
            }
        }
    }
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (TenYearLibrary::generateIfAsked(argc, argv))
        return 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && qstrcmp(argv[1], "--start") == 0)
        return startOnly(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--load") == 0)
        return loadOnly(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--figures") == 0)
        return figures(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--at-paint") == 0)
        return SearchFigures::atPaint(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--two-processors") == 0)
        return SearchFigures::firstVisitsOnTwo(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--busy-two-processors") == 0)
        return SearchFigures::searchWithHogOnTwo(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], SearchFigures::Hog::role) == 0)
        SearchFigures::Hog::turn();

    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool busy = arguments.removeAll(QStringLiteral("--busy")) > 0;
    if (busy)
        qputenv("MERVALON_BENCH_BUSY", "1");
    QTemporaryDir temporary;
    const QString root = QDir(arguments.isEmpty() ? temporary.path() : arguments.first()).absolutePath();
    const QString prefix = busy ? QStringLiteral("busy processors, ") : QString();

    // A child that fails is said, and the others still measure.
    if (!homeWithLibrary(self, root, 1))
        return 1;
    Figures oneTime;
    int failed = runChildren(self,
        {QStringLiteral("--at-paint"), QStringLiteral("--two-processors"), QStringLiteral("--busy-two-processors"),
            QStringLiteral("--figures")},
        Relay{prefix, &oneTime, nullptr});

    // A larger workshop: the same screens over four times the library, each figure against its own at one time. The
    // start of the program and the search beside a hog of its own are measured at one time only.
    constexpr int times = 4;
    if (!homeWithLibrary(self, QDir(root).filePath(QStringLiteral("four-times")), times))
        return 1;
    qputenv("MERVALON_BENCH_TIMES", QByteArray::number(times));
    qputenv("MERVALON_BENCH_SCREENS_ONLY", "1");
    failed += runChildren(self,
        {QStringLiteral("--at-paint"), QStringLiteral("--two-processors"), QStringLiteral("--figures")},
        Relay{prefix + QStringLiteral("%1×, ").arg(times), nullptr, &oneTime, times});
    return failed == 0 ? 0 : 1;
}
