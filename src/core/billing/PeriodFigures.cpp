/*
 * Selects the records of an accounting period and turns them into the figures of the VAT return,
 * the client listings and the list of open invoices. The selections fetch from the context, filter
 * by date and either sort on prepared keys or keep the store's order. grids() works on lists its
 * caller has already selected, while both client listings start from documents() and go through
 * totalsByVat(). Amounts are whole cents, added with saturating arithmetic. Periods are half-open:
 * the start belongs to the period, the end to the next one.
 */
#include "PeriodFigures.h"

#include "billing/PeppolUBL.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "model/ModelContext.h"
#include "platform/Rounding.h"
#include "platform/Text.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace PeriodFigures {

namespace {

using Rounding::saturatingAdd;
// Turns the amounts of a credit note negative, so that totalsByVat() can add them like those of an
// invoice.
constexpr auto negated = Rounding::saturatingNegate;

// The date when it is set and lies in [start, end). Dates are compared as they are held, in local time: Qt then
// compares them without turning each into an instant, which is the costly part of a selection.
std::optional<QDateTime> dateIn(const std::optional<QDateTime>& date, const QDateTime& start, const QDateTime& end)
{
    // The end is excluded, so a date exactly on the boundary of two adjoining periods is counted
    // once, in the later one.
    if (!date || !date->isValid() || *date < start || !(*date < end))
        return std::nullopt;
    return *date;
}

// A record with its sort keys: a date, then a text in composed form.
template <class T> struct Keyed {
    QDateTime instant;
    // Left empty where the date alone decides, as in payments(); equal dates then keep the order
    // they were added in.
    QString text;
    std::shared_ptr<T> record;
};

// Moves the records out of the entries, so the vector passed in holds no usable records
// afterwards; callers sort as their last step.
template <class T> QList<std::shared_ptr<T>> stableSorted(std::vector<Keyed<T>>& keyed)
{
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed<T>& a, const Keyed<T>& b) {
        // Both directions are tested so that the text is compared only when neither date is before
        // the other.
        if (a.instant < b.instant)
            return true;
        if (b.instant < a.instant)
            return false;
        return Text::compareCodePoints(a.text, b.text) < 0;
    });
    QList<std::shared_ptr<T>> sorted;
    sorted.reserve(qsizetype(keyed.size()));
    for (Keyed<T>& entry : keyed)
        sorted.append(std::move(entry.record));
    return sorted;
}

// An accented letter may be held as one code point or as a letter and a combining accent.
// Composing both gives "é" the same key either way, so two spellings of one name are not sorted
// apart.
QString textKey(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// One row per normalised VAT number, in the order the numbers first appear; credit notes count negatively.
QList<CustomerTotal> totalsByVat(
    const QList<std::shared_ptr<BillingDocument>>& documents, const QList<QString>& vatNumbers)
{
    // The two lists run in parallel: vatNumbers[i] belongs to documents[i], so callers must append
    // to both or to neither.
    QList<CustomerTotal> rows;
    QHash<QString, qsizetype> rowOfVat;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const BillingDocument& document = *documents[i];
        const QString& vat = vatNumbers[i];
        auto found = rowOfVat.constFind(vat);
        // The first document of a number fixes the name of its row, the company or else the
        // person; later documents only add amounts. The order of the list passed in therefore
        // decides which name is shown.
        if (found == rowOfVat.constEnd()) {
            const PartyInfo buyer = document.buyerInfo();
            // The index is taken before the append, when the size is still the position of the new
            // row. An index stays valid as the list grows, where a pointer to a row might not.
            found = rowOfVat.insert(vat, rows.size());
            rows.append(CustomerTotal{vat, buyer.company.isEmpty() ? buyer.name : buyer.company, 0, 0});
        }
        const DocumentTotals totals(document.lines(), document.vatMode());
        const bool isCredit = document.kind() == DocumentKind::credit;
        CustomerTotal& row = rows[*found];
        // An invoice of 100.00 followed by a credit note of 30.00 gives 10000 and then 10000 -
        // 3000 = 7000 cents.
        row.netCents = saturatingAdd(row.netCents, isCredit ? negated(totals.netCents) : totals.netCents);
        const qint64 vatTotal = totals.vatCents();
        row.vatCents = saturatingAdd(row.vatCents, isCredit ? negated(vatTotal) : vatTotal);
    }
    return rows;
}

// Calls keep with each numbered invoice and credit note issued in the period and its issue date, in the store's
// order; the cheap tests go first. The issue instant rules out the documents of other periods before their issue
// date is turned into local time, which looks at the system's zone each time when the zone is not named.
template <class Keep> void forEachDocumentIn(const AccountingPeriod& period, const ModelContext& context, Keep keep)
{
    const QDateTime start = period.start.toLocalTime();
    const QDateTime end = period.end();
    const qint64 first = start.toMSecsSinceEpoch();
    const qint64 last = end.toMSecsSinceEpoch();
    for (auto& document : context.fetch<BillingDocument>()) {
        // A document without a number has not been issued, and leaves before any date is looked
        // at.
        if (!document->number())
            continue;
        const std::optional<qint64> moment = document->figures().issued;
        if (!moment || *moment < first || *moment >= last)
            continue;
        // The date is tested again in local form, and this is the value handed to keep. It is held
        // apart from the document, so it remains usable once keep has moved the document away.
        const auto issued = dateIn(document->issueDate(), start, end);
        if (issued && document->kind() != DocumentKind::quote)
            keep(std::move(document), *issued);
    }
}

// Calls keep with each expense dated in the period and its date, in the store's order; the instant rules out the
// other periods' expenses before their date is turned into local time.
template <class Keep> void forEachExpenseIn(const AccountingPeriod& period, const ModelContext& context, Keep keep)
{
    const QDateTime start = period.start.toLocalTime();
    const QDateTime end = period.end();
    const qint64 first = start.toMSecsSinceEpoch();
    const qint64 last = end.toMSecsSinceEpoch();
    for (auto& expense : context.fetch<Expense>()) {
        const std::optional<qint64> moment = expense->moment();
        if (!moment || *moment < first || *moment >= last)
            continue;
        if (const auto dated = dateIn(expense->date(), start, end))
            keep(std::move(expense), *dated);
    }
}

} // namespace

QList<std::shared_ptr<BillingDocument>> documents(const AccountingPeriod& period, const ModelContext& context)
{
    std::vector<Keyed<BillingDocument>> kept;
    forEachDocumentIn(period, context, [&kept](std::shared_ptr<BillingDocument>&& document, const QDateTime& issued) {
        // The key is composed once for each document here, not at each comparison of the sort.
        QString number = textKey(*document->number());
        kept.push_back({issued, std::move(number), std::move(document)});
    });
    return stableSorted(kept);
}

// Does without keys and sorting, for callers that only add amounts up.
QList<std::shared_ptr<BillingDocument>> documentsInStoreOrder(
    const AccountingPeriod& period, const ModelContext& context)
{
    QList<std::shared_ptr<BillingDocument>> kept;
    forEachDocumentIn(period, context,
        [&kept](std::shared_ptr<BillingDocument>&& document, const QDateTime&) { kept.append(std::move(document)); });
    return kept;
}

QList<std::shared_ptr<Expense>> expenses(const AccountingPeriod& period, const ModelContext& context)
{
    std::vector<Keyed<Expense>> kept;
    forEachExpenseIn(period, context, [&kept](std::shared_ptr<Expense>&& expense, const QDateTime& dated) {
        QString supplier = textKey(expense->supplier());
        kept.push_back({dated, std::move(supplier), std::move(expense)});
    });
    return stableSorted(kept);
}

QList<std::shared_ptr<Expense>> expensesInStoreOrder(const AccountingPeriod& period, const ModelContext& context)
{
    QList<std::shared_ptr<Expense>> kept;
    forEachExpenseIn(period, context,
        [&kept](std::shared_ptr<Expense>&& expense, const QDateTime&) { kept.append(std::move(expense)); });
    return kept;
}

// Goes through the records itself because the period applies to the payment date, not the issue
// date: an invoice issued in March and paid in April belongs to April's payments.
QList<std::shared_ptr<BillingDocument>> payments(const AccountingPeriod& period, const ModelContext& context)
{
    const QDateTime start = period.start.toLocalTime();
    const QDateTime end = period.end();
    std::vector<Keyed<BillingDocument>> kept;
    for (auto& document : context.fetch<BillingDocument>()) {
        if (!document->number() || document->paidCents() < 1)
            continue;
        if (const auto paid = dateIn(document->paidDate(), start, end))
            kept.push_back({*paid, QString(), std::move(document)});
    }
    return stableSorted(kept);
}

QList<Receivable> receivables(const ModelContext& context, const QDateTime& at)
{
    // Days are counted between calendar dates, so the time of day of either end and a summer-time change in
    // between never change the count.
    const QDate referenceDay = at.toLocalTime().date();
    QList<Receivable> open;
    for (const auto& document : context.fetch<BillingDocument>()) {
        if (document->kind() != DocumentKind::invoice || !document->number()
            || document->status() == DocumentStatus::credited)
            continue;
        // A settled or overpaid invoice leaves here, which keeps the amount of every Receivable
        // above 0.
        const qint64 due = document->dueCents();
        if (due <= 0)
            continue;
        // Stays 0 when there is no usable due date, so such an invoice is listed as not yet due
        // instead of being dropped.
        qint64 daysLate = 0;
        if (const auto& dueDate = document->dueDate(); dueDate && dueDate->isValid() && referenceDay.isValid())
            daysLate = dueDate->toLocalTime().date().daysTo(referenceDay);
        // With 11 March as reference day, a due date of 1 March gives 10 and one of 15 March gives
        // -4.
        open.append(Receivable{document, due, daysLate});
    }
    std::stable_sort(
        open.begin(), open.end(), [](const Receivable& a, const Receivable& b) { return a.daysLate > b.daysLate; });
    return open;
}

QString ageBucket(qint64 daysLate)
{
    // The tests must stay in rising order, since each relies on the earlier ones for its lower
    // bound: 30 gives "1 à 30 jours", 31 the next text, and 91 falls through to the last.
    if (daysLate <= 0)
        return QStringLiteral("Pas encore échue");
    if (daysLate < 31)
        return QStringLiteral("1 à 30 jours");
    if (daysLate < 61)
        return QStringLiteral("31 à 60 jours");
    if (daysLate < 91)
        return QStringLiteral("61 à 90 jours");
    return QStringLiteral("Plus de 90 jours");
}

// Only credit notes are told apart from other documents here, so a quote in the list would count
// as a sale; documents() and documentsInStoreOrder() already leave quotes out.
VatGrids grids(
    const QList<std::shared_ptr<BillingDocument>>& documents, const QList<std::shared_ptr<Expense>>& expenses)
{
    VatGrids grids;
    const auto add = [](qint64& grid, qint64 amount) { grid = saturatingAdd(grid, amount); };
    for (const auto& expense : expenses) {
        // A received credit note goes to its own two grids whatever its category, and neither
        // reduces the purchase grids nor the deductible VAT in grid 59.
        if (expense->isCredit()) {
            add(grids.grid85Cents, expense->netCents());
            add(grids.grid63Cents, expense->deductibleVatCents());
            continue;
        }
        switch (expense->category()) {
        case ExpenseCategory::goods:
            add(grids.grid81Cents, expense->netCents());
            break;
        case ExpenseCategory::investment:
            add(grids.grid83Cents, expense->netCents());
            break;
        case ExpenseCategory::services:
            add(grids.grid82Cents, expense->netCents());
            break;
        }
        add(grids.grid59Cents, expense->deductibleVatCents());
    }
    for (const auto& document : documents) {
        const VatMode mode = document->vatMode();
        const DocumentTotals totals(document->lines(), mode);
        // Handled before the mode is looked at: a credit note of 50.00 with 10.50 VAT adds 5000 to
        // grid 49 and 1050 to grid 64, and leaves the sales grids as they were.
        if (document->kind() == DocumentKind::credit) {
            add(grids.grid49Cents, totals.netCents);
            add(grids.grid64Cents, totals.vatCents());
            continue;
        }
        switch (mode) {
        case VatMode::franchise:
            add(grids.franchiseTurnoverCents, totals.netCents);
            break;
        case VatMode::reverseCharge:
            add(grids.grid44Cents, totals.netCents);
            break;
        case VatMode::exportSale:
            add(grids.grid47Cents, totals.netCents);
            break;
        case VatMode::standard:
            // One invoice can feed several grids: 100.00 at 21 % and 50.00 at 6 % add 10000 to
            // grid 03, 5000 to grid 01, and 2100 + 300 = 2400 to grid 54.
            for (const VatBreakdown& group : totals.breakdown) {
                if (group.rate == 21)
                    add(grids.grid03Cents, group.baseCents);
                else if (group.rate == 12)
                    add(grids.grid02Cents, group.baseCents);
                else if (group.rate == 6)
                    add(grids.grid01Cents, group.baseCents);
                else
                    add(grids.grid00Cents, group.baseCents);
                add(grids.grid54Cents, group.vatCents);
            }
            break;
        }
    }
    return grids;
}

QDateTime vatDeadline(const AccountingPeriod& period)
{
    // The end is the first moment after the period, so its month is already the one wanted: a
    // first quarter ends on 1 April and gives 20 April, a year ends on 1 January and gives 20
    // January of the next.
    const QDateTime end = period.end();
    const QDate endDay = end.toLocalTime().date();
    const QDate deadline(endDay.year(), endDay.month(), 20);
    // startOfDay() gives the first moment that exists on that day, even in a zone where a clock
    // change skips midnight.
    return deadline.isValid() ? deadline.startOfDay() : end;
}

QList<CustomerTotal> annualCustomerListing(int year, const ModelContext& context)
{
    const QDate firstDay(year, 1, 1);
    // QDate has no year 0, so that year gives an invalid date and the current moment stands in as
    // the start.
    const QDateTime start = firstDay.isValid() ? firstDay.startOfDay() : QDateTime::currentDateTime();
    QList<std::shared_ptr<BillingDocument>> belgian;
    QList<QString> vatNumbers;
    // The sorted selection matters although amounts are summed: it makes the client's earliest
    // document of the year supply the name.
    for (const auto& document : documents(AccountingPeriod{AccountingPeriod::Kind::year, start}, context)) {
        QString vat = PeppolUBL::normalizedVat(document->buyerInfo().vatNumber);
        if (vat.startsWith(QLatin1String("BE"))) {
            belgian.append(document);
            vatNumbers.append(std::move(vat));
        }
    }
    QList<CustomerTotal> rows;
    for (CustomerTotal& row : totalsByVat(belgian, vatNumbers)) {
        // Tested on the sum, after credit notes: 250.00 is 25000 and stays, 249.99 is 24999 and
        // goes, and 300.00 less a credit note of 60.00 goes too.
        if (row.netCents > 24999)
            rows.append(std::move(row));
    }
    // The collation is fixed on Belgian French, so the order does not follow the machine's
    // settings. Names differing only in case compare equal and keep the order of their first
    // documents.
    QCollator collator{QLocale(QLocale::French, QLocale::Belgium)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(),
        [&collator](const CustomerTotal& a, const CustomerTotal& b) { return collator.compare(a.name, b.name) < 0; });
    return rows;
}

QList<CustomerTotal> intraCommunityListing(const AccountingPeriod& period, const ModelContext& context)
{
    QList<std::shared_ptr<BillingDocument>> reverseCharged;
    QList<QString> vatNumbers;
    for (const auto& document : documents(period, context)) {
        if (document->vatMode() != VatMode::reverseCharge)
            continue;
        QString vat = PeppolUBL::normalizedVat(document->buyerInfo().vatNumber);
        // Asks for a two-letter prefix and at least one character more, counted in code points: an
        // empty number or a bare "FR" is left out.
        if (QStringView(vat).toUcs4().size() >= 3 && !vat.startsWith(QLatin1String("BE"))) {
            reverseCharged.append(document);
            vatNumbers.append(std::move(vat));
        }
    }
    QList<CustomerTotal> rows;
    for (CustomerTotal& row : totalsByVat(reverseCharged, vatNumbers)) {
        row.vatCents = 0;
        // Only an exact zero is dropped. A credit note for an invoice of an earlier period leaves
        // a negative row, which is kept.
        if (row.netCents != 0)
            rows.append(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CustomerTotal& a, const CustomerTotal& b) {
        return Text::compareCodePoints(textKey(a.vatNumber), textKey(b.vatNumber)) < 0;
    });
    return rows;
}

} // namespace PeriodFigures
