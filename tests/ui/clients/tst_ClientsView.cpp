/*
 * Drives the client screen inside the shell window by clicks, typed searches and direct calls, and
 * compares what it shows with the store. Each test builds its own ShellHarness, puts clients into
 * its context and takes the ClientsView out of the ContentView that show() returns. Widgets are
 * looked up by object name and texts compared in French, so changing either in the screen means
 * changing it here. After a change in the store, settle() lets the screen catch up before it is
 * read. Delayed work is collected in the harness's waits and runs when a test calls fireWait().
 */
#include "ClientScreens.h"
#include "SeededLibrary.h"
#include "TestPaths.h"

#include "clients/ClientDetailView.h"
#include "clients/ClientsView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/PageStack.h"
#include "kit/RaisedLink.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "library/Library.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "queries/RecordListModel.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace ClientScreens;

class tst_ClientsView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests; if the fonts do not load, the failed check keeps
    // them all from running.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The count is that of all clients; an empty list says why it is empty.
    void countAndEmptyTexts()
    {
        ShellHarness s;
        ContentView& view = s.show();
        ClientsView* clients = clientsOf(view);
        QVERIFY(clients);
        // Both labels are looked up once and read through the whole test, so the view has to
        // change their texts rather than replace the labels.
        auto* empty = clients->findChild<QLabel*>(QStringLiteral("clientListEmpty"));
        auto* count = clients->findChild<QLabel*>(QStringLiteral("clientCount"));
        QCOMPARE(count->text(), QStringLiteral("0"));
        QCOMPARE(empty->text(), QStringLiteral("Aucun client pour l'instant"));
        QVERIFY(empty->isVisible());

        // These clients come after the view is shown, so the count and the rows have to follow the
        // store by themselves.
        addClient(*s.context, QStringLiteral("Hélène"), QStringLiteral("Dubois"));
        addClient(*s.context, QStringLiteral("Jan"), QStringLiteral("Peeters"));
        settle();
        QCOMPARE(count->text(), QStringLiteral("2"));
        QVERIFY(!empty->isVisible());
        QCOMPARE(clients->model()->rowCount(), 2);

        // The filter acts within setText(): the rows are read straight after it, with no settle().
        // The count stays at 2 because it ignores the search.
        clients->findChild<SearchField*>(QStringLiteral("clientSearch"))->setText(QStringLiteral("zzz"));
        QCOMPARE(clients->model()->rowCount(), 0);
        QCOMPARE(empty->text(), QStringLiteral("Aucun résultat"));
        QVERIFY(empty->isVisible());
        QCOMPARE(count->text(), QStringLiteral("2"));
    }

    // The list's selection is the window's selected client, whichever side sets it.
    void selectionIsTheWindows()
    {
        ShellHarness s;
        const auto first = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto second = addClient(*s.context, QStringLiteral("Bob"), QStringLiteral("Borms"));
        ContentView& view = s.show();
        ClientsView* clients = clientsOf(view);
        settle();
        // With nothing selected, the placeholder stands where the record would be.
        QVERIFY(clients->findChild<QWidget*>(QStringLiteral("clientPlaceholder")));

        // First direction, from the window to the list: the list's selection and the record follow
        // within the call, without a turn of the event loop.
        view.setSelectedClient(second);
        QCOMPARE(clients->list()->selectedRecord(), second);
        QVERIFY(recordOf(*clients));
        QCOMPARE(recordOf(*clients)->client(), second);

        // Second direction, from the list to the window. visualRect() gives the row in viewport
        // coordinates, so the click goes to the viewport and not to the list widget itself.
        const QRect row = clients->list()->visualRect(clients->model()->indexOf(first.get()));
        QTest::mouseClick(clients->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(view.selectedClient(), first);
        QCOMPARE(recordOf(*clients)->client(), first);

        // newClient() both stores a client, 2 + 1 = 3, and selects it. The last check rules out
        // that list and window merely agree on one of the old clients.
        view.newClient();
        settle();
        QCOMPARE(s.context->fetchCount<Client>(), 3);
        QCOMPARE(clients->list()->selectedRecord(), view.selectedClient());
        QVERIFY(view.selectedClient() != first && view.selectedClient() != second);
    }

    // A click on the selected client while one of its jobs is open shows the client's page again.
    void clickOnTheSelectedClientLeavesItsJob()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        const auto vehicle = std::make_shared<Vehicle>();
        // The job is reached through the client's vehicle, and the record needs it to show a job
        // link.
        client->appendVehicle(vehicle);
        vehicle->appendJob(std::make_shared<Job>());
        ContentView& view = s.show();
        ClientsView* clients = clientsOf(view);
        view.setSelectedClient(client);
        settle();
        ClientDetailView* record = recordOf(*clients);
        auto* job = record->findChild<RaisedLink*>(QStringLiteral("jobLink"));
        QVERIFY(job);
        QTest::mouseClick(job, Qt::LeftButton, {}, QPoint(5, 5));
        // The client's page is at the bottom of the stack with the job's page on it, hence a depth
        // of 2.
        QCOMPARE(record->stack()->depth(), 2);

        // The row is already selected, so this click changes no selection; the view has to react
        // to the click itself.
        const QRect row = clients->list()->visualRect(clients->model()->indexOf(client.get()));
        QTest::mouseClick(clients->list()->viewport(), Qt::LeftButton, {}, row.center());
        // The same record widget must remain: its stack goes back to the first page instead of the
        // record being built again.
        QCOMPARE(recordOf(*clients), record);
        QCOMPARE(record->stack()->depth(), 1);
        QCOMPARE(view.selectedClient(), client);
    }

    // The confirmed deletion first empties the record, then deletes on the next turn; a search hiding the selected
    // client keeps it selected.
    void deletionEmptiesTheRecordFirst()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        ContentView& view = s.show();
        view.setSelectedClient(client);
        ClientsView* clients = clientsOf(view);
        settle();
        // "zzz" matches neither part of the name, so the selected client has no row in the list
        // while it is being deleted.
        clients->findChild<SearchField*>(QStringLiteral("clientSearch"))->setText(QStringLiteral("zzz"));
        QCOMPARE(view.selectedClient(), client);

        // trigger() returns with the dialog still open, which lets the test read its texts and
        // press its buttons.
        recordOf(*clients)->findChild<QAction*>(QStringLiteral("deleteClient"))->trigger();
        QMessageBox* dialog = clients->deletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer Ann Aerts ?"));
        QCOMPARE(dialog->informativeText(),
            QStringLiteral("La fiche, ses véhicules, ses interventions, ses brouillons de documents et tous les "
                           "fichiers associés seront supprimés."));
        // Cancelling is the default, so pressing Enter does not delete.
        QCOMPARE(dialog->defaultButton()->text(), QStringLiteral("Annuler"));
        dialog->findChild<QPushButton*>(QStringLiteral("confirmDeletion"))->click();
        // Between confirmation and deletion the client still exists but is no longer selected or
        // shown, so no widget of the record is left on a deleted client.
        QVERIFY(!view.selectedClient());
        QVERIFY(clients->findChild<QWidget*>(QStringLiteral("clientPlaceholder")));
        QVERIFY(!client->isDeleted());
        // The deletion is the one action waiting, with a delay of zero; it happens when fireWait()
        // runs it.
        QCOMPARE(s.waits.size(), 1);
        QCOMPARE(s.waits.first().delay, std::chrono::milliseconds(0));
        s.fireWait();
        QVERIFY(client->isDeleted());
        QCOMPARE(s.context->fetchCount<Client>(), 0);
    }

    // A client with a numbered invoice gets a dialog that explains the refusal and offers no way
    // to confirm.
    void numberedInvoiceRefusesDeletion()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        auto invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
        // The number is what sets this invoice apart from the drafts that the other dialog says
        // are deleted with the client.
        invoice->setNumber(QStringLiteral("F-2026-0001"));
        client->appendDocument(invoice);
        ContentView& view = s.show();
        view.setSelectedClient(client);
        ClientsView* clients = clientsOf(view);
        clients->confirmDeletion(client);
        QMessageBox* dialog = clients->deletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->informativeText(),
            QStringLiteral("Ce client a des devis, factures ou notes de crédit validés : ils doivent être conservés "
                           "(10 ans), la fiche ne peut donc pas être supprimée."));
        QCOMPARE(dialog->buttons().size(), 1);
        QCOMPARE(dialog->buttons().first()->text(), QStringLiteral("OK"));
        dialog->buttons().first()->click();
        // Closing the dialog queues no deletion and leaves the selection as it was.
        QVERIFY(s.waits.isEmpty());
        QCOMPARE(view.selectedClient(), client);
        QVERIFY(!client->isDeleted());
    }

    // A client deleted elsewhere (a pull) leaves the selection, so that no edit goes into it.
    void deletedElsewhere()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        ContentView& view = s.show();
        view.setSelectedClient(client);
        ClientsView* clients = clientsOf(view);
        settle();
        QVERIFY(recordOf(*clients));
        // The removal goes past the view, so the window can learn of it from the store alone.
        Library::remove(client, *s.context);
        settle();
        QVERIFY(!view.selectedClient());
        QVERIFY(clients->findChild<QWidget*>(QStringLiteral("clientPlaceholder")));
    }

    // The notice is hidden at zero requests and otherwise shows their number; accepting an intake
    // selects its client.
    void intakeNotice()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        ContentView& view = s.show();
        ClientsView* clients = clientsOf(view);
        auto* notice = clients->findChild<QPushButton*>(QStringLiteral("intakeNotice"));
        QVERIFY(!notice->isVisible());
        clients->setPendingRequests(1);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("1 fiche client à valider"));
        // Only "fiche" takes the plural, "client" stays as it is.
        clients->setPendingRequests(3);
        QCOMPARE(notice->text(), QStringLiteral("3 fiches client à valider"));
        // Its chevron stands at the far right, inside the padding.
        auto* chevron = notice->findChild<QLabel*>(QStringLiteral("intakeNoticeChevron"));
        QVERIFY(chevron && chevron->isVisible());
        // The new text leaves the layout to be recomputed later; activate() does it now, so that
        // the chevron's geometry is current.
        notice->layout()->activate();
        // QRect::right() is the last pixel inside, so a notice 300 wide ends at 299 and its
        // chevron, with 10 of padding, at 289.
        QCOMPARE(chevron->geometry().right(), notice->width() - 1 - 10);
        clients->setPendingRequests(0);
        QVERIFY(!notice->isVisible());

        // A uuid with no client in the store selects nothing and does no harm; the client may
        // still arrive later.
        clients->intakeAccepted(QStringLiteral("not-here-yet"));
        QVERIFY(!view.selectedClient());
        clients->intakeAccepted(client->uuid());
        QCOMPARE(view.selectedClient(), client);
    }

    // The list beside a record, on a seeded library, left for review.
    void screenshot()
    {
        ShellHarness s;
        const auto shown = seedWorkshop(*s.context, s.h.clock.now());
        ContentView& view = s.show();
        // The size is set before settle(), so the layout is done for it when the image is taken.
        view.resize(1500, 1000);
        view.setSelectedClient(shown);
        ClientsView* clients = clientsOf(view);
        settle();
        QVERIFY(recordOf(*clients));
        const QString path
            = QDir(TestPaths::outputDir(QStringLiteral("clients"))).filePath(QStringLiteral("clients.png"));
        // The test checks that the image can be written, not what it shows.
        QVERIFY(clients->grab().save(path));
    }
};

QTEST_MAIN(tst_ClientsView)
#include "tst_ClientsView.moc"
