#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class BillingDocument;

// The actions that services assembled apart (the accountant's export, the agenda's subscription, the client link,
// the document editor) bring to the screens. Each is empty until its service is assembled; a screen shows the
// button or menu item of an action only when the action is given, so no control ever does nothing.
struct ScreenActions {
    // The screen is the parent of whatever the action opens.
    using ScreenAction = std::function<void(QWidget* screen)>;

    ScreenAction accountantExport; // the period's documents for the accountant
    ScreenAction agendaSubscription; // the agenda's subscription address
    // The client link and the forms received through it; onAccepted hears the uuid of a client made from a form.
    std::function<void(QWidget* screen, std::function<void(const QString& clientUuid)> onAccepted)> intakeSheet;

    // The editor of one billing document, made for a host that shows it (the billing list's detail pane, the
    // document sheet). onOpen asks the host to show another document instead (the invoice of a quote, the credit
    // note of an invoice); onDeleted tells it, before the draft leaves the store, that the draft is being deleted.
    // Until it is given, the hosts leave their editor's place empty.
    using DocumentEditor = std::function<QWidget*(const std::shared_ptr<BillingDocument>& document,
        std::function<void(const std::shared_ptr<BillingDocument>&)> onOpen, std::function<void()> onDeleted)>;
    DocumentEditor documentEditor;
};
