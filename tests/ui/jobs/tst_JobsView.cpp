#include "../shell/ShellHarness.h"

#include "environment/Navigator.h"
#include "files/FileNameText.h"
#include "files/FileZone.h"
#include "jobs/JobDetailView.h"
#include "jobs/JobsView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/IntField.h"
#include "kit/PageStack.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "queries/RecordListModel.h"
#include "vehicles/VehiclePickerSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A client with a Peugeot and a Renault, and one job on each, the Renault's the newer.
struct Garage {
    std::shared_ptr<Client> client = std::make_shared<Client>();
    std::shared_ptr<Vehicle> peugeot = std::make_shared<Vehicle>();
    std::shared_ptr<Vehicle> renault = std::make_shared<Vehicle>();
    std::shared_ptr<Job> older = std::make_shared<Job>();
    std::shared_ptr<Job> newer = std::make_shared<Job>();

    explicit Garage(ModelContext& context)
    {
        client->setLastName(QStringLiteral("Dubois"));
        context.insert(client);
        peugeot->setBrand(QStringLiteral("Peugeot"));
        peugeot->setMileage(123456);
        renault->setBrand(QStringLiteral("Renault"));
        client->appendVehicle(peugeot);
        client->appendVehicle(renault);
        older->setDate(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        newer->setDate(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        newer->setStatus(QStringLiteral("Terminé"));
        peugeot->appendJob(older);
        renault->appendJob(newer);
    }
};

JobsView* jobsOf(ContentView& view)
{
    view.setSection(AppSection::jobs);
    return qobject_cast<JobsView*>(view.detail());
}

// The window on the jobs section, with the job asked for before the section is shown.
JobsView* showing(ShellHarness& s, const std::shared_ptr<Job>& job)
{
    ContentView& view = s.show();
    view.navigator()->setJob(job);
    JobsView* jobs = jobsOf(view);
    settle();
    return jobs;
}

// What the page shows of its job: notes, status, mileage, payment, the names of its files, the page's title.
QStringList shownBy(JobsView* jobs)
{
    JobDetailView* page = jobs->page();
    QStringList shown{page->findChild<QPlainTextEdit*>(QStringLiteral("jobNotes"))->toPlainText(),
        page->findChild<QComboBox*>(QStringLiteral("jobStatusPicker"))->currentText(),
        page->findChild<QWidget*>(QStringLiteral("jobMileage"))->findChild<QLineEdit*>()->text(),
        page->findChild<QCheckBox*>(QStringLiteral("jobPaid"))->text(),
        jobs->findChild<QLabel*>(QStringLiteral("pageTitle"))->text()};
    QStringList files;
    for (const auto* name : page->findChildren<FileNameText*>(QStringLiteral("fileName")))
        files << name->text();
    files.sort();
    return shown << files.join(u',');
}

} // namespace

class tst_JobsView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The count is that of every job whatever the search and filter; an empty list says why; both filters combine.
    void countFilterAndEmptyTexts()
    {
        ShellHarness s;
        ContentView& view = s.show();
        JobsView* jobs = jobsOf(view);
        QVERIFY(jobs);
        auto* count = jobs->findChild<QLabel*>(QStringLiteral("jobCount"));
        auto* empty = jobs->findChild<QLabel*>(QStringLiteral("jobListEmpty"));
        QCOMPARE(count->text(), QStringLiteral("0"));
        QCOMPARE(empty->text(), QStringLiteral("Créez une intervention depuis la fiche d'un client"));
        QVERIFY(empty->isVisible());
        QVERIFY(jobs->findChild<QWidget*>(QStringLiteral("jobPlaceholder")));
        // The "+" asks for the vehicle of the new job.
        auto* newJob = jobs->findChild<QPushButton*>(QStringLiteral("newJobButton"));
        QVERIFY(newJob);
        newJob->click();
        auto* picker = jobs->findChild<VehiclePickerSheet*>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        picker->reject();

        Garage g(*s.context);
        settle();
        QCOMPARE(count->text(), QStringLiteral("2"));
        QCOMPARE(jobs->model()->rowCount(), 2);
        QCOMPARE(jobs->model()->at<Job>(0), g.newer);

        jobs->setSearch(QStringLiteral("peugeot"));
        QCOMPARE(jobs->model()->rowCount(), 1);
        auto* filter = jobs->findChild<QComboBox*>(QStringLiteral("jobStatusFilter"));
        QCOMPARE(filter->count(), 5);
        QCOMPARE(filter->itemText(0), QStringLiteral("Tous"));
        QCOMPARE(filter->itemText(3), QStringLiteral("Terminé"));
        filter->setCurrentIndex(3);
        emit filter->activated(3);
        QCOMPARE(jobs->statusFilter(), std::optional(JobStatus::done));
        QCOMPARE(jobs->model()->rowCount(), 0);
        QCOMPARE(empty->text(), QStringLiteral("Aucun résultat"));
        QVERIFY(empty->isVisible());
        QCOMPARE(count->text(), QStringLiteral("2"));
        jobs->setSearch(QStringLiteral("  \t"));
        QCOMPARE(jobs->model()->rowCount(), 1);
        QCOMPARE(jobs->model()->at<Job>(0), g.newer);
    }

    // A request that arrives while the search and filter hide the job clears both and selects it; a request made
    // before the section is shown is served when it is shown.
    void navigationRequests()
    {
        ShellHarness s;
        Garage g(*s.context);
        JobsView* jobs = showing(s, g.older);
        QCOMPARE(jobs->selection(), g.older);
        Navigator& navigator = *s.view->navigator();
        QVERIFY(!navigator.job());
        QVERIFY(jobs->page());
        QCOMPARE(jobs->page()->job(), g.older);

        jobs->setSearch(QStringLiteral("renault"));
        jobs->setStatusFilter(JobStatus::done);
        navigator.open(g.older);
        settle();
        QCOMPARE(jobs->search(), QString());
        QCOMPARE(jobs->statusFilter(), std::nullopt);
        QCOMPARE(jobs->selection(), g.older);
        QCOMPARE(jobs->list()->selectedRecord(), g.older);
        QVERIFY(!navigator.job());

        // A search that hides the selected job keeps its page.
        jobs->setSearch(QStringLiteral("renault"));
        QCOMPARE(jobs->selection(), g.older);
        QCOMPARE(jobs->page()->job(), g.older);
    }

    // A job picked in the picker while a search hides most jobs: search and filter emptied, the job listed in its
    // place and selected, with the vehicle's mileage.
    void newJobWhileSearching()
    {
        ShellHarness s;
        Garage g(*s.context);
        s.show();
        ScreenWiring services;
        std::shared_ptr<Vehicle> picked = g.peugeot;
        services.actions.pickVehicle = [&picked](QWidget*, ScreenActions::PickVehicle onPick) { onPick(picked); };
        JobsView jobs(s.environment(), services, s.context, s.view->navigator());
        jobs.resize(1200, 800);
        jobs.show();
        jobs.setSearch(QStringLiteral("renault"));
        jobs.setStatusFilter(JobStatus::done);
        auto* add = jobs.findChild<QPushButton*>(QStringLiteral("newJobButton"));
        QVERIFY(add);
        QCOMPARE(add->toolTip(), QStringLiteral("Nouvelle intervention"));
        add->click();
        settle();
        QCOMPARE(g.peugeot->jobs().size(), 2);
        const auto made = jobs.selection();
        QVERIFY(made && made != g.older);
        QCOMPARE(made->vehicle(), g.peugeot);
        QCOMPARE(made->mileage(), std::optional<qint64>(123456));
        QCOMPARE(made->service(), QStringLiteral("Reprogrammation moteur"));
        QCOMPARE(jobs.search(), QString());
        QCOMPARE(jobs.statusFilter(), std::nullopt);
        QCOMPARE(jobs.model()->rowCount(), 3);
        QCOMPARE(jobs.model()->at<Job>(0), made);
        QCOMPARE(jobs.list()->selectedRecord(), made);
        QCOMPARE(jobs.page()->job(), made);
    }

    // The confirmed deletion takes the page away at once and deletes the job 0.3 s later in the store's context;
    // a job already gone by then is skipped; a cancelled confirmation deletes nothing.
    void deferredDeletion()
    {
        ShellHarness s;
        Garage g(*s.context);
        JobsView* jobs = showing(s, g.older);
        JobDetailView* page = jobs->page();
        QVERIFY(page);

        page->confirmDeletion();
        page->deletionDialog()->reject();
        settle();
        QCOMPARE(jobs->selection(), g.older);
        QVERIFY(s.waits.isEmpty());

        page->confirmDeletion();
        QMessageBox* dialog = page->deletionDialog();
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer cette intervention ?"));
        QCOMPARE(dialog->informativeText(),
            QStringLiteral("Les fichiers avant/après de cette intervention seront supprimés de la bibliothèque."));
        dialog->findChild<QPushButton*>(QStringLiteral("confirmDeletion"))->click();
        settle();
        QVERIFY(!jobs->selection());
        QVERIFY(jobs->findChild<QWidget*>(QStringLiteral("jobPlaceholder")));
        QVERIFY(!g.older->isDeleted());
        QCOMPARE(jobs->model()->rowCount(), 2);
        QCOMPARE(s.waits.size(), 1);
        QCOMPARE(s.waits.first().delay, std::chrono::milliseconds(300));
        QCOMPARE(s.waits.first().context.data(), s.context);
        s.fireWait();
        settle();
        QVERIFY(g.older->isDeleted());
        QCOMPARE(jobs->model()->rowCount(), 1);
        QCOMPARE(jobs->findChild<QLabel*>(QStringLiteral("jobCount"))->text(), QStringLiteral("1"));
    }

    // Editing the shown job keeps its page and its editors (so their focus); a new date moves its row.
    void editingKeepsThePage()
    {
        ShellHarness s;
        Garage g(*s.context);
        JobsView* jobs = showing(s, g.older);
        JobDetailView* page = jobs->page();
        auto* notes = page->findChild<QWidget*>(QStringLiteral("jobNotes"));
        g.older->setNotes(QStringLiteral("Lecture OBD"));
        g.older->setDate(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
        settle();
        QCOMPARE(jobs->page(), page);
        QCOMPARE(jobs->model()->at<Job>(0), g.older);
        QCOMPARE(jobs->list()->selectedRecord(), g.older);
        QCOMPARE(page->findChild<QWidget*>(QStringLiteral("jobNotes")), notes);
    }

    // Stepping through the list with the keyboard shows each job in the one page, with nothing left of the job
    // shown before; edits go to the job shown.
    void steppingKeepsOnePage()
    {
        ShellHarness s;
        Garage g(*s.context);
        auto loose = std::make_shared<Job>();
        loose->setDate(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
        s.context->insert(loose);
        g.newer->setNotes(QStringLiteral("Stage 1 livré"));
        g.newer->setPaid(true);
        g.newer->appendFile(std::make_shared<TuneFile>(FileKind::original, QStringLiteral("renault-stock.bin"),
            QStringLiteral("a/renault-stock.bin"), 10, QString(64, u'a')));
        g.newer->appendFile(std::make_shared<TuneFile>(FileKind::modified, QStringLiteral("renault-tuned.bin"),
            QStringLiteral("b/renault-tuned.bin"), 10, QString(64, u'b')));
        g.older->setMileage(123456);
        g.older->appendFile(std::make_shared<TuneFile>(
            FileKind::other, QStringLiteral("log.csv"), QStringLiteral("c/log.csv"), 10, QString(64, u'c')));
        JobsView* jobs = showing(s, g.newer);
        JobDetailView* page = jobs->page();
        QVERIFY(page);
        const QStringList newer{QStringLiteral("Stage 1 livré"), QStringLiteral("Terminé"), QString(),
            QStringLiteral("Payé"), QStringLiteral("Renault"), QStringLiteral("renault-stock.bin,renault-tuned.bin")};
        QCOMPARE(shownBy(jobs), newer);

        jobs->list()->setFocus();
        QTest::keyClick(jobs->list(), Qt::Key_Down);
        settle();
        QCOMPARE(jobs->selection(), g.older);
        QCOMPARE(jobs->page(), page);
        QCOMPARE(page->job(), g.older);
        QCOMPARE(shownBy(jobs),
            (QStringList{QString(), QStringLiteral("Planifié"), IntField::format(123456, true),
                QStringLiteral("À payer"), QStringLiteral("Peugeot"), QStringLiteral("log.csv")}));

        QTest::keyClick(jobs->list(), Qt::Key_Down);
        settle();
        QCOMPARE(jobs->page(), page);
        QCOMPARE(shownBy(jobs),
            (QStringList{QString(), QStringLiteral("Planifié"), QString(), QStringLiteral("À payer"),
                QStringLiteral("Intervention"), QString()}));

        // What is typed now belongs to the job shown, and undoing never brings back another job's notes.
        auto* notes = page->findChild<QPlainTextEdit*>(QStringLiteral("jobNotes"));
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Vidange"));
        QCOMPARE(loose->notes(), QStringLiteral("Vidange"));
        QTest::keyClick(jobs->list(), Qt::Key_Up);
        QTest::keyClick(jobs->list(), Qt::Key_Up);
        settle();
        QCOMPARE(jobs->page(), page);
        QCOMPARE(shownBy(jobs), newer);
        notes->setFocus();
        QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(g.newer->notes(), QStringLiteral("Stage 1 livré"));
        QCOMPARE(loose->notes(), QStringLiteral("Vidange"));
        QCOMPARE(g.older->notes(), QString());

        // A confirmation asked about one job goes when another is shown.
        page->confirmDeletion();
        QMessageBox* confirmation = page->deletionDialog();
        QVERIFY(confirmation);
        QTest::keyClick(jobs->list(), Qt::Key_Down);
        settle();
        QVERIFY(!page->deletionDialog());
        QCOMPARE(page->job(), g.older);
    }

    // While the user types in a job's notes, the search (a window of its own, active) opens another job: what he
    // typed stays with the job he typed it for, the page shows the other job, and his next keystrokes go to it.
    void anotherJobOpenedWhileTyping()
    {
        ShellHarness s;
        Garage g(*s.context);
        g.newer->setNotes(QStringLiteral("Notes de Bravo"));
        JobsView* jobs = showing(s, g.older);
        QWidget* window = jobs->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        JobDetailView* page = jobs->page();
        auto* notes = page->findChild<QPlainTextEdit*>(QStringLiteral("jobNotes"));
        notes->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(notes, QStringLiteral("Notes d'Alpha"));
        QCOMPARE(g.older->notes(), QStringLiteral("Notes d'Alpha"));

        QWidget search;
        search.show();
        search.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&search));
        s.view->navigator()->setJob(g.newer);
        settle();
        QCOMPARE(page->job(), g.newer);
        QCOMPARE(notes->toPlainText(), QStringLiteral("Notes de Bravo"));
        QCOMPARE(g.older->notes(), QStringLiteral("Notes d'Alpha"));

        search.close();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        notes->setFocus(Qt::MouseFocusReason);
        notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(notes, QStringLiteral("Z"));
        QCOMPARE(g.newer->notes(), QStringLiteral("Notes de BravoZ"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Notes de BravoZ"));
        QCOMPARE(g.older->notes(), QStringLiteral("Notes d'Alpha"));
    }
};

QTEST_MAIN(tst_JobsView)
#include "tst_JobsView.moc"
