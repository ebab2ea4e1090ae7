#pragma once

#include "accounting/AccountingExportSheet.h"
#include "accounting/ExpenseEditor.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DocumentSheet.h"
#include "branding/BrandingSettingsDialog.h"
#include "clients/ClientEditor.h"
#include "environment/AppServices.h"
#include "environment/Navigator.h"
#include "files/HexDiffView.h"
#include "library/FileStore.h"
#include "links/AgendaSubscribeSheet.h"
#include "links/IntakeSheet.h"
#include "links/QuoteLinkSheet.h"
#include "mail/MailDraft.h"
#include "mail/SendMailSheet.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "photos/PhotoViewer.h"
#include "shell/SearchSheet.h"
#include "vehicles/VehicleEditor.h"
#include "vehicles/VehiclePickerSheet.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

// Every sheet and window of the program over the main window, each opened by name from what a test's workshop holds.
namespace ProgramSheets {

inline const QStringList& names()
{
    static const QStringList all{QStringLiteral("document"), QStringLiteral("client editor"),
        QStringLiteral("vehicle editor"), QStringLiteral("expense editor"), QStringLiteral("billing settings"),
        QStringLiteral("branding"), QStringLiteral("accounting export"), QStringLiteral("search"),
        QStringLiteral("mail"), QStringLiteral("vehicle picker"), QStringLiteral("intake"),
        QStringLiteral("quote link"), QStringLiteral("agenda link"), QStringLiteral("comparison"),
        QStringLiteral("photo viewer")};
    return all;
}

// What the sheets are filled with. The environment is the workshop's own, which outlives the sheets.
struct Filling {
    QWidget* parent = nullptr;
    ModelContext* store = nullptr;
    Navigator* navigator = nullptr;
    const AppServices* environment = nullptr;
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    // The message of the mail sheet, to the client.
    QString mailSubject;
    QString mailBody;
    // The comparison of two of the vehicle's files.
    FileStore::DiffResult diff;
    QString diffOriginal;
    QString diffModified;
    // The document sheet, as the page that lists the documents opens it.
    std::function<DocumentSheet*()> documentSheet;
};

// The sheet of that name, not yet shown unless its screen shows it itself; null for an unknown name.
inline QDialog* open(const QString& name, const Filling& with)
{
    QWidget* parent = with.parent;
    ModelContext* store = with.store;
    const AppServices& environment = *with.environment;
    if (name == u"client editor")
        return new ClientEditor(with.client, parent);
    if (name == u"vehicle editor")
        return new VehicleEditor(with.vehicle, parent);
    if (name == u"expense editor") {
        auto expense = std::make_shared<Expense>();
        store->insert(expense);
        return new ExpenseEditor(environment, store, expense, parent);
    }
    if (name == u"billing settings")
        return new BillingSettingsDialog(BillingSettings::current(*store, std::nullopt), environment, parent);
    if (name == u"branding")
        return new BrandingSettingsDialog(environment, parent);
    if (name == u"accounting export")
        return new AccountingExportSheet(environment, store, parent);
    if (name == u"search")
        return new SearchSheet(store, with.navigator, parent);
    if (name == u"mail") {
        MailDraft mail;
        mail.to = with.client->email();
        mail.subject = with.mailSubject;
        mail.body = with.mailBody;
        return new SendMailSheet(std::move(mail), {nullptr, nullptr, store, nullptr}, parent);
    }
    if (name == u"vehicle picker")
        return new VehiclePickerSheet(
            store, [](const std::shared_ptr<Vehicle>&) {}, parent);
    if (name == u"intake")
        return new IntakeSheet(
            environment, [](const QString&) {}, parent);
    if (name == u"quote link") {
        auto quote = std::make_shared<BillingDocument>(DocumentKind::quote);
        store->insert(quote);
        quote->setClient(with.client);
        return new QuoteLinkSheet(quote, environment, nullptr, parent);
    }
    if (name == u"agenda link")
        return new AgendaSubscribeSheet(environment, parent);
    if (name == u"comparison")
        return new HexDiffView(with.diff, with.diffOriginal, with.diffModified, parent);
    if (name == u"photo viewer")
        return new PhotoViewer(environment, with.vehicle, 0, parent);
    if (name == u"document")
        return with.documentSheet ? with.documentSheet() : nullptr;
    return nullptr;
}

} // namespace ProgramSheets
