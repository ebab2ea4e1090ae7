#pragma once

#include "model/DocumentKind.h"
#include "model/DocumentStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

class BillingDocument;

// The workflow row of the document editor: which buttons a document offers in its state, in their order, with
// their labels. A draft offers its PDF preview, deletion and validation; a numbered document its PDF, the mails,
// the client link of a quote, the electronic invoice, the credit note and the outcome and conversion of a quote.
namespace DocumentActions {

enum class Item { pdf, reminder, send, quoteLink, peppol, remove, validate, creditNote, outcome, convert };

// What the row depends on, read from the document and the editor.
struct State {
    DocumentKind kind = DocumentKind::invoice;
    DocumentStatus status = DocumentStatus::draft;
    bool numbered = false;
    bool local = false; // the local mode: no account, no client link
    bool buyerHasVatNumber = false;
    bool sent = false;
    qint64 reminderCount = 0;
    bool overdue = false;
    bool validating = false; // a validation of the document is under way
    bool preparingMail = false;

    static State of(
        const BillingDocument& document, const QDateTime& now, bool local, bool validating, bool preparingMail);
};

// The operations that services assembled apart bring; an item whose operation is missing is never shown.
struct Available {
    bool pdf = false;
    bool mail = false; // the reminder and the sending
    bool quoteLink = false;
    bool peppol = false;

    static Available all() { return {true, true, true, true}; }
};

struct Action {
    Item item;
    QString label;
    QString symbol; // none for the outcome menu
    QString help;
    bool primary = false; // else the ghost style (the outcome menu is a borderless menu)
    bool destructive = false;
    bool enabled = true;
    bool busy = false; // a small progress indicator stands before the label

    friend bool operator==(const Action&, const Action&) = default;
};

QList<Action> actions(const State& state, const Available& available);

// "Rappel", "Second rappel", then "Mise en demeure" from two reminders on.
QString reminderLabel(qint64 reminderCount);

// The entries of the outcome menu of a quote, in order.
struct Outcome {
    QString label;
    DocumentStatus status;
};
QList<Outcome> outcomes();

} // namespace DocumentActions
