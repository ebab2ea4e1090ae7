#include "FaultyDisk.h"
#include "ShellHarness.h"

#include "account/Keychain.h"
#include "accounting/AccountingExportSheet.h"
#include "billing/BillingService.h"
#include "billing/ClientDocumentsSection.h"
#include "billing/DocumentDetailView.h"
#include "clients/ClientDetailView.h"
#include "clients/ClientEditor.h"
#include "environment/Navigator.h"
#include "files/CompareBar.h"
#include "files/FileZone.h"
#include "files/KnownFileBanner.h"
#include "jobs/JobDetailView.h"
#include "jobs/JobsView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "links/AgendaSubscribeSheet.h"
#include "links/QuoteLinkSheet.h"
#include "mail/SendMailSheet.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "photos/PhotoAlbumSection.h"
#include "platform/AppNotifications.h"
#include "shell/Sidebar.h"
#include "shell/SidebarFooter.h"
#include "sync/SyncEngine.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/VehiclesView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace {

QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// The manifest of the download site, counted, announcing nothing newer.
void serveManifest(ShellHarness& s, int* count)
{
    s.h.f.server.route(
        "GET", QStringLiteral("/downloads/mac-version\\.json"),
        [count](const FakeServer::Request&, const QRegularExpressionMatch&, FakeServer::Account*) {
            ++*count;
            return FakeServer::Reply::json({{"build", 1}, {"version", QStringLiteral("1.0.0")},
                {"url", QStringLiteral("https://example.be/telecharger")}});
        },
        false);
}

} // namespace

class TestContentView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
        FaultyDisk::install();
    }
    void cleanup() { FaultyDisk::disarm(); }

    // An automatic save that cannot reach the disk is told in the window, once for each failure and without an
    // alert to dismiss; the next save that succeeds clears it and writes every change made meanwhile.
    void aFailedAutomaticSaveIsShown()
    {
        ShellHarness s;
        ContentView& view = s.show();
        QCOMPARE(view.notice(), QString());
        QStringList failures;
        connect(s.context, &ModelContext::autosaveFailed, this,
            [&failures](const StoreError& error) { failures.append(error.message()); });
        QSignalSpy saved(s.context, &ModelContext::saved);
        s.context->setAutosaveDelay(std::chrono::milliseconds(1));

        FaultyDisk::failFromWrite(1);
        auto client = std::make_shared<Client>();
        client->setLastName(QStringLiteral("Dupont"));
        s.context->insert(client);
        QTRY_COMPARE(failures.size(), 1);
        const QString expected = failures.first();
        QVERIFY(expected.startsWith(QStringLiteral("Les modifications n’ont pas pu être enregistrées")));
        QCOMPARE(view.notice(), expected);
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("backgroundNotice"))->isVisible());
        QVERIFY(!view.alert());

        client->setCity(QStringLiteral("Namur"));
        QTRY_COMPARE(failures.size(), 2);
        QCOMPARE(view.notice(), expected);
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("backgroundNotice")).size(), 1);

        FaultyDisk::disarm();
        client->setPhone(QStringLiteral("+32 470 00 00 00"));
        QVERIFY(saved.wait());
        QCOMPARE(view.notice(), QString());
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("backgroundNotice"))->isVisible());
        QCOMPARE(TestStore::sqlite(s.context->filePath(), QStringLiteral("SELECT lastName, city, phone FROM Client")),
            QStringLiteral("Dupont|Namur|+32 470 00 00 00"));
    }

    // It opens on the dashboard; each row of the sidebar shows its section, whose empty state fills the detail
    // column until the section's own screen is there; with no section the dashboard is shown.
    void theSections()
    {
        ShellHarness s;
        ContentView& view = s.show();
        QCOMPARE(view.section(), std::optional(AppSection::dashboard));
        QCOMPARE(view.navigationTitle(), QStringLiteral("Tableau de bord"));
        QListWidget* list = view.sidebar()->list();
        QCOMPARE(list->count(), 7);
        QCOMPARE(view.sidebar()->caption(), QStringLiteral("PORTAIL ATELIER"));

        const QRect billingRow = list->visualItemRect(list->item(int(AppSection::billing)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, billingRow.center());
        QCOMPARE(view.section(), std::optional(AppSection::billing));
        QCOMPARE(view.navigationTitle(), QStringLiteral("Facturation"));
        QVERIFY(labelTexts(*view.detail()).contains(QStringLiteral("Facturation")));

        view.setSection(std::nullopt);
        QCOMPARE(view.navigationTitle(), QStringLiteral("Tableau de bord"));
        QVERIFY(labelTexts(*view.detail()).contains(QStringLiteral("Tableau de bord")));
        QVERIFY(!view.sidebar()->section());
    }

    // A request for a record of any kind switches to its section; the clients section also selects the waiting
    // client. Every request empties the client slot and the request itself.
    // The window gives each screen the views of the other sections it embeds: the job page its file views, the
    // client record its documents and each vehicle card its files and album, the billing list its editor.
    void theScreensEmbedEachOther()
    {
        ShellHarness s;
        ContentView& view = s.show();
        Navigator& navigator = *view.navigator();
        const auto client = std::make_shared<Client>();
        s.context->insert(client);
        const auto vehicle = std::make_shared<Vehicle>();
        s.context->insert(vehicle);
        vehicle->setClient(client);
        const auto job = std::make_shared<Job>();
        s.context->insert(job);
        job->setVehicle(vehicle);

        navigator.open(job);
        QCoreApplication::processEvents();
        auto* jobs = qobject_cast<JobsView*>(view.detail());
        QVERIFY(jobs && jobs->page());
        QCOMPARE(jobs->page()->findChildren<FileZone*>().size(), 3);
        QVERIFY(jobs->page()->findChild<KnownFileBanner*>());
        QVERIFY(jobs->page()->findChild<CompareBar*>());

        navigator.open(client);
        QCoreApplication::processEvents();
        QTRY_VERIFY(view.detail()->findChild<ClientDetailView*>());
        auto* record = view.detail()->findChild<ClientDetailView*>();
        QVERIFY(record->findChild<ClientDocumentsSection*>());
        auto* card = record->findChild<VehicleCard*>();
        QVERIFY(card);
        QCOMPARE(card->findChildren<FileZone*>().size(), 2);
        QVERIFY(card->findChild<PhotoAlbumSection*>());

        const auto invoice = BillingService::newDraft(DocumentKind::invoice, client, *s.context);
        navigator.open(invoice);
        QCoreApplication::processEvents();
        QTRY_VERIFY(view.detail()->findChild<DocumentDetailView*>());
        QCOMPARE(view.detail()->findChild<DocumentDetailView*>()->document(), invoice);
    }

    // The billing list's export button opens the accountant export sheet on the current quarter.
    void theBillingListOpensTheAccountantExport()
    {
        ShellHarness s;
        ContentView& view = s.show();
        view.setSection(AppSection::billing);
        auto* button = view.detail()->findChild<QAbstractButton*>(QStringLiteral("accountantExport"));
        QVERIFY(button);
        button->click();
        auto* sheet = view.findChild<AccountingExportSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->period(), AccountingPeriod::containing(AccountingPeriod::Kind::quarter, s.h.clock.now()));
        sheet->reject();
    }

    // The agenda's "S’abonner" opens the subscription sheet, the quote's "Lien client" its link sheet, and the
    // mail of an issued quote carries the link once the account's engine is there.
    void theLinkSheetsAreOpened()
    {
        ShellHarness s;
        ContentView& view = s.show();
        view.setSection(AppSection::agenda);
        auto* subscribe = view.detail()->findChild<QAbstractButton*>(QStringLiteral("subscribe"));
        QVERIFY(subscribe);
        subscribe->click();
        QTRY_VERIFY(view.findChild<AgendaSubscribeSheet*>());
        view.findChild<AgendaSubscribeSheet*>()->close();
        QTRY_VERIFY(!view.findChild<AgendaSubscribeSheet*>());

        FakeServer::Account& account = s.h.addAccount();
        s.h.f.secrets.set(Keychain::tokenAccount, s.h.f.server.issueToken(account.id));
        const auto quote = BillingService::newDraft(DocumentKind::quote, nullptr, *s.context);
        quote->setNumber(QStringLiteral("D2026-0003"));
        quote->setStatus(DocumentStatus::issued);
        account.quoteStates.insert(quote->uuid(), QString());
        view.navigator()->open(quote);
        QCoreApplication::processEvents();
        QTRY_VERIFY(view.detail()->findChild<DocumentDetailView*>());
        auto* editor = view.detail()->findChild<DocumentDetailView*>();
        editor->trigger(DocumentActions::Item::quoteLink);
        auto* sheet = qobject_cast<QuoteLinkSheet*>(editor->quoteLinkSheet());
        QVERIFY(sheet);
        // No engine in the local library: no link, and nothing asked.
        QTRY_VERIFY(sheet->errorMessage());
        sheet->close();

        SyncEngine engine(
            *s.library, account.id, s.h.f.api(), &s.h.f.settings, SyncEngine::secretToken(&s.h.f.secrets));
        view.setSyncEngine(&engine);
        QVERIFY(s.h.f.server.requests().isEmpty());
        editor->trigger(DocumentActions::Item::send);
        QTRY_VERIFY(editor->mailSheet());
        auto* mail = qobject_cast<SendMailSheet*>(editor->mailSheet());
        QVERIFY(mail);
        QVERIFY(mail->draft().body.contains(s.h.f.server.baseUrl() + QStringLiteral("/devis/") + quote->uuid()));
        mail->close();
    }

    void navigationRequests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<AppSection>("section");
        QTest::newRow("client") << "client" << AppSection::clients;
        QTest::newRow("vehicle") << "vehicle" << AppSection::vehicles;
        QTest::newRow("job") << "job" << AppSection::jobs;
        QTest::newRow("document") << "document" << AppSection::billing;
        QTest::newRow("expense") << "expense" << AppSection::accounting;
    }
    void navigationRequests()
    {
        QFETCH(QString, kind);
        QFETCH(AppSection, section);
        ShellHarness s;
        ContentView& view = s.show();
        Navigator& navigator = *view.navigator();
        const auto earlier = std::make_shared<Client>();
        s.context->insert(earlier);
        view.setSelectedClient(earlier);
        const auto pending = std::make_shared<Client>();
        s.context->insert(pending);
        navigator.setClient(pending);

        // The window switches once the request's own event is over, then the screen takes the record.
        if (kind == u"client") {
            navigator.open(pending);
            QTRY_COMPARE(view.section(), std::optional(section));
        } else if (kind == u"vehicle") {
            auto vehicle = std::make_shared<Vehicle>();
            s.context->insert(vehicle);
            navigator.open(vehicle);
            QTRY_COMPARE(view.section(), std::optional(section));
            // The vehicles screen takes the vehicle from its slot as it comes on screen.
            QVERIFY(!navigator.vehicle());
            QCOMPARE(qobject_cast<VehiclesView*>(view.detail())->selection(), vehicle);
        } else if (kind == u"job") {
            auto job = std::make_shared<Job>();
            s.context->insert(job);
            navigator.open(job);
            QTRY_COMPARE(view.section(), std::optional(section));
            // The jobs screen takes the waiting job and empties its slot.
            QVERIFY(!navigator.job());
            auto* jobs = qobject_cast<JobsView*>(view.detail());
            QVERIFY(jobs);
            QCOMPARE(jobs->selection(), job);
        } else if (kind == u"document") {
            auto document = std::make_shared<BillingDocument>(DocumentKind::quote);
            s.context->insert(document);
            navigator.open(document);
            QTRY_COMPARE(view.section(), std::optional(section));
            // The billing screen takes the document as it is shown.
            QVERIFY(!navigator.document());
        } else {
            auto expense = std::make_shared<Expense>();
            s.context->insert(expense);
            navigator.open(expense);
            QTRY_COMPARE(view.section(), std::optional(section));
            // The accounting screen takes the expense as it is shown.
            QVERIFY(!navigator.expense());
        }
        QCOMPARE(view.section(), std::optional(section));
        QCOMPARE(view.selectedClient(), kind == u"client" ? pending : earlier);
        QVERIFY(!navigator.client());
        QVERIFY(!navigator.section());

        // The same section asked again is acted upon again.
        view.setSection(AppSection::dashboard);
        navigator.setSection(section);
        QTRY_COMPARE(view.section(), std::optional(section));
    }

    // A button of the shown screen that asks for another section replaces that screen: the vehicle pane's "Fiche
    // client" takes the window to the owner's record.
    void aScreensOwnButtonSwitchesAway()
    {
        ShellHarness s;
        auto owner = std::make_shared<Client>();
        owner->setLastName(QStringLiteral("Dupont"));
        s.context->insert(owner);
        auto car = std::make_shared<Vehicle>();
        car->setClient(owner);
        s.context->insert(car);
        ContentView& view = s.show();
        view.setSection(AppSection::vehicles);
        auto* vehicles = qobject_cast<VehiclesView*>(view.detail());
        QVERIFY(vehicles);
        vehicles->setSelection(car);
        QPointer<QPushButton> open;
        QTRY_VERIFY((open = vehicles->findChild<QPushButton*>(QStringLiteral("openClient"))));
        QPointer<VehiclesView> gone = vehicles;
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_COMPARE(view.section(), std::optional(AppSection::clients));
        QVERIFY(!gone);
        QCOMPARE(view.selectedClient(), owner);
        QVERIFY(!view.navigator()->client());
    }

    // "Nouveau client", from whatever section, inserts an empty client, shows it selected in the clients section
    // and opens its editor, which writes to the record as the user types; closing it keeps the client.
    void newClientFromAnySection_data()
    {
        QTest::addColumn<AppSection>("from");
        for (const AppSection section : allCases<AppSection>())
            QTest::newRow(qPrintable(rawText(section))) << section;
    }
    void newClientFromAnySection()
    {
        QFETCH(AppSection, from);
        ShellHarness s;
        ContentView& view = s.show();
        view.setSection(from);
        AppNotifications::shared().post(AppNotifications::mervNewClient);

        const auto clients = s.context->fetch<Client>();
        QCOMPARE(clients.size(), 1);
        const auto client = clients.first();
        QCOMPARE(client->fullName(), QStringLiteral("Nouveau client"));
        QCOMPARE(client->country(), QStringLiteral("Belgique"));
        QCOMPARE(view.section(), std::optional(AppSection::clients));
        QCOMPARE(view.selectedClient(), client);
        ClientEditor* editor = view.clientEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->client(), client);
        QCOMPARE(editor->headerTitle(), QStringLiteral("NOUVEAU CLIENT"));

        auto* firstName = editor->findChild<QLineEdit*>(QStringLiteral("firstName"));
        QVERIFY(firstName);
        QTest::keyClicks(firstName, QStringLiteral("jerome "));
        QCOMPARE(client->firstName(), QStringLiteral("jerome "));
        QCOMPARE(editor->headerTitle(), QStringLiteral("JEROME"));
        QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("vatNumber")), QStringLiteral("be0123"));
        QCOMPARE(client->vatNumber(), QStringLiteral("be0123"));

        QTest::keyClick(editor->findChild<QLineEdit*>(QStringLiteral("city")), Qt::Key_Return);
        QTRY_VERIFY(!view.clientEditor());
        QCOMPARE(s.context->fetchCount<Client>(), 1);
    }

    // The sample client is shown in the clients section; a failure leaves section and selection as they were and
    // shows its message in the window's one alert.
    void theSampleClient()
    {
        ShellHarness s;
        ContentView& view = s.show();
        view.setSection(AppSection::agenda);
        view.setSampleMaker([](ModelContext&) -> ContentView::SampleOutcome {
            return QStringLiteral("Impossible d'écrire les fichiers d'exemple.");
        });
        AppNotifications::shared().post(AppNotifications::mervSampleData);
        QVERIFY(view.alert());
        QTRY_VERIFY(view.alert()->isVisible());
        QCOMPARE(view.alert()->windowTitle(), QStringLiteral("Opération impossible"));
        QCOMPARE(view.alert()->text(), QStringLiteral("Impossible d'écrire les fichiers d'exemple."));
        QCOMPARE(view.section(), std::optional(AppSection::agenda));
        QVERIFY(!view.selectedClient());
        view.alert()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!view.alert());

        view.setSampleMaker([](ModelContext& context) -> ContentView::SampleOutcome {
            auto client = std::make_shared<Client>();
            client->setLastName(QStringLiteral("Exemple"));
            context.insert(client);
            return client;
        });
        AppNotifications::shared().post(AppNotifications::mervSampleData);
        QCOMPARE(view.section(), std::optional(AppSection::clients));
        QVERIFY(view.selectedClient());
        QCOMPARE(view.selectedClient()->lastName(), QStringLiteral("Exemple"));
        QVERIFY(!view.alert());
    }

    // The menu's sample client lands in the store with its stored files, selected in the clients section.
    void theRealSampleClient()
    {
        ShellHarness s;
        ContentView& view = s.show();
        AppNotifications::shared().post(AppNotifications::mervSampleData);
        QCOMPARE(view.section(), std::optional(AppSection::clients));
        QVERIFY(view.selectedClient());
        QCOMPARE(s.context->fetchCount<Client>(), 1);
        QCOMPARE(s.context->fetch<Client>().first(), view.selectedClient());
        QVERIFY(!view.alert());
    }

    // "Personnaliser l'app…" of the application menu (its notification) and of the account menu open the one
    // branding settings sheet; asking again while it is open opens no second one.
    void theBrandingSettings()
    {
        ShellHarness s;
        s.h.auth.startLocal();
        ContentView& view = s.show();
        QVERIFY(!view.brandingSheet());

        AppNotifications::shared().post(AppNotifications::mervCustomize);
        QPointer<BrandingSettingsDialog> sheet = view.brandingSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->parentWidget(), &view);
        QCOMPARE(sheet->headerTitle(), QStringLiteral("PERSONNALISER L'APP"));
        AppNotifications::shared().post(AppNotifications::mervCustomize);
        QCOMPARE(view.brandingSheet(), sheet.data());
        QCOMPARE(view.findChildren<BrandingSettingsDialog*>().size(), 1);
        sheet->cancelButton()->click();
        QTRY_VERIFY(!sheet);
        QVERIFY(!view.brandingSheet());

        QAction* item = nullptr;
        for (QAction* action : view.footer()->accountMenu()->actions()) {
            if (action->text() == u"Personnaliser l'app…")
                item = action;
        }
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        item->trigger();
        QVERIFY(view.brandingSheet());
        QTRY_VERIFY(view.brandingSheet()->isVisible());
    }

    // The update check runs at once, then 900 seconds after each check has ended; becoming active checks again
    // only when the last check began at least 120 seconds before, and leaves the loop as it was. Once the window is
    // gone its timer no longer checks.
    void theUpdateCheckSchedule()
    {
        ShellHarness s;
        int checks = 0;
        serveManifest(s, &checks);
        s.show(true);
        QTRY_COMPARE(s.waits.size(), 1);
        QCOMPARE(checks, 1);
        QCOMPARE(s.waits.first().delay, std::chrono::milliseconds(900000));

        // The network manager records each request as it is made, so a check that is skipped shows at once.
        const auto sent = [&s] { return s.h.f.network.sent().size(); };
        QCOMPARE(sent(), 1);
        s.h.clock.advanceSeconds(119);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(sent(), 1);
        s.h.clock.advanceSeconds(1);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(checks, 2);
        QCOMPARE(s.waits.size(), 1);

        s.h.clock.advanceSeconds(900);
        s.fireWait();
        QTRY_COMPARE(checks, 3);
        QTRY_COMPARE(s.waits.size(), 1);
        QCOMPARE(s.waits.first().delay, std::chrono::milliseconds(900000));

        s.view.reset();
        s.h.clock.advanceSeconds(900);
        s.fireWait();
        QCOMPARE(sent(), 3);
    }
};

QTEST_MAIN(TestContentView)
#include "tst_ContentView.moc"
