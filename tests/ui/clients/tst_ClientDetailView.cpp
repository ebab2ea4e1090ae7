/*
 * Checks the page of one client: its figures and links, its vehicle cards, the job pages and
 * editors it opens, and how it follows changes made in the store. Some tests reach the page
 * through the whole window, by selecting the client and opening the clients section; the others
 * build it directly with a wiring of their own, where Sheets stands in for job pages and editors
 * and withCards adds the vehicle cards. A test then changes the model or clicks a control and
 * reads the widgets back by object name. Where a change reaches the widgets through the event
 * loop, the test calls settle() or polls before it reads.
 */
#include "ClientScreens.h"

#include "clients/ClientDetailView.h"
#include "clients/ClientsView.h"
#include "kit/AppStyle.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/PageStack.h"
#include "kit/RaisedLink.h"
#include "kit/StatCard.h"
#include "library/Library.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/VehicleEditor.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

using namespace ClientScreens;

// A missing tile gives "(none)" instead of a null pointer, so the comparison fails with a readable
// value and the test program goes on.
QString statValue(QWidget& record, const QString& name)
{
    auto* card = record.findChild<StatCard*>(name);
    return card ? card->valueText()->text() : QStringLiteral("(none)");
}

// The vehicle cards on screen from top to bottom.
QList<VehicleCard*> shownCards(QWidget& record)
{
    // isVisible() also needs every parent to be visible, so the list stays empty until the record
    // has been shown.
    QList<VehicleCard*> cards;
    for (auto* card : record.findChildren<VehicleCard*>())
        if (card->isVisible())
            cards << card;
    // findChildren() follows the widget tree, not the screen. Positions are mapped to the record
    // first because a card's own y counts from its direct parent.
    std::sort(cards.begin(), cards.end(),
        [&](QWidget* a, QWidget* b) { return a->mapTo(&record, QPoint()).y() < b->mapTo(&record, QPoint()).y(); });
    return cards;
}

// Each shown card's vehicle name and jobs heading, from top to bottom.
QStringList vehicleLines(QWidget& record)
{
    // A card for the vehicle Alpha with one job reads "Alpha INTERVENTIONS (1)", so one comparison
    // of the list covers names, job counts and order together.
    QStringList lines;
    for (auto* card : shownCards(record))
        lines << card->findChild<QLabel*>(QStringLiteral("vehicleName"))->text() + QStringLiteral(" ")
                + card->findChild<QLabel*>(QStringLiteral("jobsHeading"))->text();
    return lines;
}

// Job pages and vehicle editors as the window would give them: plain widgets that remember what they were given.
struct Sheets {
    // The jobs for which a page was asked, in the order of the requests; a job opened twice
    // appears twice.
    QList<std::shared_ptr<Job>> opened;
    // The deletion callback of the page opened last. Calling it plays the part of the user
    // deleting the job from its page.
    std::function<void()> deleteOpened;
    // The vehicles for which an editor was asked, in the order of the requests.
    QList<std::shared_ptr<Vehicle>> edited;

    // The factories keep a pointer to this object, so it has to outlive every view made with the
    // wiring and must not be moved. The tests declare it before the record, which is therefore
    // destroyed first.
    void install(ScreenWiring& wiring)
    {
        wiring.views.jobPage = [this](const std::shared_ptr<Job>& job, std::function<void()> onDelete, QWidget*) {
            opened << job;
            deleteOpened = std::move(onDelete);
            auto* sheet = new QLabel(QStringLiteral("fiche"));
            sheet->setObjectName(QStringLiteral("jobSheet"));
            auto* action = new QPushButton(QStringLiteral("Supprimer"));
            action->setObjectName(QStringLiteral("sheetAction"));
            // The button travels apart from the page widget, as a bar action, so a test can check
            // that the stack puts it into its own bar.
            return PageStack::Page{sheet, QStringLiteral("Fiche"), nullptr, {action}};
        };
        wiring.views.vehicleEditor = [this](const std::shared_ptr<Vehicle>& vehicle, QWidget* parent) {
            edited << vehicle;
            // The parent given by the record owns the dialog, so the test has nothing to free.
            return new QDialog(parent);
        };
    }
};

// The wiring with the vehicle cards the window gives the client record.
ScreenWiring withCards(const AppServices& environment, ScreenWiring wiring)
{
    // The lambda copies the wiring as it is before this assignment. The cards therefore see the
    // factories already installed, and one added to the result later never reaches them: call
    // Sheets::install() first, then this.
    wiring.views.vehicleCard
        = [environment, wiring](const std::shared_ptr<Vehicle>& vehicle, VehicleCardActions actions, QWidget* parent) {
              return VehicleCard::embed(environment, wiring, vehicle, std::move(actions), parent);
          };
    return wiring;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. Each test that needs a store makes its own ShellHarness, so no records
// pass from one test to the next.
class tst_ClientDetailView : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, as fonts and style belong to the whole application. If the fonts
    // fail to load, Qt Test runs none of the tests.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Figures, texts and links of the record; stored texts show as they are, never as markup.
    void recordFiguresAndLinks()
    {
        ShellHarness s;
        // Markup as a first name and no last name: a label left to detect the format by itself
        // would show a bold x.
        const auto client = addClient(*s.context, QStringLiteral("<b>x</b>"), QString());
        // A no-break space, a tab and plain spaces, all of which have to be gone from the number
        // that is dialled.
        client->setPhone(QStringLiteral("+32 470\u00a012\t34 56"));
        // The characters ?, # and % have a meaning of their own in a URL, and the leading space
        // must survive too.
        client->setEmail(QStringLiteral(" a?b#c%d@e.be"));
        client->setCompany(QStringLiteral("Garage & Fils"));
        // The vehicle created later is appended first, so the order checked at the end can only
        // come from the creation dates.
        const auto later = std::make_shared<Vehicle>();
        later->setBrand(QStringLiteral("Zeta"));
        later->setCreatedAt(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
        const auto earlier = std::make_shared<Vehicle>();
        earlier->setBrand(QStringLiteral("Alpha"));
        earlier->setCreatedAt(QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
        client->appendVehicle(later);
        client->appendVehicle(earlier);
        const auto job = std::make_shared<Job>();
        job->setPrice(120.5);
        // A cancelled job still counts in the revenue: the figure expected below is its full
        // 120.5.
        job->setStatus(QStringLiteral("Annulé"));
        later->appendJob(job);
        // A job without a price adds one to the job count and nothing to the revenue.
        later->appendJob(std::make_shared<Job>());
        const auto file = std::make_shared<TuneFile>(
            FileKind::original, QStringLiteral("a.bin"), QStringLiteral("a.bin"), 4, QStringLiteral("00"));
        job->appendFile(file);
        ContentView& view = s.show();
        view.setSelectedClient(client);
        ClientDetailView* record = recordOf(*clientsOf(view));
        QVERIFY(record);

        QCOMPARE(statValue(*record, QStringLiteral("vehicleCount")), QStringLiteral("2"));
        QCOMPARE(statValue(*record, QStringLiteral("jobCount")), QStringLiteral("2"));
        QCOMPARE(statValue(*record, QStringLiteral("fileCount")), QStringLiteral("1"));
        QCOMPARE(statValue(*record, QStringLiteral("revenue")), Format::euro(120.5));

        auto* name = record->findChild<QLabel*>(QStringLiteral("clientName"));
        // The header shows the name in capitals, tags included.
        QCOMPARE(name->text(), QStringLiteral("<B>X</B>"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        // Only the end of the line is compared; the ampersand has to appear as a plain character
        // there.
        QVERIFY(record->findChild<QLabel*>(QStringLiteral("clientSince"))
                    ->text()
                    .endsWith(QStringLiteral(" · Garage & Fils")));
        QCOMPARE(record->findChild<QLabel*>(QStringLiteral("clientNotes"))->text(), QStringLiteral("Aucune note"));

        // The harness records the URLs instead of opening them, in the order of the clicks: call
        // first, mail second.
        record->findChild<QPushButton*>(QStringLiteral("callLink"))->click();
        record->findChild<QPushButton*>(QStringLiteral("mailLink"))->click();
        QCOMPARE(s.workspace.openedUrls.size(), 2);
        const QUrl call = s.workspace.openedUrls.at(0);
        QCOMPARE(call.scheme(), QStringLiteral("tel"));
        QCOMPARE(call.path(), QStringLiteral("+32470123456"));
        const QUrl mail = s.workspace.openedUrls.at(1);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // path() returns the decoded text, so it must equal the stored address exactly. Had ? or #
        // not been encoded, the rest of the address would have moved into the query or the
        // fragment, which the next two checks rule out.
        QCOMPARE(mail.path(), QStringLiteral(" a?b#c%d@e.be"));
        QVERIFY(!mail.hasQuery());
        QVERIFY(!mail.hasFragment());

        QStringList names;
        // No sorting here: the cards are read in the order of the widget tree, which has to match
        // the creation dates as well.
        for (const auto* card : record->findChildren<QWidget*>(QStringLiteral("vehicleCard")))
            names << card->findChild<QLabel*>(QStringLiteral("vehicleName"))->text();
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    }

    void emptyPhoneGivesNoLink()
    {
        QVERIFY(!ClientDetailView::phoneLink(QString()));
        // Not empty, but nothing is left to dial once the blanks, the no-break space among them,
        // are taken out.
        QVERIFY(!ClientDetailView::phoneLink(QStringLiteral(" \u00a0\t")));
        QVERIFY(!ClientDetailView::mailLink(QString()));
    }

    // A new job carries the vehicle's mileage and nothing else; a vehicle added shows as "Nouveau véhicule".
    void newJobAndNewVehicle()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        ContentView& view = s.show();
        view.setSelectedClient(client);
        ClientsView* clients = clientsOf(view);
        ClientDetailView* record = recordOf(*clients);
        // A client without vehicles gets a label in place of the cards, and a revenue of zero
        // instead of an empty tile.
        QVERIFY(record->findChild<QLabel*>(QStringLiteral("noVehicle")));
        QCOMPARE(statValue(*record, QStringLiteral("revenue")), Format::euro(0));

        record->findChild<QPushButton*>(QStringLiteral("addVehicle"))->click();
        // The vehicle's card is looked up only after the event loop has turned.
        settle();
        QCOMPARE(client->vehicles().size(), 1);
        const auto vehicle = client->vehicles().first();
        QCOMPARE(record->findChild<QLabel*>(QStringLiteral("vehicleName"))->text(), QStringLiteral("Nouveau véhicule"));

        vehicle->setMileage(123456);
        // A stock power is set so that the check on tunedHP() means something: it must stay unset,
        // not start from the stock value.
        vehicle->setStockHP(150);
        record->newJob(vehicle);
        QCOMPARE(vehicle->jobs().size(), 1);
        const auto job = vehicle->jobs().first();
        QCOMPARE(job->mileage(), std::optional<qint64>(123456));
        QVERIFY(!job->tunedHP());
        // A vehicle of unknown mileage gives a job of unknown mileage, an empty optional and not
        // 0.
        const auto bare = std::make_shared<Vehicle>();
        client->appendVehicle(bare);
        record->newJob(bare);
        QVERIFY(!bare->jobs().first()->mileage());
    }

    void vehicleDeletionAsksFirst()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        ContentView& view = s.show();
        view.setSelectedClient(client);
        ClientDetailView* record = recordOf(*clientsOf(view));
        record->findChild<QAbstractButton*>(QStringLiteral("deleteVehicle"))->click();
        // The dialog is read straight after the click, so it must open without blocking; one run
        // with exec() would hold the test here.
        QMessageBox* dialog = record->vehicleDeletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer ce véhicule ?"));
        // The default button is the one the Enter key presses, so a hasty Enter cancels.
        QCOMPARE(dialog->defaultButton()->text(), QStringLiteral("Annuler"));
        dialog->reject();
        QVERIFY(!vehicle->isDeleted());
        // The second round asks through the method instead of the card's button and confirms. The
        // deletion is checked with no turn of the event loop, so it has to happen within the
        // click.
        record->confirmVehicleDeletion(vehicle);
        record->vehicleDeletionDialog()->findChild<QPushButton*>(QStringLiteral("confirmVehicleDeletion"))->click();
        QVERIFY(vehicle->isDeleted());
        QVERIFY(client->vehicles().isEmpty());
    }
    // A job opened from a vehicle card shows its page over the record; its deletion first brings the record back,
    // then deletes the job 0.3 s later, with tombstones in an account library and none in the local one.
    void jobDeletedFromItsSheet_data()
    {
        QTest::addColumn<bool>("account");
        QTest::newRow("local library") << false;
        QTest::newRow("account library") << true;
    }

    void jobDeletedFromItsSheet()
    {
        QFETCH(bool, account);
        // The kind of library decides whether deletions leave tombstones; the number of the
        // account plays no part in the checks.
        ShellHarness s(account ? LibraryID::account(4242) : LibraryID::local());
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        const auto job = std::make_shared<Job>();
        vehicle->appendJob(job);
        job->appendFile(std::make_shared<TuneFile>(
            FileKind::original, QStringLiteral("a.bin"), QStringLiteral("a.bin"), 4, QStringLiteral("00")));
        AppServices environment = s.environment();
        ScreenWiring wiring;
        // Declared before the record so that it is destroyed after it, as the factories point to
        // it.
        Sheets sheets;
        sheets.install(wiring);
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        // The row needs a real size and place for the mouse click below, which is sent to a point
        // near its corner.
        record.resize(1100, 900);
        record.show();

        auto* row = record.findChild<RaisedLink*>(QStringLiteral("jobLink"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(sheets.opened, QList<std::shared_ptr<Job>>{job});
        // The record is the bottom page of the stack and the job page the second, so a depth of 1
        // means the record alone.
        QCOMPARE(record.stack()->depth(), 2);
        QCOMPARE(record.stack()->currentPage()->objectName(), QStringLiteral("jobSheet"));
        // The page's title and bar actions go into the record's bar; the page goes with its job.
        QCOMPARE(record.stack()->title(), QStringLiteral("Fiche"));
        QVERIFY(record.stack()->findChild<QPushButton*>(QStringLiteral("sheetAction")));
        QCOMPARE(record.stack()->currentRecord(), job);

        // The page leaves at once while the job lives on until the wait ends, so the page is never
        // left showing a deleted job.
        sheets.deleteOpened();
        QCOMPARE(record.stack()->depth(), 1);
        QVERIFY(!job->isDeleted());
        // The harness keeps the wait instead of starting a timer: the test reads the delay asked
        // for and fireWait() ends it, without 300 ms passing.
        QCOMPARE(s.waits.size(), 1);
        QCOMPARE(s.waits.first().delay, std::chrono::milliseconds(300));
        s.fireWait();
        QVERIFY(job->isDeleted());
        QVERIFY(vehicle->jobs().isEmpty());
        // The job and its file each leave a tombstone for the next synchronisation, outside the local mode only.
        QCOMPARE(s.context->fetchCount<PendingDeletion>(), account ? 2 : 0);
    }

    // A new job opens its page at once; without job pages to show it is only added to the vehicle.
    void newJobOpensItsSheet()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto vehicle = std::make_shared<Vehicle>();
        vehicle->setMileage(98000);
        client->appendVehicle(vehicle);
        AppServices environment = s.environment();
        ScreenWiring wiring;
        Sheets sheets;
        sheets.install(wiring);
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        // click() works on a button that is not on screen, so the record need not be shown.
        record.findChild<QPushButton*>(QStringLiteral("newJob"))->click();
        QCOMPARE(vehicle->jobs().size(), 1);
        // The very same job object must be in the vehicle and on the page; the lists compare
        // pointers.
        QCOMPARE(sheets.opened, vehicle->jobs());
        QCOMPARE(record.stack()->depth(), 2);
        QCOMPARE(sheets.opened.first()->mileage(), std::optional<qint64>(98000));

        // An empty wiring, to which withCards adds the vehicle cards but no job page. The vehicle
        // already has the job made above, hence two jobs below while the depth stays at 1.
        ClientDetailView plain(s.environment(), withCards(s.environment(), {}), s.context, client, {});
        plain.newJob(vehicle);
        QCOMPARE(vehicle->jobs().size(), 2);
        QCOMPARE(plain.stack()->depth(), 1);
    }

    // "Ajouter un véhicule" attaches the vehicle and opens its editor; the card's pencil opens it too.
    void vehicleEditorOpens()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        AppServices environment = s.environment();
        ScreenWiring wiring;
        Sheets sheets;
        sheets.install(wiring);
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        record.findChild<QPushButton*>(QStringLiteral("addVehicle"))->click();
        QCOMPARE(client->vehicles().size(), 1);
        // The vehicle is attached to the client before its editor opens, and the editor gets that
        // same object, not a copy.
        QCOMPARE(sheets.edited, client->vehicles());
        QVERIFY(record.vehicleEditor());
        record.vehicleEditor()->close();
        // Lets the closing of the first editor and the card of the new vehicle go through before
        // the pencil is looked up.
        settle();
        record.findChild<QAbstractButton*>(QStringLiteral("editVehicle"))->click();
        // One request from the new vehicle and one from the pencil, both for the same vehicle.
        QCOMPARE(sheets.edited.size(), 2);
        QCOMPARE(sheets.edited.last(), client->vehicles().first());

        // Without an editor to open, the card has no pencil.
        ClientDetailView plain(s.environment(), withCards(s.environment(), {}), s.context, client, {});
        QVERIFY(!plain.findChild<QAbstractButton*>(QStringLiteral("editVehicle")));
    }

    // A new client's page is named "Nouveau client" until the name is typed; then the page's title, and the back
    // control of the job page above it, carry the name at once, without choosing the client again.
    void titlesFollowTheName()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QString(), QString());
        const auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        AppServices environment = s.environment();
        ScreenWiring wiring;
        Sheets sheets;
        sheets.install(wiring);
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        // Both names are empty, which is what brings up the placeholder title.
        QCOMPARE(record.stack()->title(), QStringLiteral("Nouveau client"));

        client->setFirstName(QStringLiteral("Ann"));
        // Read with no turn of the event loop: the title has to change within the setter.
        QCOMPARE(record.stack()->title(), QStringLiteral("Ann"));
        record.newJob(vehicle);
        // The last name changes while the job page covers the record. The title on screen stays
        // that of the job page; only the back control, which names the page beneath, takes the new
        // name.
        client->setLastName(QStringLiteral("Aerts"));
        QCOMPARE(record.stack()->title(), QStringLiteral("Fiche"));
        QCOMPARE(record.stack()->backButton()->text(), QStringLiteral("Ann Aerts"));
        record.stack()->back();
        QCOMPARE(record.stack()->title(), QStringLiteral("Ann Aerts"));
    }

    // Two kinds of editor times two ways of deleting. In the test, byPull removes the record
    // straight from the store's context, while the other way goes through Library::remove().
    void editorOfARecordDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("vehicleEditor");
        QTest::addColumn<bool>("byPull");
        QTest::newRow("vehicle, pulled deletion") << true << true;
        QTest::newRow("vehicle, deleted by another screen") << true << false;
        QTest::newRow("client, pulled deletion") << false << true;
        QTest::newRow("client, deleted by another screen") << false << false;
    }

    // An editor opened from the record closes when its record is deleted elsewhere, as a pull does with what
    // another computer deleted; the deletion of something else leaves it open.
    void editorOfARecordDeletedElsewhere()
    {
        QFETCH(bool, vehicleEditor);
        QFETCH(bool, byPull);
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        // A second client with a vehicle, there to be deleted first: a deletion of the same kind
        // that must not touch the open editor.
        const auto otherClient = addClient(*s.context, QStringLiteral("Bob"), QStringLiteral("Borms"));
        const auto otherVehicle = std::make_shared<Vehicle>();
        otherClient->appendVehicle(otherVehicle);
        AppServices environment = s.environment();
        ScreenWiring wiring;
        // The real editor is used here, as the plain dialog of Sheets knows nothing of its vehicle
        // and could not react to the deletion.
        wiring.views.vehicleEditor
            = [](const std::shared_ptr<Vehicle>& edited, QWidget* parent) { return new VehicleEditor(edited, parent); };
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        record.show();
        // Turns null when the dialog is destroyed, so the test can tell a closed editor from a
        // destroyed one without touching freed memory.
        QPointer<QDialog> editor;
        if (vehicleEditor) {
            record.findChild<QAbstractButton*>(QStringLiteral("editVehicle"))->click();
            editor = record.vehicleEditor();
            QVERIFY(qobject_cast<VehicleEditor*>(editor));
            QCOMPARE(static_cast<VehicleEditor*>(editor.data())->vehicle(), vehicle);
        } else {
            record.findChild<QAbstractButton*>(QStringLiteral("editClient"))->click();
            editor = record.clientEditor();
        }
        QVERIFY(editor && editor->isVisible());

        if (vehicleEditor)
            Library::remove(otherVehicle, *s.context);
        else
            Library::remove(otherClient, *s.context);
        // The event loop turns before the check, so an editor wrongly closing in answer to this
        // deletion would have had the time to do so.
        settle();
        QVERIFY(editor && editor->isVisible());

        // Both branches are cast to the common base because the conditional operator finds no
        // common type for two unrelated shared pointers.
        if (byPull)
            s.context->remove(vehicleEditor ? std::shared_ptr<Record>(vehicle) : std::shared_ptr<Record>(client));
        else if (vehicleEditor)
            Library::remove(vehicle, *s.context);
        else
            Library::remove(client, *s.context);
        // First the editor has to leave the screen, then to be destroyed; both may take further
        // turns of the event loop, so the checks poll.
        QTRY_VERIFY(!editor || !editor->isVisible());
        QTRY_VERIFY(!editor);
    }

    // The record waits under a job page and catches up when it shows again; the client's documents take their
    // place under the vehicles.
    void followsTheStoreWhileShown()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        const auto other = addClient(*s.context, QStringLiteral("Bob"), QStringLiteral("Borms"));
        AppServices environment = s.environment();
        ScreenWiring wiring;
        Sheets sheets;
        sheets.install(wiring);
        // One entry for each time a documents section is built, so its size shows whether the
        // record made the section again. The factory refers to it, so it is declared before the
        // record.
        QList<std::shared_ptr<Client>> documentsOf;
        wiring.views.clientDocuments = [&](const std::shared_ptr<Client>& shown) {
            documentsOf << shown;
            auto* section = new QLabel;
            section->setObjectName(QStringLiteral("clientDocuments"));
            return section;
        };
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        QVERIFY(record.findChild<QLabel*>(QStringLiteral("clientDocuments")));
        QCOMPARE(documentsOf.size(), 1);
        // Looks the label up on each call, so it holds even if the record puts a new label in
        // place of the old one.
        const auto name = [&] { return record.findChild<QLabel*>(QStringLiteral("clientName"))->text(); };

        // A change of another client must not make the record build its documents again.
        other->setLastName(QStringLiteral("Claes"));
        settle();
        QCOMPARE(documentsOf.size(), 1);

        // Opens the job page over the record, so the new last name arrives while the record is
        // covered; its label has to keep the old one.
        record.newJob(vehicle);
        client->setLastName(QStringLiteral("Andries"));
        settle();
        QCOMPARE(name(), QStringLiteral("ANN AERTS"));
        record.stack()->back();
        // Once uncovered, the record shows both changes it missed: the new name and the job added
        // just before.
        settle();
        QCOMPARE(name(), QStringLiteral("ANN ANDRIES"));
        QCOMPARE(statValue(record, QStringLiteral("jobCount")), QStringLiteral("1"));
    }

    // An edit of the client's own fields reaches the header and the cards; its vehicles and documents are not made
    // again, and a key typed in the name leaves the cards as they are.
    void ownFieldsLeaveVehiclesAndDocuments()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        client->appendVehicle(std::make_shared<Vehicle>());
        AppServices environment = s.environment();
        ScreenWiring wiring;
        int documentSections = 0;
        wiring.views.clientDocuments = [&](const std::shared_ptr<Client>&) {
            ++documentSections;
            return new QLabel;
        };
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        // Guarded pointers tell whether a widget survived: one that was destroyed and made again
        // leaves the old pointer null, even if the new one looks the same.
        const QPointer<VehicleCard> card = record.findChild<VehicleCard*>();
        const QPointer<QWidget> contact = record.findChild<QWidget*>(QStringLiteral("contactCard"));
        QVERIFY(card && contact);

        client->setLastName(QStringLiteral("Andries"));
        settle();
        QCOMPARE(record.findChild<QLabel*>(QStringLiteral("clientName"))->text(), QStringLiteral("ANN ANDRIES"));
        // The name is not part of the contact card, so typing it must leave that widget alone.
        QVERIFY(contact);

        client->setPhone(QStringLiteral("0470 12 34 56"));
        settle();
        // The phone is part of the contact card, so this time the old card has to go and a new
        // one, with a call link, takes its place.
        QVERIFY(!contact);
        QVERIFY(record.findChild<QWidget*>(QStringLiteral("contactCard")));
        QVERIFY(record.findChild<QPushButton*>(QStringLiteral("callLink")));
        // After both edits the vehicle card is the same object, and the documents were built once,
        // at the start.
        QCOMPARE(record.findChild<VehicleCard*>(), card.data());
        QCOMPARE(documentSections, 1);
    }

    // A change of one vehicle, or of a job or file of it, reaches the figures and that vehicle's card in place; a
    // vehicle added or removed puts or takes its card at its place in the order. The other cards, the figure tiles
    // and the documents stay the very same widgets.
    void changesStayInTheirVehicle_data()
    {
        // The rows start from the same client: Alpha with a job at 100, Beta with a job at 200 and
        // Gamma with none, which makes 3 vehicles, 2 jobs, 0 files and 300 of revenue. Each row
        // gives the lines and figures expected after its one change.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("figures"); // vehicles, jobs, files, revenue
        const QString alpha = QStringLiteral("Alpha INTERVENTIONS (1)");
        const QString beta = QStringLiteral("Beta INTERVENTIONS (1)");
        const QString gamma = QStringLiteral("Gamma INTERVENTIONS (0)");
        // Beta's job goes from 200 to 250, so the revenue becomes 100 + 250 = 350.
        QTest::newRow("job edited") << QStringLiteral("price") << QStringList{alpha, beta, gamma}
                                    << QStringList{"3", "2", "0", Format::euro(350)};
        // The added job has no price: the count rises, the revenue stays at 300.
        QTest::newRow("job added") << QStringLiteral("job")
                                   << QStringList{alpha, QStringLiteral("Beta INTERVENTIONS (2)"), gamma}
                                   << QStringList{"3", "3", "0", Format::euro(300)};
        // Alpha loses its job at 100, which leaves 200; its card stays with a count of 0.
        QTest::newRow("job removed") << QStringLiteral("remove job")
                                     << QStringList{QStringLiteral("Alpha INTERVENTIONS (0)"), beta, gamma}
                                     << QStringList{"3", "1", "0", Format::euro(200)};
        QTest::newRow("file added") << QStringLiteral("file") << QStringList{alpha, beta, gamma}
                                    << QStringList{"3", "2", "1", Format::euro(300)};
        QTest::newRow("vehicle edited") << QStringLiteral("rename")
                                        << QStringList{alpha, QStringLiteral("Bravo INTERVENTIONS (1)"), gamma}
                                        << QStringList{"3", "2", "0", Format::euro(300)};
        // Delta dates from June 2025, between Beta (January 2025) and Gamma (2026), so its card
        // has to go in third and not at the end.
        QTest::newRow("vehicle added") << QStringLiteral("add")
                                       << QStringList{alpha, beta, QStringLiteral("Delta INTERVENTIONS (0)"), gamma}
                                       << QStringList{"4", "2", "0", Format::euro(300)};
        // Beta takes its job and that job's 200 along, leaving one job and 100.
        QTest::newRow("vehicle removed") << QStringLiteral("remove vehicle") << QStringList{alpha, gamma}
                                         << QStringList{"2", "1", "0", Format::euro(100)};
    }

    void changesStayInTheirVehicle()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, figures);
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        // Made out of their order of creation, two with a job.
        QHash<QString, std::shared_ptr<Vehicle>> vehicles;
        // The year sets the place on screen: Alpha 2024, Beta 2025, Gamma 2026. A price of 0 means
        // no job at all.
        for (const auto& [brand, year, price] : {std::tuple(QStringLiteral("Gamma"), 2026, 0.0),
                 std::tuple(QStringLiteral("Alpha"), 2024, 100.0), std::tuple(QStringLiteral("Beta"), 2025, 200.0)}) {
            const auto vehicle = std::make_shared<Vehicle>();
            vehicle->setBrand(brand);
            vehicle->setCreatedAt(QDateTime(QDate(year, 1, 1), QTime(9, 0)));
            client->appendVehicle(vehicle);
            if (price > 0) {
                const auto job = std::make_shared<Job>();
                job->setPrice(price);
                vehicle->appendJob(job);
            }
            // The key stays the first brand even after the renaming, so Beta is still found under
            // its old name.
            vehicles.insert(brand, vehicle);
        }
        AppServices environment = s.environment();
        ScreenWiring wiring;
        int documentSections = 0;
        wiring.views.clientDocuments = [&](const std::shared_ptr<Client>&) {
            ++documentSections;
            auto* section = new QLabel;
            section->setObjectName(QStringLiteral("clientDocuments"));
            return section;
        };
        ClientDetailView record(environment, withCards(environment, wiring), s.context, client, {});
        record.resize(1100, 900);
        record.show();
        // The lines read below depend on visible cards in their final places, so the window has to
        // be on screen first; the comparison after it polls until the layout is done.
        QVERIFY(QTest::qWaitForWindowExposed(&record));
        QTRY_COMPARE(vehicleLines(record),
            (QStringList{QStringLiteral("Alpha INTERVENTIONS (1)"), QStringLiteral("Beta INTERVENTIONS (1)"),
                QStringLiteral("Gamma INTERVENTIONS (0)")}));
        // Remembers which widget stood for which vehicle before the change, for the check of
        // identity at the end.
        QHash<const Vehicle*, QPointer<VehicleCard>> cards;
        for (auto* card : shownCards(record))
            cards.insert(card->vehicle().get(), card);
        const QPointer<QWidget> documents = record.findChild<QWidget*>(QStringLiteral("clientDocuments"));
        const QStringList figureNames{"vehicleCount", "jobCount", "fileCount", "revenue"};
        QList<QPointer<StatCard>> tiles;
        for (const QString& name : figureNames)
            tiles << record.findChild<StatCard*>(name);

        const auto beta = vehicles.value(QStringLiteral("Beta"));
        if (change == QStringLiteral("price")) {
            beta->jobs().first()->setPrice(250);
        } else if (change == QStringLiteral("job")) {
            beta->appendJob(std::make_shared<Job>());
        } else if (change == QStringLiteral("remove job")) {
            const auto alpha = vehicles.value(QStringLiteral("Alpha"));
            Library::remove(alpha->jobs().first(), *s.context);
        } else if (change == QStringLiteral("file")) {
            beta->jobs().first()->appendFile(std::make_shared<TuneFile>(
                FileKind::original, QStringLiteral("a.bin"), QStringLiteral("a.bin"), 4, QStringLiteral("00")));
        } else if (change == QStringLiteral("rename")) {
            beta->setBrand(QStringLiteral("Bravo"));
        } else if (change == QStringLiteral("add")) {
            const auto delta = std::make_shared<Vehicle>();
            delta->setBrand(QStringLiteral("Delta"));
            delta->setCreatedAt(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
            client->appendVehicle(delta);
        } else {
            // Any other word ends up here, so a new kind of change in the data rows needs its own
            // branch above.
            Library::remove(beta, *s.context);
        }
        const auto shownFigures = [&] {
            QStringList values;
            for (const QString& name : figureNames)
                values << statValue(record, name);
            return values;
        };
        // Figures and cards may catch up at different moments, so each is polled by itself.
        QTRY_COMPARE(shownFigures(), figures);
        QTRY_COMPARE(vehicleLines(record), lines);

        // The old tile must both be alive and be the one found under its name now, which rules out
        // a second tile made beside it.
        for (qsizetype i = 0; i < figureNames.size(); ++i)
            QVERIFY(tiles.at(i) && tiles.at(i) == record.findChild<StatCard*>(figureNames.at(i)));
        const QList<VehicleCard*> shown = shownCards(record);
        // Covers the three vehicles made at the start; Delta is not in this table, and its card is
        // checked through the lines above.
        for (const auto& vehicle : std::as_const(vehicles)) {
            const QPointer<VehicleCard> card = cards.value(vehicle.get());
            // Works both ways: a deleted vehicle's card must be destroyed, and a living vehicle
            // must have kept its first card, the renamed one included.
            QCOMPARE(vehicle->isDeleted(), !card);
            QVERIFY(vehicle->isDeleted() || shown.contains(card.data()));
        }
        QVERIFY(documents);
        QCOMPARE(documentSections, 1);
    }
};

// Makes the main function with the application object that qApp and the widgets need. The moc file
// is included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_ClientDetailView)
#include "tst_ClientDetailView.moc"
