/*
 * Drives the agenda week view with real mouse clicks and key presses, and checks what its cards,
 * labels and navigator then hold. Some tests build the view directly on a temporary library and a
 * fixed clock; others reach it through the main window's harness, where switching sections hides
 * and shows it. Data flows one way: jobs, vehicles and clients go into the model context, the view
 * turns them into cards, and the helpers read the cards' lines back as plain strings. The theme's
 * accent is shared by the whole process, so it is reset after each test. Objects handed to a view
 * by pointer are declared before it, so that they outlive it.
 */
#include "../shell/ShellHarness.h"
#include "FixedClock.h"
#include "TempLibrary.h"
#include "agenda/AgendaView.h"
#include "agenda/JobCard.h"
#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "queries/AgendaWeek.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The texts a card shows, line by line.
QStringList texts(const QWidget* widget)
{
    // The cast gives null for null and for a widget that is not a card, so both yield an empty
    // list. shownWeek() relies on this to skip whatever else sits in a day's layout.
    const auto* card = qobject_cast<const JobCard*>(widget);
    return card ? card->shownLines() : QStringList();
}

// Found by object name, for example "day-2026-03-23", and null when the view has no column for
// that day, as for a day outside the shown week.
QWidget* column(const AgendaView& view, const QDate& day)
{
    return view.findChild<QWidget*>(QStringLiteral("day-") + day.toString(Qt::ISODate));
}

// Takes the null that column() may return: the list is then empty, and a test fails on its size
// comparison instead of crashing.
QList<QAbstractButton*> cards(const QWidget* day)
{
    return day ? day->findChildren<QAbstractButton*>(QStringLiteral("jobCard")) : QList<QAbstractButton*>();
}

// The cards of the shown week as laid out, day after day: the day, then the card's lines.
QStringList shownWeek(const AgendaView& view)
{
    // Walks each day's layout instead of searching for children, so the strings come in the order
    // the cards are laid out, not the order they were created. Layout items without a widget, and
    // widgets without card lines, are passed over. A string reads like
    // "2026-03-14|11:00|—|Vidange".
    QStringList shown;
    for (const QDateTime& day : AgendaWeek::days(view.week())) {
        const QWidget* dayColumn = column(view, day.date());
        for (int i = 0; dayColumn && i < dayColumn->layout()->count(); ++i) {
            if (QWidget* card = dayColumn->layout()->itemAt(i)->widget(); card && !texts(card).isEmpty())
                shown << day.date().toString(Qt::ISODate) + u'|' + texts(card).join(u'|');
        }
    }
    return shown;
}

// Anne Dupont's Audi A4, in the library.
std::pair<std::shared_ptr<Client>, std::shared_ptr<Vehicle>> anneDupontsAudi(ModelContext& context)
{
    // The vehicle is never inserted by itself: it joins the library through its client. The plate
    // is given in lower case on purpose, since the cards are expected to show "1-ABC-234".
    auto client = std::make_shared<Client>();
    client->setFirstName(QStringLiteral("Anne"));
    client->setLastName(QStringLiteral("Dupont"));
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Audi"));
    vehicle->setModel(QStringLiteral("A4"));
    vehicle->setPlate(QStringLiteral("1-abc-234"));
    context.insert(client);
    client->appendVehicle(vehicle);
    return {client, vehicle};
}

} // namespace

class tst_AgendaView : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, and a failure here stops them all. The fonts must be loaded
    // because the card sizes compared further down are measured with them.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Called after each test function and each data row, so an accent set by todayColours() cannot
    // colour the next one.
    void cleanup() { Theme::source().setAccentHex(std::nullopt); }

    // Wednesday 25 March 2026, in the week of the spring change of time.
    void weekAndCards()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        const auto [client, vehicle] = anneDupontsAudi(library.context());
        // A job reaches the library either through the vehicle or directly. One inserted directly
        // has neither vehicle nor client, which changes the lines of its card.
        const auto addJob = [&](const QDateTime& date, const QString& status, bool onVehicle = true) {
            auto job = std::make_shared<Job>();
            job->setDate(date);
            job->setStatus(status);
            if (onVehicle)
                vehicle->appendJob(job);
            else
                library.context().insert(job);
            return job;
        };
        // The dates sit on the edges of the week: Monday 00:00 is its first instant, Sunday 23:59
        // its last minute, and the following Monday 00:00 already belongs to the next week.
        const auto monday = addJob(QDateTime(QDate(2026, 3, 23), QTime(0, 0)), QStringLiteral("Planifié"));
        const auto cancelled = addJob(QDateTime(QDate(2026, 3, 24), QTime(9, 30)), QStringLiteral("Annulé"));
        const auto sunday = addJob(QDateTime(QDate(2026, 3, 29), QTime(23, 59)), QStringLiteral("Terminé"), false);
        addJob(QDateTime(QDate(2026, 3, 30), QTime(0, 0)), QStringLiteral("Planifié"));

        // The view reads the time through this pointer, so "today" stays Wednesday 25 March
        // however the test pages.
        FixedClock clock(QDateTime(QDate(2026, 3, 25), QTime(15, 0)));
        AppServices environment;
        environment.clock = &clock;
        Navigator navigator;
        AgendaView view(environment, {}, &library.context(), &navigator);
        view.resize(1300, 800);
        view.show();

        QCOMPARE(view.week(), QDateTime(QDate(2026, 3, 23), QTime(0, 0)));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("agendaTitle"))->text(), QStringLiteral("23 – 29 MARS 2026"));
        // Three jobs fall in the week, but the cancelled one is not counted: 3 - 1 = 2. It still
        // has its card, as checked below.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("agendaSummary"))->text(), QStringLiteral("2 interventions"));
        // The wiring passed above is empty, so there is no subscription action and no button.
        // subscriptionOnlyWhenGiven() covers the opposite case.
        QVERIFY(!view.findChild<QAbstractButton*>(QStringLiteral("subscribe")));

        const QList<QAbstractButton*> mondayCards = cards(column(view, QDate(2026, 3, 23)));
        QCOMPARE(mondayCards.size(), 1);
        // A job at midnight shows no hour, so the first line is the vehicle; Tuesday's card below
        // starts with "09:30". Neither service nor stage was set on this job, so the second line
        // comes from the defaults.
        QCOMPARE(texts(mondayCards.first()),
            (QStringList{"Audi A4", "Reprogrammation moteur · Stage 1", "Anne Dupont", "1-ABC-234"}));
        QCOMPARE(mondayCards.first()->toolTip(), QStringLiteral("Planifié — ouvrir l’intervention"));
        const QList<QAbstractButton*> tuesdayCards = cards(column(view, QDate(2026, 3, 24)));
        QCOMPARE(tuesdayCards.size(), 1);
        QCOMPARE(texts(tuesdayCards.first()).first(), QStringLiteral("09:30"));
        // Fading is done with a graphics effect on the cancelled card alone; the finished job on
        // Sunday must have none.
        auto* faded = qobject_cast<QGraphicsOpacityEffect*>(tuesdayCards.first()->graphicsEffect());
        QVERIFY(faded);
        QCOMPARE(faded->opacity(), 0.45);
        const QList<QAbstractButton*> sundayCards = cards(column(view, QDate(2026, 3, 29)));
        QCOMPARE(sundayCards.size(), 1);
        // Without a vehicle a dash takes its place, and the client and plate lines are left out.
        QCOMPARE(texts(sundayCards.first()), (QStringList{"23:59", "—", "Reprogrammation moteur · Stage 1"}));
        QVERIFY(!sundayCards.first()->graphicsEffect());
        // Only the presence of the property is checked, not its value.
        QVERIFY(column(view, QDate(2026, 3, 29))->property("weekend").isValid());

        // A click opens the job in the Jobs section.
        QTest::mouseClick(sundayCards.first(), Qt::LeftButton);
        // Retries while events are processed, so the test holds whether the click acts at once or
        // through the event loop.
        QTRY_COMPARE(navigator.job(), sunday);
        QCOMPARE(navigator.section(), AppSection::jobs);

        // Paging: the next week starts on the following Monday at midnight and holds its job.
        QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("nextWeek")), Qt::LeftButton);
        // Where clocks go forward on Sunday 29 March, this week lasts 167 hours. Adding 7 × 24 =
        // 168 hours to Monday midnight would give 01:00, so paging has to count calendar days.
        QCOMPARE(view.week(), QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
        // A week across two months names both, while one within a single month names it once, as
        // in the first title.
        QCOMPARE(
            view.findChild<QLabel*>(QStringLiteral("agendaTitle"))->text(), QStringLiteral("30 MARS – 5 AVRIL 2026"));
        QCOMPARE(cards(column(view, QDate(2026, 3, 30))).size(), 1);
        // This is the job of Monday 30 March at 00:00, left out of the previous week's count. The
        // label also turns to the singular.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("agendaSummary"))->text(), QStringLiteral("1 intervention"));
        // The clock still says 25 March, so no day of this week may be marked as today.
        for (QWidget* header : view.findChildren<QWidget*>(QStringLiteral("dayHeader")))
            QCOMPARE(header->property("today").toBool(), false);
        // Two clicks go from the 30th to the 23rd, then to the 16th, a week without jobs, where a
        // sentence replaces the count.
        QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("previousWeek")), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("previousWeek")), Qt::LeftButton);
        QCOMPARE(view.week(), QDateTime(QDate(2026, 3, 16), QTime(0, 0)));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("agendaSummary"))->text(),
            QStringLiteral("Aucune intervention cette semaine."));
        QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("currentWeek")), Qt::LeftButton);
        QCOMPARE(view.week(), QDateTime(QDate(2026, 3, 23), QTime(0, 0)));

        // The store is followed: a job cancelled elsewhere leaves the count at once.
        monday->setStatus(QStringLiteral("Annulé"));
        // Of the two jobs counted before, only Sunday's is left. No click or paging happens in
        // between: the view has to react to the store's change by itself.
        QTRY_COMPARE(
            view.findChild<QLabel*>(QStringLiteral("agendaSummary"))->text(), QStringLiteral("1 intervention"));
        // Confirms that the status text used in this test is really read as the cancelled state.
        QCOMPARE(cancelled->jobStatus(), JobStatus::cancelled);
    }

    void todayColours_data()
    {
        // The first two rows give the same orange header but different text: white when no accent
        // is set, black when that very colour is set explicitly. Text colour therefore cannot be
        // derived from the header colour alone.
        QTest::addColumn<std::optional<QString>>("accent");
        QTest::addColumn<QColor>("header");
        QTest::addColumn<QColor>("text");
        QTest::newRow("no accent set") << std::optional<QString>() << QColor(0xEE, 0x5A, 0x0E) << QColor(Qt::white);
        QTest::newRow("the same accent set")
            << std::optional<QString>(QStringLiteral("#EE5A0E")) << QColor(0xEE, 0x5A, 0x0E) << QColor(Qt::black);
        QTest::newRow("a dark accent") << std::optional<QString>(QStringLiteral("#1A237E")) << QColor(0x1A, 0x23, 0x7E)
                                       << QColor(Qt::white);
    }

    void todayColours()
    {
        QFETCH(std::optional<QString>, accent);
        QFETCH(QColor, header);
        QFETCH(QColor, text);
        // Set before the view is built, so that the view is created under this accent.
        Theme::source().setAccentHex(accent);
        TempLibrary library;
        QVERIFY(library.isValid());
        // A Sunday, the last day of its week, so the start lies six days back, on the 19th. Clocks
        // go back that day in Europe: taking 6 × 24 + 10 hours off 10:00 would then land on Monday
        // at 01:00, not midnight.
        FixedClock clock(QDateTime(QDate(2026, 10, 25), QTime(10, 0)));
        AppServices environment;
        environment.clock = &clock;
        AgendaView view(environment, {}, &library.context(), nullptr);
        view.resize(1300, 800);
        view.show();
        QCOMPARE(view.week(), QDateTime(QDate(2026, 10, 19), QTime(0, 0)));

        QWidget* today = nullptr;
        for (QWidget* each : view.findChildren<QWidget*>(QStringLiteral("dayHeader"))) {
            if (each->property("today").toBool())
                today = each;
        }
        QVERIFY(today);
        // The marked header must sit in Sunday's column, not merely exist somewhere in the view.
        QCOMPARE(today->parentWidget()->objectName(), QStringLiteral("day-2026-10-25"));
        QCOMPARE(Theme::accent(), header);
        // Compares a painted pixel, since the theme's value alone does not prove that the header
        // uses it. The point is near the top edge, to hit the fill and not the lettering.
        QCOMPARE(today->grab().toImage().pixelColor(today->width() / 2, 2), header);
        for (const char* name : {"weekday", "dayNumber"})
            QCOMPARE(today->findChild<QLabel*>(QString::fromLatin1(name))->palette().color(QPalette::WindowText), text);
        QCOMPARE(today->findChild<QLabel*>(QStringLiteral("weekday"))->text(), QStringLiteral("DIM"));
    }

    // In the main window: the section shows the agenda, and a card switches to the Jobs section with its job.
    void inTheMainWindow()
    {
        ShellHarness s;
        auto job = std::make_shared<Job>();
        // Dated by the harness's own clock, so the job falls in the week the agenda opens on.
        job->setDate(s.h.clock.now());
        s.context->insert(job);
        ContentView& view = s.show();
        view.setSection(AppSection::agenda);
        auto* agenda = qobject_cast<AgendaView*>(view.detail());
        QVERIFY(agenda);
        QCOMPARE(agenda->week(), AgendaView::startOfWeek(s.h.clock.now()));
        const QList<QAbstractButton*> shown = agenda->findChildren<QAbstractButton*>(QStringLiteral("jobCard"));
        QCOMPARE(shown.size(), 1);
        QTest::mouseClick(shown.first(), Qt::LeftButton);
        // The section is compared as an optional, so the expected value is wrapped to give both
        // sides the same type.
        QTRY_COMPARE(view.section(), std::optional(AppSection::jobs));
        QVERIFY(!qobject_cast<AgendaView*>(view.detail()));

        // A fresh agenda each time, on the current week.
        view.setSection(AppSection::agenda);
        // Only the week is compared here. Whether the same widget comes back is checked in
        // keptBetweenVisitsAndRefreshedOnChange().
        QCOMPARE(qobject_cast<AgendaView*>(view.detail())->week(), AgendaView::startOfWeek(s.h.clock.now()));
    }

    // The agenda is kept between visits: a visit after nothing changed shows the same cards, and a visit after jobs
    // changed while it was hidden shows them as they are, keeping the cards of the jobs that did not change.
    void keptBetweenVisitsAndRefreshedOnChange()
    {
        ShellHarness s;
        const QDateTime today = s.h.clock.now();
        // With the stage set to a dash, the card shows the service alone, so each title is a whole
        // line that cardOf() can look for.
        const auto addJob = [&](const QDateTime& date, const QString& title) {
            auto job = std::make_shared<Job>();
            job->setDate(date);
            job->setService(title);
            job->setStage(QStringLiteral("—"));
            s.context->insert(job);
            return job;
        };
        const auto kept = addJob(today, QStringLiteral("Stage 1"));
        const auto edited = addJob(today, QStringLiteral("Stage 2"));
        const auto moved = addJob(today, QStringLiteral("Vidange"));
        const auto removed = addJob(today, QStringLiteral("Diagnostic"));
        ContentView& view = s.show();
        view.setSection(AppSection::agenda);
        auto* agenda = qobject_cast<AgendaView*>(view.detail());
        QVERIFY(agenda);
        // Matches a whole line, not a part of one: "Stage 1" does not find a card that reads
        // "Stage 1+". Null when no card matches.
        const auto cardOf = [agenda](const QString& title) -> QAbstractButton* {
            for (QAbstractButton* card : agenda->findChildren<QAbstractButton*>(QStringLiteral("jobCard"))) {
                if (texts(card).contains(title))
                    return card;
            }
            return nullptr;
        };
        // These pointers turn null when their card is deleted, which is how the test tells a card
        // that was kept from one that was replaced.
        QPointer<QAbstractButton> keptCard = cardOf(QStringLiteral("Stage 1"));
        QPointer<QAbstractButton> editedCard = cardOf(QStringLiteral("Stage 2"));
        QVERIFY(keptCard && editedCard);

        // Another week paged to, then another section and back: the current week, as it was.
        agenda->move(7);
        view.setSection(AppSection::clients);
        view.setSection(AppSection::agenda);
        QCOMPARE(view.detail(), agenda);
        QCOMPARE(agenda->week(), AgendaView::startOfWeek(today));
        QVERIFY(agenda->isVisible());
        QCOMPARE(agenda->findChildren<QAbstractButton*>(QStringLiteral("jobCard")).size(), 4);
        // The cards are looked up again because paging away and back may have replaced them. The
        // next visit follows neither paging nor a change, so it must give back these same objects.
        keptCard = cardOf(QStringLiteral("Stage 1"));
        editedCard = cardOf(QStringLiteral("Stage 2"));
        view.setSection(AppSection::clients);
        view.setSection(AppSection::agenda);
        QCOMPARE(cardOf(QStringLiteral("Stage 1")), keptCard.data());
        QCOMPARE(cardOf(QStringLiteral("Stage 2")), editedCard.data());

        // Changes while the agenda is hidden.
        view.setSection(AppSection::jobs);
        // One job of each kind: edited, moved three weeks back, removed and added. Four cards less
        // two plus one leaves three.
        edited->setService(QStringLiteral("Stage 2+"));
        moved->setDate(today.addDays(-21));
        s.context->remove(removed);
        addJob(today, QStringLiteral("Nouvelle"));
        // Lets pending notifications be delivered while the agenda is still hidden, so that the
        // visit below finds the changes already announced.
        QCoreApplication::processEvents();
        view.setSection(AppSection::agenda);
        QStringList shown;
        for (QAbstractButton* card : agenda->findChildren<QAbstractButton*>(QStringLiteral("jobCard")))
            shown << texts(card).join(u'|');
        // All the jobs share one hour, so the texts are sorted to keep the comparison independent
        // of the order among equals.
        shown.sort();
        QCOMPARE(shown,
            (QStringList{QStringLiteral("10:00|—|Nouvelle"), QStringLiteral("10:00|—|Stage 1"),
                QStringLiteral("10:00|—|Stage 2+")}));
        // The untouched job keeps its very card, while the edited job's old card is already gone,
        // without any further wait.
        QCOMPARE(cardOf(QStringLiteral("Stage 1")), keptCard.data());
        QVERIFY(!editedCard);
        QCOMPARE(
            agenda->findChild<QLabel*>(QStringLiteral("agendaSummary"))->text(), QStringLiteral("3 interventions"));

        // While shown, it follows the store too.
        kept->setService(QStringLiteral("Stage 1+"));
        // No section change this time: the visible agenda must replace the card by itself once
        // events run.
        QTRY_VERIFY(cardOf(QStringLiteral("Stage 1+")));
        QVERIFY(!keptCard);
    }

    // A visit after a change made while the agenda was hidden shows the week as it now is: the jobs that came into the
    // week or left it, moved between its days, and the names their cards show.
    void revisitShowsTheChange_data()
    {
        const QString stage1 = QStringLiteral("09:00|Audi A4|Stage 1|Anne Dupont|1-ABC-234");
        const QString vidange = QStringLiteral("2026-03-14|11:00|—|Vidange");
        // The row names are more than labels: revisitShowsTheChange() picks the change to make
        // from them, so a name must be altered in both places.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("moved into the week") << QStringList{QStringLiteral("2026-03-10|") + stage1,
            QStringLiteral("2026-03-12|08:00|Audi A4|Diagnostic|Anne Dupont|1-ABC-234"), vidange};
        QTest::newRow("moved to another day") << QStringList{vidange, QStringLiteral("2026-03-15|") + stage1};
        QTest::newRow("moved out of the week") << QStringList{QStringLiteral("2026-03-10|") + stage1};
        // Moved to Sunday at 00:00, the job loses its hour line as well as changing day.
        QTest::newRow("moved across midnight")
            << QStringList{QStringLiteral("2026-03-10|") + stage1, QStringLiteral("2026-03-15|—|Vidange")};
        QTest::newRow("vehicle renamed") << QStringList{
            QStringLiteral("2026-03-10|09:00|Škoda A4|Stage 1|Anne Dupont|1-ABC-234"), vidange};
        QTest::newRow("client renamed") << QStringList{
            QStringLiteral("2026-03-10|09:00|Audi A4|Stage 1|Anne Martin|1-ABC-234"), vidange};
        QTest::newRow("job deleted") << QStringList{vidange};
        // Deleting the vehicle takes its job off the agenda too; the job without a vehicle stays.
        QTest::newRow("vehicle deleted") << QStringList{vidange};
        // At equal times the job that was there first stays first.
        QTest::newRow("job added at the same time") << QStringList{
            QStringLiteral("2026-03-10|") + stage1, QStringLiteral("2026-03-10|09:00|—|Stage 2"), vidange};
    }

    void revisitShowsTheChange()
    {
        // A name matched by no branch below falls to the last one, which adds a job.
        const QString change = QString::fromUtf8(QTest::currentDataTag());
        QFETCH(QStringList, expected);
        ShellHarness s;
        const auto [client, vehicle] = anneDupontsAudi(*s.context);
        const auto addJob = [&](const QDateTime& date, const QString& service, bool onVehicle) {
            auto job = std::make_shared<Job>();
            job->setDate(date);
            job->setService(service);
            job->setStage(QStringLiteral("—"));
            if (onVehicle)
                vehicle->appendJob(job);
            else
                s.context->insert(job);
            return job;
        };
        // The clock's Saturday 14 March 2026, in the week of Monday 9 March.
        const auto stage1 = addJob(QDateTime(QDate(2026, 3, 10), QTime(9, 0)), QStringLiteral("Stage 1"), true);
        const auto vidange = addJob(QDateTime(QDate(2026, 3, 14), QTime(11, 0)), QStringLiteral("Vidange"), false);
        // Dated in February, so it is absent from the first comparison and only comes into view
        // when moved into the week.
        const auto diagnostic = addJob(QDateTime(QDate(2026, 2, 3), QTime(8, 0)), QStringLiteral("Diagnostic"), true);
        // The store tells of those jobs before the agenda is made: only the change below is told to it.
        QCoreApplication::processEvents();
        ContentView& view = s.show();
        view.setSection(AppSection::agenda);
        auto* agenda = qobject_cast<AgendaView*>(view.detail());
        QVERIFY(agenda);
        // Fixes the starting point, so that a difference found later comes from the change and not
        // from the setup.
        QCOMPARE(shownWeek(*agenda),
            (QStringList{QStringLiteral("2026-03-10|09:00|Audi A4|Stage 1|Anne Dupont|1-ABC-234"),
                QStringLiteral("2026-03-14|11:00|—|Vidange")}));

        view.setSection(AppSection::jobs);
        // The shown week runs from 9 to 15 March: the 12th is inside, the 15th is its last day,
        // and the 16th is the first day out of it.
        if (change == QLatin1String("moved into the week"))
            diagnostic->setDate(QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
        else if (change == QLatin1String("moved to another day"))
            stage1->setDate(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        else if (change == QLatin1String("moved out of the week"))
            vidange->setDate(QDateTime(QDate(2026, 3, 16), QTime(11, 0)));
        else if (change == QLatin1String("moved across midnight"))
            vidange->setDate(QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
        else if (change == QLatin1String("vehicle renamed"))
            vehicle->setBrand(QStringLiteral("Škoda"));
        else if (change == QLatin1String("client renamed"))
            client->setLastName(QStringLiteral("Martin"));
        else if (change == QLatin1String("job deleted"))
            s.context->remove(stage1);
        else if (change == QLatin1String("vehicle deleted"))
            s.context->remove(vehicle);
        else
            addJob(stage1->date(), QStringLiteral("Stage 2"), false);
        QCoreApplication::processEvents();
        view.setSection(AppSection::agenda);
        // The same widget must come back, so the expected week is the result of a refresh and not
        // of a newly built view.
        QCOMPARE(view.detail(), agenda);
        QCOMPARE(shownWeek(*agenda), expected);
    }

    // A card lays its lines out as a column of wrapped labels of the same texts would: the same sizes and the same
    // height at every width, so that a week looks as it did with labels.
    void cardSizedAsWrappedLabels_data()
    {
        // Each text is used for both lines of the card, so it is measured in the bold and in the
        // regular font.
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Audi A4");
        QTest::newRow("a few words") << QStringLiteral("Reprogrammation moteur · Stage 1");
        QTest::newRow("long") << QStringLiteral(
            "Reprogrammation moteur · Stage 2 avec suppression de la vanne EGR et du filtre à particules");
        QTest::newRow("a word longer than the card") << QStringLiteral("Suppression-vanne-EGR-et-filtre-à-particules");
        QTest::newRow("a line break") << QStringLiteral("Diagnostic\nà refaire demain");
        QTest::newRow("right to left") << QStringLiteral("Révision \u0645\u0631\u0627\u062c\u0639\u0629 complète");
    }

    void cardSizedAsWrappedLabels()
    {
        QFETCH(QString, text);
        JobCard card(nullptr,
            JobCard::Face{
                JobStatus::planned, QString(), {{JobCard::Line::vehicle, text}, {JobCard::Line::title, text}}});
        // The reference to measure against. Its margins, spacing and fonts have to match the
        // card's own, so a change to the card's look must be repeated here.
        QWidget labels;
        auto* column = new QVBoxLayout(&labels);
        column->setContentsMargins(8, 7, 8, 7);
        column->setSpacing(2);
        // In the order of the card's lines: bold 12 for the vehicle, then 11 for the title.
        for (const QFont& font : {Fonts::font(12, QFont::Bold), Fonts::font(11)}) {
            auto* label = new QLabel(text);
            // Without this the label would guess the format and could read a text as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(font);
            column->addWidget(label);
        }
        QCOMPARE(card.sizeHint(), column->sizeHint());
        QCOMPARE(card.minimumSizeHint(), column->minimumSize());
        // At width 120 the side margins leave 120 - 16 = 104 for the text, and the height is both
        // wrapped texts plus 7 + 2 + 7 = 16. The narrow widths force many breaks, while 600 leaves
        // room for long lines.
        for (const int width : {40, 90, 120, 160, 240, 600})
            QCOMPARE(card.heightForWidth(width), column->totalHeightForWidth(width));
    }

    // A busy week: every job has its card, laid out whole in its day, each reached by Tab in the order of the days
    // and of the hours, and read as it is seen.
    void busyWeekReachedByTab()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        const QDateTime monday(QDate(2026, 3, 23), QTime(0, 0));
        QList<std::shared_ptr<Job>> jobs;
        // The day is i % 7 and the hour 7 + i / 7: job 10 falls on Thursday at 08:00. Sixty jobs
        // give nine to each day from Monday to Thursday and eight to the others.
        for (int i = 0; i < 60; ++i) {
            auto job = std::make_shared<Job>();
            job->setDate(monday.addDays(i % 7).addSecs(3600 * (7 + i / 7)));
            job->setService(i % 3 == 0 ? QStringLiteral("Reprogrammation moteur avec suppression de la vanne EGR")
                                       : QStringLiteral("Vidange"));
            library.context().insert(job);
            jobs.append(job);
        }
        // The jobs were made across the days, one hour after another, whereas Tab goes down each
        // day in turn. Sorting by date gives that expected order.
        std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->date() < b->date(); });
        FixedClock clock(QDateTime(QDate(2026, 3, 25), QTime(15, 0)));
        AppServices environment;
        environment.clock = &clock;
        AgendaView view(environment, {}, &library.context(), nullptr);
        view.resize(1024, 600);
        view.show();
        view.activateWindow();
        // Keyboard focus needs an active window; without this wait the focus checks below could
        // run too early.
        QVERIFY(QTest::qWaitForWindowActive(&view));

        QList<QWidget*> shown;
        for (const QDateTime& day : AgendaWeek::days(monday)) {
            for (QAbstractButton* card : cards(column(view, day.date()))) {
                // Each card has the full height its text needs at its width, even though the day
                // holds more than a 600 pixel high window can show.
                QCOMPARE(card->height(), card->heightForWidth(card->width()));
                shown.append(card);
            }
        }
        QCOMPARE(shown.size(), jobs.size());
        // Monday's first job (i = 0) has the long title that wraps, and its second (i = 7) the
        // short one.
        QVERIFY(shown.first()->height() > shown.at(1)->height());

        shown.first()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), shown.first());
        // The first card already has the focus, so Tab is pressed from the second on. One press
        // must move exactly one card: anything else taking focus in between would fail the
        // comparison.
        for (int i = 0; i < jobs.size(); ++i) {
            if (i > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), shown.at(i));
            // No job is at midnight, so the first line is the hour. It is checked against the
            // job's own date, which still holds if a change of time shifts Sunday's hours.
            QCOMPARE(texts(shown.at(i)).first(), jobs.at(i)->date().toString(QStringLiteral("HH:mm")));
            // The accessible name begins with the visible lines joined by commas, and may go on
            // after them.
            QVERIFY(shown.at(i)->accessibleName().startsWith(texts(shown.at(i)).join(QStringLiteral(", "))));
        }
    }

    void subscriptionOnlyWhenGiven()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        AppServices environment;
        ScreenWiring wiring;
        int presented = 0;
        // Set before the view is built, because the button is looked for right after construction.
        wiring.actions.agendaSubscription = [&presented](QWidget*) { ++presented; };
        AgendaView view(environment, wiring, &library.context(), nullptr);
        auto* subscribe = view.findChild<QAbstractButton*>(QStringLiteral("subscribe"));
        QVERIFY(subscribe);
        QCOMPARE(subscribe->text(), QStringLiteral("S’abonner"));
        QCOMPARE(subscribe->toolTip(),
            QStringLiteral("Voir vos interventions dans l’agenda de votre iPhone, Google Agenda ou Outlook"));
        // Clicked in code, so the view need not be shown, and the action must have run by the time
        // the call returns.
        subscribe->click();
        QCOMPARE(presented, 1);
    }
};

// Creates the QApplication that widgets need and runs the slots above. The moc output is included
// after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_AgendaView)
#include "tst_AgendaView.moc"
