#include "../shell/ShellHarness.h"

#include "clients/ClientDetailView.h"
#include "clients/ClientsView.h"
#include "kit/AppStyle.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "kit/StatCard.h"
#include "library/Library.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/RecordListModel.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

std::shared_ptr<Client> addClient(ModelContext& context, const QString& first, const QString& last)
{
    auto client = std::make_shared<Client>();
    client->setFirstName(first);
    client->setLastName(last);
    context.insert(client);
    return client;
}

ClientsView* clientsOf(ContentView& view)
{
    view.setSection(AppSection::clients);
    return qobject_cast<ClientsView*>(view.detail());
}

ClientDetailView* recordOf(ClientsView& clients)
{
    return qobject_cast<ClientDetailView*>(clients.detail());
}

QString statValue(QWidget& record, const QString& name)
{
    auto* card = record.findChild<StatCard*>(name);
    return card ? card->valueText()->text() : QStringLiteral("(none)");
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class tst_ClientsView : public QObject {
    Q_OBJECT

private slots:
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
        auto* empty = clients->findChild<QLabel*>(QStringLiteral("clientListEmpty"));
        auto* count = clients->findChild<QLabel*>(QStringLiteral("clientCount"));
        QCOMPARE(count->text(), QStringLiteral("0"));
        QCOMPARE(empty->text(), QStringLiteral("Aucun client pour l'instant"));
        QVERIFY(empty->isVisible());

        addClient(*s.context, QStringLiteral("Hélène"), QStringLiteral("Dubois"));
        addClient(*s.context, QStringLiteral("Jan"), QStringLiteral("Peeters"));
        settle();
        QCOMPARE(count->text(), QStringLiteral("2"));
        QVERIFY(!empty->isVisible());
        QCOMPARE(clients->model()->rowCount(), 2);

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
        QVERIFY(clients->findChild<QWidget*>(QStringLiteral("clientPlaceholder")));

        view.setSelectedClient(second);
        QCOMPARE(clients->list()->selectedRecord(), second);
        QVERIFY(recordOf(*clients));
        QCOMPARE(recordOf(*clients)->client(), second);

        const QRect row = clients->list()->visualRect(clients->model()->indexOf(first.get()));
        QTest::mouseClick(clients->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(view.selectedClient(), first);
        QCOMPARE(recordOf(*clients)->client(), first);

        view.newClient();
        settle();
        QCOMPARE(s.context->fetchCount<Client>(), 3);
        QCOMPARE(clients->list()->selectedRecord(), view.selectedClient());
        QVERIFY(view.selectedClient() != first && view.selectedClient() != second);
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
        clients->findChild<SearchField*>(QStringLiteral("clientSearch"))->setText(QStringLiteral("zzz"));
        QCOMPARE(view.selectedClient(), client);

        recordOf(*clients)->findChild<QAction*>(QStringLiteral("deleteClient"))->trigger();
        QMessageBox* dialog = clients->deletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer Ann Aerts ?"));
        QCOMPARE(dialog->informativeText(),
            QStringLiteral("La fiche, ses véhicules, ses interventions, ses brouillons de documents et tous les "
                           "fichiers associés seront supprimés."));
        dialog->findChild<QPushButton*>(QStringLiteral("confirmDeletion"))->click();
        QVERIFY(!view.selectedClient());
        QVERIFY(clients->findChild<QWidget*>(QStringLiteral("clientPlaceholder")));
        QVERIFY(!client->isDeleted());
        QCOMPARE(s.waits.size(), 1);
        QCOMPARE(s.waits.first().delay, std::chrono::milliseconds(0));
        s.fireWait();
        QVERIFY(client->isDeleted());
        QCOMPARE(s.context->fetchCount<Client>(), 0);
    }

    void numberedInvoiceRefusesDeletion()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        auto invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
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
        Library::remove(client, *s.context);
        settle();
        QVERIFY(!view.selectedClient());
        QVERIFY(clients->findChild<QWidget*>(QStringLiteral("clientPlaceholder")));
    }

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
        clients->setPendingRequests(3);
        QCOMPARE(notice->text(), QStringLiteral("3 fiches client à valider"));
        clients->setPendingRequests(0);
        QVERIFY(!notice->isVisible());

        clients->intakeAccepted(QStringLiteral("not-here-yet"));
        QVERIFY(!view.selectedClient());
        clients->intakeAccepted(client->uuid());
        QCOMPARE(view.selectedClient(), client);
    }

    // Figures, texts and links of the record; stored texts show as they are, never as markup.
    void recordFiguresAndLinks()
    {
        ShellHarness s;
        const auto client = addClient(*s.context, QStringLiteral("<b>x</b>"), QString());
        client->setPhone(QStringLiteral("+32 470\u00a012\t34 56"));
        client->setEmail(QStringLiteral(" a?b#c%d@e.be"));
        client->setCompany(QStringLiteral("Garage & Fils"));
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
        job->setStatus(QStringLiteral("Annulé"));
        later->appendJob(job);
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
        QCOMPARE(name->text(), QStringLiteral("<B>X</B>"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QVERIFY(record->findChild<QLabel*>(QStringLiteral("clientSince"))
                    ->text()
                    .endsWith(QStringLiteral(" · Garage & Fils")));
        QCOMPARE(record->findChild<QLabel*>(QStringLiteral("clientNotes"))->text(), QStringLiteral("Aucune note"));

        record->findChild<QPushButton*>(QStringLiteral("callLink"))->click();
        record->findChild<QPushButton*>(QStringLiteral("mailLink"))->click();
        QCOMPARE(s.workspace.openedUrls.size(), 2);
        const QUrl call = s.workspace.openedUrls.at(0);
        QCOMPARE(call.scheme(), QStringLiteral("tel"));
        QCOMPARE(call.path(), QStringLiteral("+32470123456"));
        const QUrl mail = s.workspace.openedUrls.at(1);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral(" a?b#c%d@e.be"));
        QVERIFY(!mail.hasQuery());
        QVERIFY(!mail.hasFragment());

        QStringList names;
        for (const auto* card : record->findChildren<QWidget*>(QStringLiteral("vehicleCard")))
            names << card->findChild<QLabel*>(QStringLiteral("vehicleName"))->text();
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    }

    void emptyPhoneGivesNoLink()
    {
        QVERIFY(!ClientDetailView::phoneLink(QString()));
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
        QVERIFY(record->findChild<QLabel*>(QStringLiteral("noVehicle")));
        QCOMPARE(statValue(*record, QStringLiteral("revenue")), Format::euro(0));

        record->findChild<QPushButton*>(QStringLiteral("addVehicle"))->click();
        settle();
        QCOMPARE(client->vehicles().size(), 1);
        const auto vehicle = client->vehicles().first();
        QCOMPARE(record->findChild<QLabel*>(QStringLiteral("vehicleName"))->text(), QStringLiteral("Nouveau véhicule"));

        vehicle->setMileage(123456);
        vehicle->setStockHP(150);
        record->newJob(vehicle);
        QCOMPARE(vehicle->jobs().size(), 1);
        const auto job = vehicle->jobs().first();
        QCOMPARE(job->mileage(), std::optional<qint64>(123456));
        QVERIFY(!job->tunedHP());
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
        QMessageBox* dialog = record->vehicleDeletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer ce véhicule ?"));
        dialog->reject();
        QVERIFY(!vehicle->isDeleted());
        record->confirmVehicleDeletion(vehicle);
        record->vehicleDeletionDialog()->findChild<QPushButton*>(QStringLiteral("confirmVehicleDeletion"))->click();
        QVERIFY(vehicle->isDeleted());
        QVERIFY(client->vehicles().isEmpty());
    }
};

QTEST_MAIN(tst_ClientsView)
#include "tst_ClientsView.moc"
