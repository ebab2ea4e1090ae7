/*
 * Checks the dashboard's figures, rankings, job lists and refreshes against small libraries whose
 * numbers can be worked out by hand. A Workshop supplies the store, a clock the test can move, a
 * queue in place of real delays and a recorder in place of real job pages. The view gets pointers
 * and callbacks into it, so the Workshop is declared before the view and outlives it. The helpers
 * read tiles and cards by object name. Branding and the theme's accent are shared by the whole
 * process, so cleanup() puts them back after each test.
 */
#include "../clients/SeededLibrary.h"
#include "FixedClock.h"
#include "TestPaths.h"
#include "TestStore.h"

#include "account/Branding.h"
#include "dashboard/DashboardView.h"
#include "dashboard/RevenueChart.h"
#include "kit/AppStyle.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/PageStack.h"
#include "kit/RaisedLink.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/ByteCount.h"
#include "platform/Format.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The value a tile shows. A missing tile gives "(none)", so the comparison fails with a readable
// text instead of a crash.
QString tile(const QWidget& view, int number)
{
    const auto* card = view.findChild<StatCard*>(QStringLiteral("tile%1").arg(number));
    return card ? card->valueText()->text() : QStringLiteral("(none)");
}

// Gives an empty string when the card or its label is missing, which then fails against the text
// expected.
QString emptyText(const QWidget& view, const QString& card)
{
    const auto* holder = view.findChild<QWidget*>(card);
    const auto* label = holder ? holder->findChild<QLabel*>(QStringLiteral("emptyText")) : nullptr;
    return label ? label->text() : QString();
}

// The rows a card shows (job rows, ranking labels or its empty text), to tell kept widgets from new ones.
QList<QPointer<QWidget>> rowWidgets(const QWidget& view, const QString& card)
{
    // A QPointer turns null when its widget is destroyed, so a list taken before a refresh tells
    // afterwards which rows were deleted.
    QList<QPointer<QWidget>> rows;
    for (auto* widget : view.findChild<QWidget*>(card)->findChildren<QWidget*>())
        if (QStringList{"jobLink", "rowLabel", "emptyText"}.contains(widget->objectName()))
            rows << widget;
    return rows;
}

// The figure of the card's first row, as findChild() meets it; the card itself must exist.
QString firstRowText(const QWidget& view, const QString& card)
{
    const auto* label = view.findChild<QWidget*>(card)->findChild<QLabel*>(QStringLiteral("rowText"));
    return label ? label->text() : QString();
}

// A store of its own and a fixed clock for the dashboard.
struct Workshop {
    // Declared before the store, because the store is opened in its path and, as members are
    // destroyed in reverse order, is closed before the folder is removed.
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    FixedClock clock;
    // The delays asked for, kept until the test runs them; and the job pages opened, with their deletion.
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> waits;
    // Filled by the jobPage callback in the order of opening; deleteOpened keeps the deletion
    // callback of the latest page.
    QList<std::shared_ptr<Job>> opened;
    std::function<void()> deleteOpened;

    // The callback captures this, so the Workshop must stay where it is for as long as a view uses
    // these services.
    AppServices environment()
    {
        AppServices made;
        made.clock = &clock;
        // The action is kept and not run, and the QObject passed with it is ignored: a test
        // decides when the time has passed.
        made.delay = [this](std::chrono::milliseconds delay, QObject*, std::function<void()> action) {
            waits.append({delay, std::move(action)});
        };
        return made;
    }

    // Opening a job records it and pushes a plain label as its page, which is enough for the stack
    // to grow by one.
    ScreenWiring wiring()
    {
        ScreenWiring made;
        made.views.jobPage = [this](const std::shared_ptr<Job>& job, std::function<void()> onDelete, QWidget*) {
            opened << job;
            deleteOpened = std::move(onDelete);
            return PageStack::Page{new QLabel(QStringLiteral("fiche")), QStringLiteral("Fiche")};
        };
        return made;
    }

    // Jobs on one vehicle, one a day back from the clock's day, the newest first.
    QList<std::shared_ptr<Job>> addJobs(int count, const QString& status)
    {
        // Each call makes its own client and vehicle, so jobs of two calls never share a vehicle.
        auto client = std::make_shared<Client>();
        context->insert(client);
        auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        QList<std::shared_ptr<Job>> jobs;
        for (int i = 0; i < count; ++i) {
            auto job = std::make_shared<Job>();
            // -i falls by one each turn and the number of stored jobs does not shrink, so each job
            // is older than the one before it and the returned list runs from the newest.
            job->setDate(clock.now().addDays(-i - int(context->fetchCount<Job>())));
            // Jobs 1, 5, 9 and so on are cancelled whatever the status asked for: one of 2 or 3
            // jobs, three of 12, four of 14, and none when a single job is added.
            job->setStatus(i % 4 == 1 ? QStringLiteral("Annulé") : status);
            vehicle->appendJob(job);
            jobs << job;
        }
        return jobs;
    }
};

// The jobs the rows of a list open, in row order.
QList<std::shared_ptr<Job>> listedJobs(DashboardView& view, Workshop& workshop, const QString& list)
{
    // Jobs opened earlier in the test must not count as rows of this list.
    workshop.opened.clear();
    const auto count = view.findChild<QWidget*>(list)->findChildren<RaisedLink*>(QStringLiteral("jobLink")).size();
    for (qsizetype i = 0; i < count; ++i) {
        // The rows are looked up again on each turn, so no pointer to a row is held while a page
        // opens and closes.
        const auto rows = view.findChild<QWidget*>(list)->findChildren<RaisedLink*>(QStringLiteral("jobLink"));
        QTest::mouseClick(rows.at(i), Qt::LeftButton, {}, QPoint(4, 4));
        // Back to the dashboard, so that the next row can be clicked.
        view.stack()->back();
    }
    return workshop.opened;
}

} // namespace

class tst_DashboardView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }
    // Runs after each test, failed ones too. Without it the logo, name or accent set by one test
    // would show in the next.
    void cleanup()
    {
        Branding::shared().reset();
        Theme::source().setAccentHex(std::nullopt);
    }

    // The company's name counts only beside a logo: a logo without a name gives "Votre atelier",
    // and no logo gives the motto whether or not there is a name.
    void heading_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::addColumn<std::optional<QString>>("company");
        QTest::addColumn<QString>("expected");
        const QString motto = QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.");
        QTest::newRow("logo and name") << true << std::optional<QString>(QStringLiteral("Garage Maes"))
                                       << QStringLiteral("Garage Maes");
        QTest::newRow("logo without name") << true << std::optional<QString>() << QStringLiteral("Votre atelier");
        QTest::newRow("name without logo") << false << std::optional<QString>(QStringLiteral("Garage Maes")) << motto;
        QTest::newRow("neither") << false << std::optional<QString>() << motto;
    }

    void heading()
    {
        QFETCH(bool, logo);
        QFETCH(std::optional<QString>, company);
        QFETCH(QString, expected);
        Branding& branding = Branding::shared();
        // Any image that is not null stands for a logo; a default QImage is null and stands for
        // none.
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        branding.setLogo(logo ? image : QImage());
        branding.setCompanyName(company);
        QCOMPARE(DashboardView::heading(branding), expected);
    }

    // The expected widths are for a full width of 200.
    void barWidth_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("expected");
        QTest::newRow("largest") << 8.0 << 8.0 << 200.0;
        QTest::newRow("half") << 4.0 << 8.0 << 100.0;
        // The scale counts as at least 1: 200 × 0.25 / 1 = 50, where dividing by 0.5 would give
        // 100.
        QTest::newRow("scale below 1") << 0.25 << 0.5 << 50.0;
        // Zero and negative values still get a bar of 4, so that the row is not left without one.
        QTest::newRow("zero") << 0.0 << 8.0 << 4.0;
        QTest::newRow("negative") << -7.5 << 1.0 << 4.0;
    }

    void barWidth()
    {
        QFETCH(double, value);
        QFETCH(double, scale);
        QFETCH(double, expected);
        QCOMPARE(DashboardView::barWidth(200, value, scale), expected);
    }

    // The lines go up from 0 in equal steps to the first one at or above the largest value: 930
    // ends at 1000, 1000 needs no further line, and 12 takes steps of 2.5 up to 12.5. A largest
    // value of 0 still gives an axis from 0 to 1.
    void chartAxis()
    {
        QCOMPARE(RevenueChart::gridValues(0), (QList<double>{0, 1}));
        QCOMPARE(RevenueChart::gridValues(930), (QList<double>{0, 200, 400, 600, 800, 1000}));
        QCOMPARE(RevenueChart::gridValues(1000), (QList<double>{0, 200, 400, 600, 800, 1000}));
        QCOMPARE(RevenueChart::gridValues(12), (QList<double>{0, 2.5, 5, 7.5, 10, 12.5}));
        // The expected name comes from QLocale, because the abbreviation of a month can differ
        // between versions of Qt's locale data.
        QCOMPARE(RevenueChart::monthLabel(QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
            QLocale(QLocale::French, QLocale::Belgium).toString(QDate(2026, 1, 1), QStringLiteral("MMM")));
    }

    // The view is read without being shown, so its figures and empty texts have to be there once
    // it is constructed.
    void emptyLibrary()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
        for (const int number : {1, 2, 3, 8})
            QCOMPARE(tile(view, number), QStringLiteral("0"));
        // Expected sizes and amounts are made by the application's own formatters, so the test
        // checks the value and not the notation.
        QCOMPARE(tile(view, 4), ByteCount::fileSize(0));
        for (const int number : {5, 6, 7})
            QCOMPARE(tile(view, number), Format::euro(0));
        QCOMPARE(emptyText(view, QStringLiteral("topBrands")), QStringLiteral("Aucune intervention pour l’instant."));
        QCOMPARE(emptyText(view, QStringLiteral("revenueByService")),
            QStringLiteral("Renseignez le prix des interventions."));
        QCOMPARE(emptyText(view, QStringLiteral("gainByEngine")),
            QStringLiteral("Renseignez la puissance d’origine (véhicule) et après reprogrammation (intervention)."));
        QCOMPARE(emptyText(view, QStringLiteral("latestJobs")), QStringLiteral("Aucune intervention enregistrée."));
        QCOMPARE(emptyText(view, QStringLiteral("jobsToFinish")), QStringLiteral("Tout est à jour 👌"));
        // The chart keeps its twelve months even when there is nothing to draw.
        QCOMPARE(view.findChild<RevenueChart*>()->months().size(), 12);
    }

    // Changes of one turn give one refresh, and none while the dashboard is off screen.
    void refreshesOncePerTurnWhileShown()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
        view.resize(1300, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Lets a refresh caused by showing the window finish before the starting count is read.
        QCoreApplication::processEvents();
        const int before = view.refreshCount();

        // From here to appendJob() the event loop does not run, so all these changes fall in one
        // turn and must end in a single refresh.
        auto client = std::make_shared<Client>();
        workshop.context->insert(client);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("audi"));
        client->appendVehicle(vehicle);
        auto job = std::make_shared<Job>();
        job->setDate(workshop.clock.now());
        job->setPrice(250);
        vehicle->appendJob(job);
        QTRY_COMPARE(view.refreshCount(), before + 1);
        // One more pass, so that a second refresh still waiting would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(view.refreshCount(), before + 1);
        QCOMPARE(tile(view, 1), QStringLiteral("1"));
        QCOMPARE(tile(view, 3), QStringLiteral("1"));
        QCOMPARE(tile(view, 5), Format::euro(250));
        QCOMPARE(tile(view, 7), Format::euro(250));
        const auto* brands = view.findChild<QWidget*>(QStringLiteral("topBrands"));
        // The brand is stored in lower case and shown with a capital.
        QCOMPARE(brands->findChild<QLabel*>(QStringLiteral("rowLabel"))->text(), QStringLiteral("Audi"));

        view.hide();
        job->setPrice(300);
        // Off screen the price change must leave the count alone, even after two passes of the
        // event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(view.refreshCount(), before + 1);
        view.show();
        // Showing the view again makes up for the change missed while hidden, with one refresh.
        QTRY_COMPARE(view.refreshCount(), before + 2);
        QCOMPARE(tile(view, 5), Format::euro(300));
    }

    // Each visit makes a new dashboard: it shows the library as it is, after changes made while none was shown, and
    // the month of the clock's day.
    void nextVisitShowsChanges()
    {
        Workshop workshop;
        const auto jobs = workshop.addJobs(2, QStringLiteral("Terminé"));
        // Both jobs hang on one vehicle, so this sets the brand for the two of them.
        jobs.first()->vehicle()->setBrand(QStringLiteral("audi"));
        // Each call builds a dashboard, runs the checks while it is alive and destroys it on
        // return; changes between two calls happen with no dashboard at all.
        const auto visit = [&workshop](const std::function<void(DashboardView&)>& check) {
            DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
            view.resize(1300, 900);
            view.show();
            QCoreApplication::processEvents();
            check(view);
        };
        // The second job is cancelled: counted among all jobs, not among this month's.
        visit([](DashboardView& view) {
            QCOMPARE(tile(view, 3), QStringLiteral("1"));
            QCOMPARE(tile(view, 7), Format::euro(0));
            QCOMPARE(tile(view, 8), QStringLiteral("2"));
        });

        // This goes to the job that is not cancelled, so the amount counts in the month's tile.
        jobs.first()->setPrice(120);
        visit([](DashboardView& view) { QCOMPARE(tile(view, 7), Format::euro(120)); });

        jobs.last()->vehicle()->setBrand(QStringLiteral("bmw"));
        visit([](DashboardView& view) {
            const auto* brands = view.findChild<QWidget*>(QStringLiteral("topBrands"));
            QCOMPARE(brands->findChild<QLabel*>(QStringLiteral("rowLabel"))->text(), QStringLiteral("Bmw"));
        });

        // The new job comes with a client and vehicle of its own: tile 2 goes to 2, and tile 8 to
        // 3 for all the jobs.
        workshop.addJobs(1, QStringLiteral("Planifié"));
        visit([](DashboardView& view) {
            QCOMPARE(tile(view, 2), QStringLiteral("2"));
            QCOMPARE(tile(view, 8), QStringLiteral("3"));
        });

        // Two months on, none of the jobs falls in the clock's month, while the total stays at 3.
        workshop.clock.set(workshop.clock.now().addMonths(2));
        visit([](DashboardView& view) {
            QCOMPARE(tile(view, 3), QStringLiteral("0"));
            QCOMPARE(tile(view, 8), QStringLiteral("3"));
        });
    }

    // Twelve jobs: "Dernières interventions" lists the eight newest, cancelled ones among them; ten to finish:
    // "À finaliser" lists the eight newest of them.
    void jobListsShowEight()
    {
        Workshop workshop;
        // Jobs 1, 5 and 9 are cancelled, and the first two of these are within the eight newest.
        const auto latest = workshop.addJobs(12, QStringLiteral("Terminé"));
        DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
        view.resize(1300, 900);
        view.show();
        QCOMPARE(listedJobs(view, workshop, QStringLiteral("latestJobs")), latest.first(8));
        // Makes sure that the expected list really holds a cancelled job, without which the
        // comparison above would prove less.
        QVERIFY(latest.at(1)->jobStatus() == JobStatus::cancelled);

        Workshop planned;
        // Of the 14 jobs, 1, 5, 9 and 13 are cancelled, which leaves 10 to finish.
        const auto open = planned.addJobs(14, QStringLiteral("Planifié"));
        QList<std::shared_ptr<Job>> toFinish;
        for (const auto& job : open)
            if (job->jobStatus() != JobStatus::cancelled)
                toFinish << job;
        QCOMPARE(toFinish.size(), 10);
        DashboardView second(planned.environment(), planned.wiring(), planned.context.get(), {});
        second.resize(1300, 900);
        second.show();
        // The eight expected are jobs 0, 2, 3, 4, 6, 7, 8 and 10: cancelled ones are skipped
        // before the list is cut to eight, not after.
        QCOMPARE(listedJobs(second, planned, QStringLiteral("jobsToFinish")), toFinish.first(8));
    }

    // A job deleted from its page brings the dashboard back at once and leaves the figures 0.3 s later.
    void jobDeletedFromItsSheet()
    {
        Workshop workshop;
        const auto jobs = workshop.addJobs(1, QStringLiteral("Terminé"));
        DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
        view.resize(1300, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* row = view.findChild<QWidget*>(QStringLiteral("latestJobs"))->findChild<RaisedLink*>();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(view.stack()->depth(), 2);
        QCOMPARE(workshop.opened, jobs);

        // Calls what the dashboard handed to the job's page, as that page would when its deletion
        // is confirmed.
        workshop.deleteOpened();
        QCOMPARE(view.stack()->depth(), 1);
        // The page is closed but the job still exists and still counts in tile 8; its deletion is
        // the one action in the queue.
        QVERIFY(!jobs.first()->isDeleted());
        QCOMPARE(workshop.waits.size(), 1);
        QCOMPARE(workshop.waits.first().first, std::chrono::milliseconds(300));
        QCOMPARE(tile(view, 8), QStringLiteral("1"));
        // Stands for the 300 ms having passed: the action is taken out of the queue and run.
        workshop.waits.takeFirst().second();
        QVERIFY(jobs.first()->isDeleted());
        // The deletion is immediate but the refresh needs a turn of the event loop, hence the
        // wait.
        QTRY_COMPARE(tile(view, 8), QStringLiteral("0"));
        QCOMPARE(emptyText(view, QStringLiteral("latestJobs")), QStringLiteral("Aucune intervention enregistrée."));
    }

    // A change of one job sets the new figures in the same tiles and chart; a ranking or job list whose rows are the
    // same keeps its row widgets, one whose rows changed shows the change. The banner is made again for the branding
    // only.
    void changesUpdateInPlace()
    {
        Workshop workshop;
        // Three jobs of this month on an Audi, the second one cancelled.
        const auto jobs = workshop.addJobs(3, QStringLiteral("Planifié"));
        jobs.first()->vehicle()->setBrand(QStringLiteral("audi"));
        DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
        view.resize(1300, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();

        // Held as QPointers, so that a destroyed tile reads as null and cannot be mistaken for a
        // new one at the same address.
        QList<QPointer<StatCard>> tiles;
        for (int number = 1; number <= 8; ++number)
            tiles << view.findChild<StatCard*>(QStringLiteral("tile%1").arg(number));
        const QPointer<RevenueChart> chart = view.findChild<RevenueChart*>();
        QPointer<QWidget> hero = view.findChild<QWidget*>(QStringLiteral("hero"));
        const QStringList cards{"topBrands", "revenueByService", "gainByEngine", "latestJobs", "jobsToFinish"};
        // The rows of each card as last seen; refreshed() compares with them and then replaces
        // them.
        QHash<QString, QList<QPointer<QWidget>>> rows;
        for (const QString& card : cards)
            rows.insert(card, rowWidgets(view, card));
        // The list of latest jobs includes the cancelled one, while the jobs to finish and the
        // brand's figure leave it out.
        QCOMPARE(rows.value(QStringLiteral("latestJobs")).size(), 3);
        QCOMPARE(rows.value(QStringLiteral("jobsToFinish")).size(), 2);
        QCOMPARE(firstRowText(view, QStringLiteral("topBrands")), QStringLiteral("2"));
        int refreshes = view.refreshCount();

        // Waits for the refresh, then checks that the tiles, the chart and the rows of the cards not named are the
        // widgets they were, and that those of the cards named are new.
        const auto refreshed = [&](const QStringList& remade) {
            // Refreshes are expected one at a time, so each change below must be followed by one
            // call of this.
            QTRY_COMPARE(view.refreshCount(), refreshes + 1);
            ++refreshes;
            for (int number = 1; number <= 8; ++number)
                QVERIFY(tiles.at(number - 1)
                    && view.findChild<StatCard*>(QStringLiteral("tile%1").arg(number)) == tiles.at(number - 1));
            QVERIFY(chart && view.findChild<RevenueChart*>() == chart);
            for (const QString& card : cards) {
                const auto shown = rowWidgets(view, card);
                const auto& before = rows.value(card);
                if (remade.contains(card))
                    QVERIFY2(std::all_of(before.begin(), before.end(), [](const auto& row) { return row.isNull(); }),
                        qPrintable(card));
                else
                    QVERIFY2(shown == before, qPrintable(card));
                // The rows now shown become the starting point for the next change.
                rows.insert(card, shown);
            }
        };

        // The first price in the library: the card of revenue by service changes its empty text
        // for a row, and the other cards keep theirs.
        jobs.first()->setPrice(450);
        refreshed({QStringLiteral("revenueByService")});
        // A failed check inside the lambda returns from the lambda alone, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(hero);
        for (const int number : {5, 6, 7})
            QCOMPARE(tile(view, number), Format::euro(450));
        // The job was not marked as paid, so its 450 belongs to the unpaid part of the chart's
        // last month.
        QCOMPARE(chart->months().last().unpaid, 450.0);
        QCOMPARE(firstRowText(view, QStringLiteral("revenueByService")), Format::euro(450));

        // The brand's figure drops from 2 to 1 and a row leaves the jobs to finish. The latest
        // jobs still list a cancelled job, and the revenue belongs to the first job, so both cards
        // keep their rows.
        jobs.last()->setStatus(QStringLiteral("Annulé"));
        refreshed({QStringLiteral("topBrands"), QStringLiteral("jobsToFinish")});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(hero);
        QCOMPARE(tile(view, 3), QStringLiteral("1"));
        QCOMPARE(tile(view, 8), QStringLiteral("3"));
        QCOMPARE(firstRowText(view, QStringLiteral("topBrands")), QStringLiteral("1"));

        // Logo and name are two changes in one turn and give one refresh, in which no card's rows
        // are made again.
        QImage logo(4, 4, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        Branding::shared().setLogo(logo);
        Branding::shared().setCompanyName(QStringLiteral("Garage Maes"));
        refreshed({});
        if (QTest::currentTestFailed())
            return;
        // The old banner is gone, which its QPointer shows by being null; the new one has the name
        // in capitals.
        QVERIFY(!hero);
        QCOMPARE(
            view.findChild<SectionTitle*>(QStringLiteral("dashboardHeading"))->text(), QStringLiteral("GARAGE MAES"));
        // A row kept through the refreshes must still open its job; the first job is the one left
        // to finish.
        QCOMPARE(listedJobs(view, workshop, QStringLiteral("jobsToFinish")), jobs.first(1));

        // The kept cards' figures take a new accent.
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        const auto* figure = view.findChild<QWidget*>(QStringLiteral("revenueByService"))
                                 ->findChild<QLabel*>(QStringLiteral("rowText"));
        QVERIFY(figure);
        // Read right after the accent is set, so a label that was not rebuilt has to take the new
        // colour at once.
        QCOMPARE(figure->palette().color(QPalette::WindowText), QColor(0x0A, 0x84, 0xFF));
    }

    // The dashboard of a seeded library, left for review.
    void screenshot()
    {
        Workshop workshop;
        // The seed is dated from the same clock that the view reads, so the month's figures do not
        // depend on the day of the run.
        seedWorkshop(*workshop.context, workshop.clock.now());
        DashboardView view(workshop.environment(), workshop.wiring(), workshop.context.get(), {});
        view.resize(1400, 1700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString path
            = QDir(TestPaths::outputDir(QStringLiteral("dashboard"))).filePath(QStringLiteral("dashboard.png"));
        // As long as the image can be written the test passes; its content is not compared.
        QVERIFY(view.grab().save(path));
    }
};

// Provides the QApplication that the widgets and initTestCase() need.
QTEST_MAIN(tst_DashboardView)
#include "tst_DashboardView.moc"
