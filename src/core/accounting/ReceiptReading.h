#pragma once

#include "account/APIClient.h"
#include "library/FileError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class Expense;

// The reading of an expense's receipt by the account server, and what its answer does to the expense: the fields
// found are written in, the uncertain ones named by the form's highlight keys, and a warning put first when the same
// supplier invoice seems to be entered already.
namespace ReceiptReading {

// What the form shows after a reading.
struct Outcome {
    QString source; // "xml" for an electronic invoice read exactly
    QStringList notes; // the duplicate warning first, then the server's warnings
    QSet<QString> uncertain; // highlight keys

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// "La lecture automatique nécessite un compte espace pro connecté."
QString signInRequired();

// The form's key of a field the server names uncertain: the amounts' names become "netCents" or "vatCents", any
// other name stays as it is.
QString highlightKey(const QString& name);

// The first other expense with the same reference (case aside, never an empty one) and either the same supplier
// (case aside) or the same supplier VAT number (never an empty one); nothing when there is none.
std::shared_ptr<Expense> duplicateOf(const Expense& expense, const QList<std::shared_ptr<Expense>>& expenses);

// "Attention : cette facture semble déjà encodée (dépense du <date>)."
QString duplicateWarning(const Expense& duplicate);

// Writes the answer into the expense (empty texts, unreadable dates and absent amounts leave the field as it was;
// amounts are stored positive; an amount whose cents pass 2^53 is left out and named uncertain), then runs the
// duplicate check against the expenses given.
Outcome apply(const InvoiceReading& reading, Expense& expense, const QList<std::shared_ptr<Expense>>& expenses);

// The stored receipt's bytes, read through its safe path under the "Files" folder of the expense's library; the file
// error when it has none, its name cannot be a path or its file cannot be read.
FileResult<QByteArray> receiptBytes(const Expense& expense, const QString& filesFolder);

// Sends the bytes to the server under the expense's receipt name and applies the answer to the expense, checked
// against the other expenses of its library as they are when the answer arrives. An answer about an expense that
// has been deleted, or whose library has been closed, meanwhile is dropped: the outcome is then empty.
QCoro::Task<APIResult<std::optional<Outcome>>> read(
    APIClient api, std::shared_ptr<Expense> expense, QByteArray bytes, QString token);

} // namespace ReceiptReading
