#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Expense;
class ModelContext;

// New expenses of the expenses tab: an empty one for "Ajouter une dépense", or one per supplier invoice dropped,
// each with its file as receipt. They are inserted at once; the form fills in the rest.
namespace ExpenseCreation {

// An expense with the initial values, dated now, inserted in the context (not saved).
std::shared_ptr<Expense> blank(ModelContext& context, const QDateTime& now);

// One expense per file, in the order given, named after the file and holding it as receipt; then the context is
// saved. A file that cannot be stored leaves its expense without receipt, and a failed save leaves the records
// pending: nothing of this is reported.
QList<std::shared_ptr<Expense>> fromFiles(const QStringList& paths, ModelContext& context, const QDateTime& now);

// The file's name without its last extension: "facture.2026.pdf" gives "facture.2026".
QString supplierOf(const QString& path);

} // namespace ExpenseCreation
