#include "../files/FilesHarness.h"
#include "../shell/ShellHarness.h"

#include "clients/ClientsView.h"
#include "environment/Navigator.h"
#include "files/FileZone.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/PageStack.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/VehicleDetailPane.h"
#include "vehicles/VehicleEditor.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A Golf of Jean Dupont with one job that holds one file.
struct Garage {
    ShellHarness s;
    std::shared_ptr<Client> owner = std::make_shared<Client>();
    std::shared_ptr<Vehicle> golf = std::make_shared<Vehicle>();
    std::shared_ptr<Job> job = std::make_shared<Job>();
    std::shared_ptr<TuneFile> file = std::make_shared<TuneFile>(
        FileKind::original, QStringLiteral("ori.bin"), QStringLiteral("X/ori.bin"), 10, QString());
    std::unique_ptr<VehicleDetailPane> pane;
    int deletedCalls = 0;
    bool vehicleGoneAtOnDeleted = true;
    QList<std::shared_ptr<Job>> sheets;
    std::function<void()> sheetDeletion;

    explicit Garage(const LibraryID& library = LibraryID::local()) : s(library)
    {
        owner->setFirstName(QStringLiteral("Jean"));
        owner->setLastName(QStringLiteral("Dupont"));
        owner->setPhone(QStringLiteral("0470 12 34 56"));
        s.context->insert(owner);
        golf->setBrand(QStringLiteral("Volkswagen"));
        golf->setModel(QStringLiteral("Golf"));
        golf->setMileage(87000);
        owner->appendVehicle(golf);
        golf->appendJob(job);
        job->appendFile(file);
        s.show();
    }

    VehicleDetailPane& open(bool withSheets = true)
    {
        ScreenWiring wiring;
        if (withSheets) {
            wiring.views.jobPage = [this](const std::shared_ptr<Job>& shown, std::function<void()> onDelete, QWidget*) {
                sheets << shown;
                sheetDeletion = std::move(onDelete);
                auto* page = new QLabel(QStringLiteral("Fiche"));
                page->setObjectName(QStringLiteral("jobSheet"));
                return PageStack::Page{page, QStringLiteral("Intervention"), shown};
            };
        }
        pane = std::make_unique<VehicleDetailPane>(
            s.environment(), wiring, s.context, s.view->navigator(), golf, [this] {
                ++deletedCalls;
                vehicleGoneAtOnDeleted = golf->isDeleted();
            });
        pane->resize(1000, 800);
        pane->show();
        return *pane;
    }

    QString label(const QString& name) const
    {
        const auto* found = pane->findChild<QLabel*>(name);
        return found ? found->text() : QStringLiteral("(none)");
    }
};

} // namespace

class TestVehicleDetailPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The owner's strip, which follows the owner; "Fiche client" shows the owner in the clients section.
    void ownerStrip()
    {
        Garage g;
        VehicleDetailPane& pane = g.open();
        QCOMPARE(g.label(QStringLiteral("ownerName")), QStringLiteral("Jean Dupont"));
        QCOMPARE(g.label(QStringLiteral("ownerContact")), QStringLiteral("0470 12 34 56"));
        QVERIFY(!pane.findChildren<QLabel*>().isEmpty());
        bool heading = false;
        for (const QLabel* label : pane.findChildren<QLabel*>())
            heading = heading || label->text() == QStringLiteral("PROPRIÉTAIRE");
        QVERIFY(heading);
        QCOMPARE(pane.stack()->title(), QStringLiteral("Volkswagen Golf"));

        g.owner->setEmail(QStringLiteral("jean@exemple.be"));
        g.golf->setModel(QStringLiteral("Golf GTD"));
        settle();
        QCOMPARE(g.label(QStringLiteral("ownerContact")), QStringLiteral("0470 12 34 56 · jean@exemple.be"));
        QCOMPARE(pane.stack()->title(), QStringLiteral("Volkswagen Golf GTD"));

        g.s.view->setSection(AppSection::vehicles);
        QTest::mouseClick(pane.findChild<QPushButton*>(QStringLiteral("openClient")), Qt::LeftButton);
        settle();
        QCOMPARE(g.s.view->section(), std::optional(AppSection::clients));
        QCOMPARE(g.s.view->selectedClient(), g.owner);
        QVERIFY(!g.s.view->navigator()->client());

        g.golf->setClient(nullptr);
        settle();
        QVERIFY(!pane.findChild<QWidget*>(QStringLiteral("ownerStrip")));
    }

    // A drop on the vehicle's own zone that stops at a folder keeps the file before it; the card shows that file
    // at once, and the alert that names the folder stays open over it until the user closes it.
    void aPartialDropKeepsItsAlert()
    {
        Garage g;
        g.s.view->navigator()->open(g.golf);
        settle();
        const auto* pane = g.s.view->findChild<VehicleDetailPane*>();
        QVERIFY(pane);
        const auto zoneOf = [&] {
            for (FileZone* zone : pane->findChildren<FileZone*>()) {
                if (zone->kind() == FileKind::original && zone->owner() == FileOwner(g.golf))
                    return zone;
            }
            return static_cast<FileZone*>(nullptr);
        };
        QVERIFY(zoneOf());
        QTemporaryDir sources;
        const QString stock = sources.filePath(QStringLiteral("stock.bin"));
        QFile file(stock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stock read");
        file.close();
        const QString folder = sources.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<QMimeData> data(Drop::urls({stock, folder}));

        QVERIFY(Drop::drop(zoneOf(), data.get()));
        settle();
        QCOMPARE(g.golf->files().size(), 1);
        QTRY_COMPARE(zoneOf()->rows().size(), 1);
        QMessageBox* alert = nullptr;
        for (QMessageBox* box : g.s.view->findChildren<QMessageBox*>())
            alert = box->windowTitle() == QStringLiteral("Erreur fichier") ? box : alert;
        QVERIFY(alert);
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->text(), (FileError{FileError::Code::cannotRead, folder}.message()));
        const QPointer<QMessageBox> watched(alert);
        alert->button(QMessageBox::Ok)->click();
        settle();
        QTRY_VERIFY(!watched);
    }

    // A new job carries the vehicle's mileage and its page is pushed at once; its deletion brings the root back
    // first and deletes the job 0.3 s later.
    void jobs()
    {
        Garage g;
        VehicleDetailPane& pane = g.open();
        QTest::mouseClick(pane.findChild<QPushButton*>(QStringLiteral("newJob")), Qt::LeftButton);
        QCOMPARE(g.golf->jobs().size(), 2);
        const auto created = g.sheets.value(0);
        QVERIFY(created && created != g.job);
        QCOMPARE(created->mileage(), std::optional<qint64>(87000));
        QCOMPARE(created->vehicle(), g.golf);
        QCOMPARE(pane.stack()->depth(), 2);
        QCOMPARE(pane.stack()->currentRecord(), created);

        pane.showJob(g.job);
        QCOMPARE(pane.stack()->depth(), 3);
        g.sheetDeletion();
        QCOMPARE(pane.stack()->depth(), 1);
        QVERIFY(!g.job->isDeleted());
        QCOMPARE(g.s.waits.size(), 1);
        QCOMPARE(g.s.waits.first().delay, std::chrono::milliseconds(300));
        g.s.fireWait();
        QVERIFY(g.job->isDeleted());
        QVERIFY(g.file->isDeleted());
        QVERIFY(!created->isDeleted());
    }

    // While a job page covers the root, what is typed in the job builds no card: the card is built once the root
    // shows again, and the way back names the vehicle as it is now.
    void aCoveredCardWaitsForTheRoot()
    {
        Garage g;
        VehicleDetailPane& pane = g.open();
        const QPointer<VehicleCard> card = pane.findChild<VehicleCard*>();
        QVERIFY(card);
        pane.showJob(g.job);
        for (int i = 0; i < 5; ++i) {
            g.job->setNotes(QStringLiteral("Note %1").arg(i));
            settle();
        }
        g.golf->setModel(QStringLiteral("Golf GTI"));
        settle();
        QVERIFY(card);
        QCOMPARE(
            pane.findChild<QPushButton*>(QStringLiteral("pageBack"))->text(), QStringLiteral("Volkswagen Golf GTI"));
        QCOMPARE(g.label(QStringLiteral("vehicleName")), QStringLiteral("Volkswagen Golf"));

        // The same card catches up in place, its embedded album, files and comparison kept.
        pane.stack()->back();
        settle();
        QCOMPARE(pane.findChild<VehicleCard*>(), card.data());
        QCOMPARE(g.label(QStringLiteral("vehicleName")), QStringLiteral("Volkswagen Golf GTI"));
        QCOMPARE(pane.stack()->title(), QStringLiteral("Volkswagen Golf GTI"));
    }

    // Without a job page, a new job is still made and nothing is pushed.
    void withoutJobSheets()
    {
        Garage g;
        VehicleDetailPane& pane = g.open(false);
        pane.newJob();
        QCOMPARE(g.golf->jobs().size(), 2);
        QCOMPARE(pane.stack()->depth(), 1);
    }

    // The card's pencil opens the vehicle editor on the vehicle; what is typed there reaches the pane.
    void edit()
    {
        Garage g;
        VehicleDetailPane& pane = g.open();
        QTest::mouseClick(pane.findChild<QAbstractButton*>(QStringLiteral("editVehicle")), Qt::LeftButton);
        QVERIFY(pane.editor());
        QCOMPARE(pane.editor()->vehicle(), g.golf);
        QVERIFY(pane.editor()->isVisible());
        auto* model = pane.editor()->findChild<QLineEdit*>(QStringLiteral("model"));
        const QPointer<VehicleCard> card = pane.findChild<VehicleCard*>();
        const QList<QWidget*> embedded = card->findChildren<QWidget*>();
        model->selectAll();
        QTest::keyClicks(model, QStringLiteral("Polo"));
        settle();
        QCOMPARE(pane.stack()->title(), QStringLiteral("Volkswagen Polo"));
        // Each key updates the card's texts where they stand; nothing of the card is made again.
        QCOMPARE(pane.findChild<VehicleCard*>(), card.data());
        QCOMPARE(card->findChildren<QWidget*>(), embedded);
        QCOMPARE(g.label(QStringLiteral("vehicleName")), QStringLiteral("Volkswagen Polo"));
        QTest::mouseClick(pane.editor()->doneButton(), Qt::LeftButton);
        settle();
        QVERIFY(!pane.editor());
    }

    // Confirming calls onDeleted first; the vehicle, its jobs and their files leave 0.2 s later, with tombstones only
    // in an account's library. Cancelling deletes nothing.
    void deletion_data()
    {
        QTest::addColumn<bool>("account");
        QTest::newRow("local") << false;
        QTest::newRow("account") << true;
    }
    void deletion()
    {
        QFETCH(bool, account);
        Garage g(account ? LibraryID::account(42) : LibraryID::local());
        VehicleDetailPane& pane = g.open();
        QTest::mouseClick(pane.findChild<QAbstractButton*>(QStringLiteral("deleteVehicle")), Qt::LeftButton);
        QMessageBox* dialog = pane.deletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer ce véhicule ?"));
        QCOMPARE(dialog->informativeText(),
            QStringLiteral("Les interventions et les fichiers de ce véhicule seront supprimés."));
        QCOMPARE(dialog->defaultButton()->text(), QStringLiteral("Annuler"));
        dialog->reject();
        settle();
        QCOMPARE(g.deletedCalls, 0);
        QVERIFY(g.s.waits.isEmpty());

        pane.confirmDeletion();
        pane.deletionDialog()->findChild<QPushButton*>(QStringLiteral("confirmVehicleDeletion"))->click();
        QCOMPARE(g.deletedCalls, 1);
        QVERIFY(!g.vehicleGoneAtOnDeleted);
        QVERIFY(!g.golf->isDeleted());
        QCOMPARE(g.s.waits.size(), 1);
        QCOMPARE(g.s.waits.first().delay, std::chrono::milliseconds(200));
        // The deletion runs even when the pane is gone by then.
        g.pane.reset();
        g.s.fireWait();
        QVERIFY(g.golf->isDeleted());
        QVERIFY(g.job->isDeleted());
        QVERIFY(g.file->isDeleted());
        QVERIFY(!g.owner->isDeleted());
        QStringList kinds;
        for (const auto& tombstone : g.s.context->fetch<PendingDeletion>())
            kinds << tombstone->kind();
        kinds.sort();
        QCOMPARE(kinds, account ? QStringList({"file", "job", "vehicle"}) : QStringList());
    }
};

QTEST_MAIN(TestVehicleDetailPane)
#include "tst_VehicleDetailPane.moc"
