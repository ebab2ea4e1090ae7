/*
 * Loads an expense's stored receipt, has it read by the server and writes the answer into the
 * expense. receiptBytes supplies the bytes; read waits for the answer and hands it to apply, which
 * sets the fields, gathers the uncertain names and ends with the duplicate check. apply does not
 * suspend, so the expense and the list it compares with stay those found when the answer arrived.
 */
#include "ReceiptReading.h"

#include "ExpenseAmounts.h"

#include "model/Expense.h"
#include "model/ModelContext.h"
#include "platform/Format.h"
#include "platform/SafePath.h"

#include <QDate>
#include <QFile>
#include <QLocale>

#include <limits>

namespace ReceiptReading {

namespace {

// An amount of the answer that the form can hold: positive, and within 2^53 cents. The 64-bit minimum has no
// positive counterpart, so it falls out with the other out-of-range amounts.
std::optional<qint64> usableAmount(std::optional<qint64> cents)
{
    if (!cents || *cents == std::numeric_limits<qint64>::min())
        return std::nullopt;
    // The sign is dropped, -2500 becoming 2500, because the expense's credit flag carries the
    // direction.
    const qint64 positive = *cents < 0 ? -*cents : *cents;
    if (!ExpenseAmounts::inRange(positive))
        return std::nullopt;
    return positive;
}

} // namespace

QString signInRequired()
{
    return QStringLiteral("La lecture automatique nécessite un compte espace pro connecté.");
}

QString highlightKey(const QString& name)
{
    // The gross amount is not written into the expense, so doubt about it is shown on the net
    // field.
    if (name == u"netAmount" || name == u"grossAmount" || name == u"grossCents")
        return QStringLiteral("netCents");
    if (name == u"vatAmount")
        return QStringLiteral("vatCents");
    return name;
}

std::shared_ptr<Expense> duplicateOf(const Expense& expense, const QList<std::shared_ptr<Expense>>& expenses)
{
    for (const auto& other : expenses) {
        // The list may hold the expense itself, which would otherwise match its own reference.
        if (other->uuid() == expense.uuid())
            continue;
        // Testing one side for emptiness is enough: an empty reference on the expense could only
        // equal another empty one.
        if (other->reference().isEmpty() || other->reference().compare(expense.reference(), Qt::CaseInsensitive) != 0)
            continue;
        const bool sameSupplier = other->supplier().compare(expense.supplier(), Qt::CaseInsensitive) == 0;
        // Without the emptiness test, two expenses lacking a VAT number would count as the same
        // supplier.
        const bool sameVat = !other->supplierVat().isEmpty() && other->supplierVat() == expense.supplierVat();
        if (sameSupplier || sameVat)
            return other;
    }
    return nullptr;
}

QString duplicateWarning(const Expense& duplicate)
{
    return QStringLiteral("Attention : cette facture semble déjà encodée (dépense du ")
        + Format::date(duplicate.date(), false) + QStringLiteral(").");
}

Outcome apply(const InvoiceReading& reading, Expense& expense, const QList<std::shared_ptr<Expense>>& expenses)
{
    const InvoiceFields& fields = reading.fields;
    if (!fields.supplier.isEmpty())
        expense.setSupplier(fields.supplier);
    if (!fields.supplierVat.isEmpty())
        expense.setSupplierVat(fields.supplierVat);
    if (!fields.reference.isEmpty())
        expense.setReference(fields.reference);
    if (!fields.description.isEmpty())
        expense.setDetails(fields.description);
    // A fixed locale keeps the parsing independent of the user's language; text in another form
    // gives an invalid date.
    const QDate day = QLocale(QStringLiteral("en_US_POSIX")).toDate(fields.date, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        expense.setDate(day.startOfDay());
    // Unlike the texts above, the category and the credit flag are overwritten by each answer.
    expense.setCategoryRaw(fields.category);
    expense.setIsCredit(fields.isCredit);
    if (fields.vatRate)
        expense.setVatRate(*fields.vatRate);

    QStringList uncertainNames = reading.uncertain;
    const auto takeAmount = [&uncertainNames](std::optional<qint64> answered, const QString& name,
                                void (Expense::*setter)(qint64), Expense& into) {
        if (!answered)
            return;
        if (const std::optional<qint64> amount = usableAmount(answered))
            (into.*setter)(*amount);
        else
            uncertainNames.append(name);
    };
    // Net and VAT are stored separately, with no recomputation from the rate as in
    // ExpenseAmounts::setNet, so the VAT printed on the invoice survives rounding differences.
    takeAmount(fields.netCents, QStringLiteral("netCents"), &Expense::setNetCents, expense);
    takeAmount(fields.vatCents, QStringLiteral("vatCents"), &Expense::setVatCents, expense);

    Outcome outcome;
    // Several names can share one key, which the set keeps once. as_const spares the loop a detach
    // of the list.
    for (const QString& name : std::as_const(uncertainNames))
        outcome.uncertain.insert(highlightKey(name));
    // This has to follow the writes above, since it compares the reference and supplier just read;
    // it precedes the server's warnings so that its note comes first.
    if (const auto duplicate = duplicateOf(expense, expenses))
        outcome.notes.append(duplicateWarning(*duplicate));
    outcome.notes.append(reading.warnings);
    outcome.source = reading.source;
    return outcome;
}

FileResult<QByteArray> receiptBytes(const Expense& expense, const QString& filesFolder)
{
    // The path is worked out first because the read errors below report it.
    const std::optional<QString> path = SafePath::receiptFile(filesFolder, expense.uuid(), expense.receiptName());
    if (!path)
        return FileError{FileError::Code::invalidName, expense.receiptName()};
    if (!expense.hasReceipt())
        return FileError{FileError::Code::cannotRead, *path};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return FileError{FileError::Code::cannotRead, *path};
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so a failure partway shows only in the file's error state.
    if (file.error() != QFileDevice::NoError)
        return FileError{FileError::Code::cannotRead, *path};
    return bytes;
}

// The parameters are taken by value so that the coroutine owns them while it is suspended;
// references could dangle before the answer comes.
QCoro::Task<APIResult<std::optional<Outcome>>> read(
    APIClient api, std::shared_ptr<Expense> expense, QByteArray bytes, QString token)
{
    const APIResult<InvoiceReading> answer
        = co_await api.readInvoice(std::move(bytes), expense->receiptName(), std::move(token));
    if (!answer)
        co_return answer.error();
    // The context is asked for only after the wait: the shared pointer keeps the object alive, but
    // not its place in a library. Dropping the answer is a success holding nothing, distinct from
    // an error.
    const ModelContext* context = expense->modelContext();
    if (expense->isDeleted() || !context)
        co_return std::optional<Outcome>();
    co_return std::optional<Outcome>(apply(*answer, *expense, context->fetch<Expense>()));
}

} // namespace ReceiptReading
