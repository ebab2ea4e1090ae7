/*
 * Creates expense records in the context, either a blank one or one per dropped file. fromFiles
 * builds each record with blank, names its supplier after the file, attaches the receipt, and
 * saves once after the loop.
 */
#include "ExpenseCreation.h"

#include "library/FileStore.h"
#include "model/Expense.h"
#include "model/ModelContext.h"

#include <QFileInfo>

namespace ExpenseCreation {

std::shared_ptr<Expense> blank(ModelContext& context, const QDateTime& now)
{
    auto expense = std::make_shared<Expense>();
    expense->setDate(now);
    expense->setCreatedAt(now);
    context.insert(expense);
    return expense;
}

QList<std::shared_ptr<Expense>> fromFiles(const QStringList& paths, ModelContext& context, const QDateTime& now)
{
    QList<std::shared_ptr<Expense>> made;
    for (const QString& path : paths) {
        auto expense = blank(context, now);
        expense->setSupplier(supplierOf(path));
        // A file that cannot be copied leaves an expense to be completed by hand, marked without receipt.
        (void)FileStore::attachReceipt(path, *expense, FileStore::filesFolder(context));
        made.append(expense);
    }
    (void)context.save();
    return made;
}

QString supplierOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Without a dot, or with one only in first place, the whole name is kept: ".pdf" stays ".pdf"
    // instead of becoming empty.
    return dot <= 0 ? name : name.left(dot);
}

} // namespace ExpenseCreation
