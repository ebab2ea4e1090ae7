/*
 * Assembles a document editor with its store, session, clock, panels and workspace, and records
 * what the editor tells its host. The constructor settles the session first; a test then makes
 * documents through the helpers and passes one to open(). The editor's two callbacks write back
 * into the harness, where the test reads them. The view and its services hold pointers into the
 * harness, so it has to stay in place for as long as a view is open.
 */
#pragma once

#include "../../core/billing/BillingFixture.h"
#include "AccountFixture.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"

#include "account/AuthStore.h"
#include "billing/DocumentDetailView.h"
#include "model/Job.h"
#include "model/PendingDeletion.h"
#include "model/Vehicle.h"
#include "platform/Money.h"

#include <QApplication>
#include <QTest>

#include <memory>

// A document editor as a host shows it: in the local mode, or signed in to an account of the fake server, over a
// library of its own with a clock on 14 March 2026. The host keeps what onOpen received and destroys the editor
// when onDeleted is called, as the billing list does.
struct EditorHarness {
    enum class Mode { local, account };

    AccountFixture account;
    qint64 accountId = 0;
    // Built in the constructor's body, because in account mode the fixture needs the id that
    // signing in yields.
    std::unique_ptr<BillingFixture> f;
    std::unique_ptr<AuthStore> auth;
    FakePanels panels;
    FakeWorkspace workspace;
    DocumentEditorServices services;
    QList<std::shared_ptr<BillingDocument>> opened;
    int deletedCalls = 0;
    // The document's state when onDeleted was called.
    bool documentThereAtOnDeleted = false;
    // Declared last and so destroyed first, while the context, session, panels and workspace it
    // was given still exist.
    std::unique_ptr<DocumentDetailView> view;

    explicit EditorHarness(Mode mode = Mode::local)
    {
        if (mode == Mode::account) {
            // signedInAccount() fills accountId through the pointer, which the next line reads.
            // The token has to be in the secrets before restore() runs.
            account.secrets.set(QStringLiteral("token"), account.signedInAccount(&accountId));
            f = std::make_unique<BillingFixture>(accountId);
        } else {
            f = std::make_unique<BillingFixture>();
        }
        auth = std::make_unique<AuthStore>(account.api(), &account.secrets, &account.settings);
        if (mode == Mode::local) {
            auth->startLocal();
            return;
        }
        bool restored = false;
        // The lambda has a name because its captures live in the closure object, which must
        // outlast the suspended coroutine.
        auto run = [&]() -> QCoro::Task<void> {
            co_await auth->restore();
            restored = true;
        };
        auto task = run();
        QTRY_VERIFY(restored);
        QCOMPARE(auth->phase(), AuthStore::Phase::signedIn);
        // Drops the requests made by signing in, so that a test counts from zero.
        account.server.clearLog();
    }

    AppServices environment()
    {
        AppServices environment;
        environment.auth = auth.get();
        environment.settings = &account.settings;
        environment.secrets = &account.secrets;
        environment.clock = &f->clock;
        environment.panels = &panels;
        environment.workspace = &workspace;
        return environment;
    }

    DocumentDetailView& open(const std::shared_ptr<BillingDocument>& document, bool show = true)
    {
        // On a second call the new editor is constructed before the assignment destroys the
        // previous one.
        view = std::make_unique<DocumentDetailView>(
            document, [this](const std::shared_ptr<BillingDocument>& other) { opened.append(other); },
            [this, document] {
                ++deletedCalls;
                // Both facts are recorded before the reset, which destroys the editor from inside
                // its own callback.
                documentThereAtOnDeleted = !document->isDeleted();
                view.reset();
            },
            environment(), f->context.get(), services);
        view->resize(1100, 1400);
        if (show) {
            view->show();
            QApplication::setActiveWindow(view.get());
        }
        return *view;
    }

    // A numbered invoice of 100 € + 21 % for a client, due on the given day.
    std::shared_ptr<BillingDocument> issuedInvoice(const QDate& due = QDate(2026, 3, 29))
    {
        auto invoice = f->readyDraft(DocumentKind::invoice);
        invoice->setNumber(QStringLiteral("F2026-0007"));
        invoice->setIssueDate(BillingFixture::day(2026, 3, 1));
        // The default date is 15 days after the clock's 14 March; a test that wants an overdue
        // invoice passes a day before it.
        invoice->setDueDate(due.startOfDay());
        invoice->setStatus(DocumentStatus::issued);
        invoice->setBuyer(invoice->buyerInfo());
        return invoice;
    }

    std::shared_ptr<Vehicle> vehicle(const std::shared_ptr<Client>& client, const QString& brand, const QString& plate)
    {
        auto made = std::make_shared<Vehicle>();
        made->setBrand(brand);
        made->setPlate(plate);
        f->context->insert(made);
        // The link is set once the vehicle is in the context, the same order as in job().
        made->setClient(client);
        return made;
    }

    std::shared_ptr<Job> job(const std::shared_ptr<Vehicle>& on, int dayOfMarch, const QString& service)
    {
        auto made = std::make_shared<Job>();
        made->setDate(BillingFixture::day(2026, 3, dayOfMarch));
        made->setService(service);
        made->setStage(QStringLiteral("—"));
        made->setPrice(242.0);
        f->context->insert(made);
        made->setVehicle(on);
        return made;
    }

    // The descriptor has no filter, so this counts the pending deletions of the whole store.
    qsizetype tombstones() const { return f->context->fetchCount(FetchDescriptor<PendingDeletion>()); }
};
