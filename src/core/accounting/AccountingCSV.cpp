/*
 * Turns documents, expenses, receivables, VAT grids and customer totals into CSV files with French
 * headings. Each export builds a list of rows in memory, formats the cells through the dialect
 * helpers and hands the list to dialect::csv, which alone does the quoting, separators and
 * encoding. Amounts stay in integer cents until they are printed, and sums saturate instead of
 * wrapping. Credit notes are turned negative before they are added, so that they reduce the
 * totals. Text typed by users goes through dialect::text first, while amounts do not, so a
 * negative figure keeps its plain minus sign.
 */
#include "AccountingCSV.h"

#include "billing/PeriodFigures.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

#include <QLocale>
#include <QRegularExpression>

#include <map>

namespace AccountingExport {

namespace dialect {

// Cells come in unquoted, since each one is quoted here; quoting earlier would double the quotes.
// The output opens with the UTF-8 byte order mark, by which spreadsheets recognise the encoding.
// An empty row comes out as a blank line, which the exports use as a spacer.
QByteArray csv(const QList<Row>& rows)
{
    // Written straight as UTF-8: a year's journal holds megabytes, and a whole UTF-16 copy of it plus its
    // conversion would more than double what the export needs at its peak.
    QByteArray body("\xEF\xBB\xBF");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The line break goes before each row but the first, so the file does not end with one.
        if (r > 0)
            body += "\r\n";
        const Row& row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                body += ';';
            body += quoted(row[c]).toUtf8();
        }
    }
    return body;
}

// A cell is quoted only if it holds the separator, a quote or a line break: a"b;c becomes
// "a""b;c", while 12,50 stays bare because the separator is a semicolon and not a comma.
QString quoted(const QString& cell)
{
    const bool needsQuotes = cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r');
    if (!needsQuotes)
        return cell;
    QString inner = cell;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

// A spreadsheet may run a cell that starts with one of these characters as a formula, even when
// the cell is quoted in the CSV. An apostrophe in front makes it plain text: =A1 becomes '=A1.
// This is for free text only; an amount such as -5,00 passed through here would no longer be a
// number.
QString text(const QString& value)
{
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const bool trigger
        = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    if (!trigger)
        return value;
    // A structured reference such as +++123/4567/89012+++ starts with a plus but is let through
    // unchanged. The anchors demand that the whole cell has this form, so nothing can follow the
    // reference, not even a line break. Only the form is tested, not the check digits.
    static const QRegularExpression structured(QStringLiteral("\\A\\+\\+\\+[0-9]{3}/[0-9]{4}/[0-9]{5}\\+\\+\\+\\z"));
    if (structured.match(value).hasMatch())
        return value;
    return u'\'' + value;
}

// Prints cents with a decimal comma, two decimals and no thousands separator, whatever the locale:
// 123456 gives 1234,56 and -5 gives -0,05. The sign is written separately because the whole part
// of -5 is 0 and would lose it.
QString amount(qint64 cents)
{
    // Through the unsigned magnitude, so that the lowest amount prints exactly.
    const bool negative = cents < 0;
    // Unsigned subtraction wraps by definition, whereas negating the lowest qint64 would overflow.
    // That value gives a magnitude of 9223372036854775808 and prints as -92233720368547758,08.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const quint64 fraction = magnitude % 100;
    QString result = negative ? QStringLiteral("-") : QString();
    result += QString::number(magnitude / 100);
    result += u',';
    result += QChar(u'0' + char16_t(fraction / 10));
    result += QChar(u'0' + char16_t(fraction % 10));
    return result;
}

// Flips the sign for a credit note, and so must be applied exactly once to each figure: a second
// pass would turn it positive again. The negation saturates because the lowest qint64 has no
// positive counterpart.
qint64 signedAmount(bool credit, qint64 cents)
{
    return credit ? Rounding::saturatingNegate(cents) : cents;
}

// Keeps the order and separators of the default locale's short date but widens the fields, so that
// days and months have two digits and years four: d/M/yy becomes dd/MM/yyyy. The C locale gets a
// fixed pattern instead.
QString datePattern()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QStringLiteral("dd/MM/yyyy");
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QString pattern;
    for (qsizetype i = 0; i < shortFormat.size();) {
        const QChar c = shortFormat[i];
        if (c == u'\'') {
            // A quoted literal, with '' standing for one quote, is copied as it is.
            qsizetype end = i + 1;
            while (end < shortFormat.size()) {
                if (shortFormat[end] == u'\'') {
                    // A doubled quote inside the literal is not its end, so both characters are
                    // skipped and the search goes on.
                    if (end + 1 < shortFormat.size() && shortFormat[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Includes both quotes, so toString still sees a literal and does not read its letters
            // as date fields. If the closing quote is absent, end is the length of the format: the
            // rest is copied and the outer loop stops.
            pattern += shortFormat.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        // A run of one letter is a single field, so it is replaced as a whole: M, MM and MMM all
        // become MM, which also turns month names into numbers. Runs of other characters are
        // copied as they are.
        qsizetype run = i;
        while (run < shortFormat.size() && shortFormat[run] == c)
            ++run;
        if (c == u'd')
            pattern += QLatin1String("dd");
        else if (c == u'M')
            pattern += QLatin1String("MM");
        else if (c == u'y')
            pattern += QLatin1String("yyyy");
        else
            pattern += shortFormat.mid(i, run - i);
        i = run;
    }
    return pattern;
}

// The conversion to local time comes before the date is taken, since the day can differ: 23:30 UTC
// on 31 January is already 1 February in Brussels. An absent or invalid moment gives an empty
// cell. The pattern is passed in so that an export works it out once and not for every row.
QString date(const std::optional<QDateTime>& value, const QString& pattern)
{
    if (!value || !value->isValid())
        return QString();
    return value->toLocalTime().date().toString(pattern);
}

// Works out the pattern on each call, which suits a single date; loops use the overload above.
QString date(const std::optional<QDateTime>& value)
{
    return date(value, datePattern());
}

} // namespace dialect

namespace {

using dialect::amount;
using dialect::Row;
using dialect::signedAmount;
using dialect::text;
using Rounding::saturatingAdd;

QString kindLabel(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::invoice:
        return QStringLiteral("Facture");
    case DocumentKind::credit:
        return QStringLiteral("Note de crédit");
    case DocumentKind::quote:
        return QStringLiteral("Devis");
    }
    // Reached only by a value outside the enumeration. The switch has no default case, so that a
    // compiler can warn when a new kind is not handled; the two label functions below are built
    // alike.
    return QStringLiteral("Facture");
}

QString vatModeLabel(VatMode mode)
{
    switch (mode) {
    case VatMode::standard:
        return QStringLiteral("TVA belge");
    case VatMode::franchise:
        return QStringLiteral("Franchise des petites entreprises");
    case VatMode::reverseCharge:
        return QStringLiteral("Autoliquidation (client pro UE)");
    case VatMode::exportSale:
        return QStringLiteral("Exportation hors UE");
    }
    return QStringLiteral("TVA belge");
}

QString categoryLabel(ExpenseCategory category)
{
    switch (category) {
    case ExpenseCategory::goods:
        return QStringLiteral("Marchandises");
    case ExpenseCategory::services:
        return QStringLiteral("Services / frais");
    case ExpenseCategory::investment:
        return QStringLiteral("Investissement");
    }
    return QStringLiteral("Services / frais");
}

// The company name wins over the person's name; when both are empty the cell is too.
QString clientCell(const BillingDocument& document)
{
    const PartyInfo buyer = document.buyerInfo();
    return text(buyer.company.isEmpty() ? buyer.name : buyer.company);
}

QString optionalText(const std::optional<QString>& value)
{
    return value ? text(*value) : QString();
}

bool isCredit(const BillingDocument& document)
{
    return document.kind() == DocumentKind::credit;
}

QString count(qsizetype n)
{
    return QString::number(n);
}

} // namespace

// Writes one row for each document in the order given, then a blank row and the totals. Nothing is
// filtered here, so the caller's list decides what the sums cover, and its pointers must not be
// null. An empty list still gives the headings and a total of zero.
QByteArray journalCSV(const QList<std::shared_ptr<BillingDocument>>& documents)
{
    const QString pattern = dialect::datePattern();
    QList<Row> rows;
    rows.reserve(documents.size() + 3);
    rows.append(Row{QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Numéro"), QStringLiteral("Client"),
        QStringLiteral("N° TVA client"), QStringLiteral("Régime TVA"), QStringLiteral("Base 21 %"),
        QStringLiteral("TVA 21 %"), QStringLiteral("Base 12 %"), QStringLiteral("TVA 12 %"), QStringLiteral("Base 6 %"),
        QStringLiteral("TVA 6 %"), QStringLiteral("Base 0 % / exonérée"), QStringLiteral("Total HTVA"),
        QStringLiteral("Total TVA"), QStringLiteral("Total TVAC"), QStringLiteral("Échéance"), QStringLiteral("Payé"),
        QStringLiteral("Date de paiement"), QStringLiteral("Statut"), QStringLiteral("Communication"),
        QStringLiteral("Document lié")});
    qint64 netSum = 0;
    qint64 vatSum = 0;
    qint64 grossSum = 0;
    for (const std::shared_ptr<BillingDocument>& pointer : documents) {
        const BillingDocument& document = *pointer;
        const bool credit = isCredit(document);
        const VatMode mode = document.vatMode();
        const DocumentTotals totals(document.lines(), mode);
        const qint64 vat = totals.vatCents();
        const qint64 net = signedAmount(credit, totals.netCents);
        const qint64 vatSigned = signedAmount(credit, vat);
        // Net and VAT are added before the sign is applied, so a credit note of 100,00 plus 21,00
        // shows -100,00, -21,00 and -121,00.
        const qint64 gross = signedAmount(credit, saturatingAdd(totals.netCents, vat));
        // Rates 21, 12, 6 and 0, base then VAT; a group at any other rate shows only in the totals.
        qint64 groups[4][2] = {};
        // Only the standard regime is split by rate. In the others the whole net amount goes in
        // the 0 % base column, already signed, so it must not pass through signedAmount again.
        if (mode == VatMode::standard) {
            for (const VatBreakdown& group : totals.breakdown) {
                const int slot = group.rate == 21 ? 0
                    : group.rate == 12            ? 1
                    : group.rate == 6             ? 2
                    : group.rate == 0             ? 3
                                                  : -1;
                if (slot < 0)
                    continue;
                // Added and not assigned, so that two groups with the same rate would share a
                // column instead of the later replacing the earlier.
                groups[slot][0] = saturatingAdd(groups[slot][0], signedAmount(credit, group.baseCents));
                groups[slot][1] = saturatingAdd(groups[slot][1], signedAmount(credit, group.vatCents));
            }
        } else {
            groups[3][0] = net;
        }
        const PartyInfo buyer = document.buyerInfo();
        // The cells must follow the order of the headings, as nothing ties the two together but
        // their position. A new column before the net total also shifts the padding of the total
        // row.
        rows.append(Row{dialect::date(document.issueDate(), pattern), kindLabel(document.kind()),
            optionalText(document.number()), text(buyer.company.isEmpty() ? buyer.name : buyer.company),
            text(buyer.vatNumber), vatModeLabel(mode), amount(groups[0][0]), amount(groups[0][1]), amount(groups[1][0]),
            amount(groups[1][1]), amount(groups[2][0]), amount(groups[2][1]), amount(groups[3][0]), amount(net),
            amount(vatSigned), amount(gross), dialect::date(document.dueDate(), pattern), amount(document.paidCents()),
            dialect::date(document.paidDate(), pattern), documentStatusLabel(document.status(), document.kind()),
            optionalText(document.structuredReference()), optionalText(document.relatedNumber())});
        netSum = saturatingAdd(netSum, net);
        vatSum = saturatingAdd(vatSum, vatSigned);
        grossSum = saturatingAdd(grossSum, gross);
    }
    rows.append(Row{});
    // Three cells here and ten empty ones below make thirteen, which puts the net sum in the
    // fourteenth column, under Total HTVA, with VAT and gross after it.
    Row total{QString(), QStringLiteral("TOTAL"), count(documents.size()) + QStringLiteral(" document(s)")};
    for (int i = 0; i < 10; ++i)
        total.append(QString());
    total << amount(netSum) << amount(vatSum) << amount(grossSum);
    rows.append(total);
    return dialect::csv(rows);
}

// Works like the journal, but each expense brings its own net, VAT, deductible VAT and gross
// figures, which are not recomputed from one another here.
QByteArray purchasesCSV(const QList<std::shared_ptr<Expense>>& expenses)
{
    const QString pattern = dialect::datePattern();
    QList<Row> rows;
    rows.reserve(expenses.size() + 3);
    rows.append(Row{QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Fournisseur"),
        QStringLiteral("N° TVA fournisseur"), QStringLiteral("N° facture"), QStringLiteral("Description"),
        QStringLiteral("Catégorie"), QStringLiteral("Base HTVA"), QStringLiteral("Taux TVA"), QStringLiteral("TVA"),
        QStringLiteral("TVA déductible"), QStringLiteral("Total TVAC"), QStringLiteral("Payé"),
        QStringLiteral("Date de paiement"), QStringLiteral("Justificatif")});
    qint64 netSum = 0;
    qint64 vatSum = 0;
    qint64 deductibleSum = 0;
    qint64 grossSum = 0;
    for (const std::shared_ptr<Expense>& pointer : expenses) {
        const Expense& expense = *pointer;
        const bool credit = expense.isCredit();
        // All four figures take the same sign, so the totals are net of credit notes: an invoice
        // of 200,00 and a credit note of 50,00 leave 150,00.
        const qint64 net = signedAmount(credit, expense.netCents());
        const qint64 vat = signedAmount(credit, expense.vatCents());
        const qint64 deductible = signedAmount(credit, expense.deductibleVatCents());
        const qint64 gross = signedAmount(credit, expense.grossCents());
        rows.append(Row{dialect::date(expense.date(), pattern),
            credit ? QStringLiteral("Note de crédit reçue") : QStringLiteral("Facture d’achat"),
            text(expense.supplier()), text(expense.supplierVat()), text(expense.reference()), text(expense.details()),
            categoryLabel(expense.category()), amount(net), Money::rate(expense.vatRate()), amount(vat),
            amount(deductible), amount(gross), expense.paid() ? QStringLiteral("oui") : QStringLiteral("non"),
            dialect::date(expense.paidDate(), pattern),
            expense.hasReceipt() ? text(expense.receiptName()) : QString()});
        netSum = saturatingAdd(netSum, net);
        vatSum = saturatingAdd(vatSum, vat);
        deductibleSum = saturatingAdd(deductibleSum, deductible);
        grossSum = saturatingAdd(grossSum, gross);
    }
    rows.append(Row{});
    // The empty cells keep each sum under its own heading, and the one between net and VAT skips
    // the rate column, since rates cannot be added.
    rows.append(Row{QString(), QStringLiteral("TOTAL"), count(expenses.size()) + QStringLiteral(" pièce(s)"), QString(),
        QString(), QString(), QString(), amount(netSum), QString(), amount(vatSum), amount(deductibleSum),
        amount(grossSum)});
    return dialect::csv(rows);
}

// Lists what was paid on each document, with a sum for the amounts received only. Documents are
// not tested for being paid: one without a payment date gets an empty date and still appears.
QByteArray paymentsCSV(const QList<std::shared_ptr<BillingDocument>>& documents)
{
    const QString pattern = dialect::datePattern();
    QList<Row> rows;
    rows.reserve(documents.size() + 3);
    rows.append(Row{QStringLiteral("Date de paiement"), QStringLiteral("Type"), QStringLiteral("Numéro"),
        QStringLiteral("Client"), QStringLiteral("Montant reçu"), QStringLiteral("Total TVAC"),
        QStringLiteral("Communication")});
    qint64 receivedSum = 0;
    for (const std::shared_ptr<BillingDocument>& pointer : documents) {
        const BillingDocument& document = *pointer;
        const DocumentTotals totals(document.lines(), document.vatMode());
        // Money on a credit note goes the other way, so it is subtracted: 121,00 received and
        // 21,00 on a credit note sum to 100,00.
        const qint64 received = signedAmount(isCredit(document), document.paidCents());
        rows.append(Row{dialect::date(document.paidDate(), pattern), kindLabel(document.kind()),
            optionalText(document.number()), clientCell(document), amount(received),
            amount(saturatingAdd(totals.netCents, totals.vatCents())), optionalText(document.structuredReference())});
        receivedSum = saturatingAdd(receivedSum, received);
    }
    rows.append(Row{});
    rows.append(Row{QString(), QStringLiteral("TOTAL"), QString(), QString(), amount(receivedSum)});
    return dialect::csv(rows);
}

// Writes one row for each open amount, then a subtotal for each age bucket and the grand total.
// The bucket's text is both what the row shows and the key of its subtotal, so the two cannot
// disagree.
QByteArray receivablesCSV(const QList<Receivable>& receivables)
{
    const QString pattern = dialect::datePattern();
    QList<Row> rows;
    rows.reserve(receivables.size() + 9);
    rows.append(Row{QStringLiteral("Client"), QStringLiteral("N° TVA"), QStringLiteral("Facture"),
        QStringLiteral("Date"), QStringLiteral("Échéance"), QStringLiteral("Jours de retard"),
        QStringLiteral("Tranche"), QStringLiteral("Reste dû"), QStringLiteral("Rappels envoyés")});
    // Keyed by the bucket's text: QString orders by UTF-16 units, which for these texts are their code points.
    std::map<QString, qint64> bucketSums;
    qint64 total = 0;
    for (const Receivable& receivable : receivables) {
        const BillingDocument& document = *receivable.document;
        const QString bucket = PeriodFigures::ageBucket(receivable.daysLate);
        // Days late are shown as 0 when negative, for an amount not yet due, but the bucket above
        // is chosen from the unclamped number.
        rows.append(Row{clientCell(document), text(document.buyerInfo().vatNumber), optionalText(document.number()),
            dialect::date(document.issueDate(), pattern), dialect::date(document.dueDate(), pattern),
            QString::number(std::max<qint64>(receivable.daysLate, 0)), bucket, amount(receivable.dueCents),
            QString::number(document.reminderCount())});
        // The map creates a missing bucket with a sum of 0, so only buckets that occur get a
        // subtotal row.
        qint64& sum = bucketSums[bucket];
        sum = saturatingAdd(sum, receivable.dueCents);
        total = saturatingAdd(total, receivable.dueCents);
    }
    rows.append(Row{});
    // Six empty cells bring the bucket under Tranche and its sum under Reste dû.
    const Row lead{QString(), QString(), QString(), QString(), QString(), QString()};
    for (const auto& [bucket, sum] : bucketSums)
        rows.append(lead + Row{bucket, amount(sum)});
    rows.append(lead + Row{QStringLiteral("TOTAL"), amount(total)});
    return dialect::csv(rows);
}

// This one is a sheet to read and not a uniform table: its rows differ in length, and notes stand
// above and below the grids. The figures come ready from the grids object; only the sign of the
// balance is handled here.
QByteArray vatCSV(const VatGrids& grids, const AccountingPeriod& period)
{
    QList<Row> rows;
    rows.append(Row{QStringLiteral("Récapitulatif TVA — ") + period.label()});
    rows.append(Row{QStringLiteral("Indicatif, établi à partir de vos factures, notes de crédit et dépenses encodées. "
                                   "À valider par votre comptable.")});
    rows.append(Row{});
    rows.append(Row{QStringLiteral("Grille"), QStringLiteral("Libellé"), QStringLiteral("Montant (EUR)")});
    for (const VatGrids::Row& row : grids.rows())
        rows.append(Row{row.code, row.label, amount(row.amountCents)});
    rows.append(Row{});
    const qint64 due = grids.dueTaxesCents();
    const qint64 deductible = grids.deductibleTaxesCents();
    rows.append(Row{QStringLiteral("XX"), QStringLiteral("Total des taxes dues (54 + 63)"), amount(due)});
    rows.append(Row{QStringLiteral("YY"), QStringLiteral("Total des taxes déductibles (59 + 64)"), amount(deductible)});
    const qint64 balance = grids.balanceCents();
    // Just one of the two grids is written. A balance of zero goes in 71 as 0,00, while -12345
    // goes in 72 as 123,45, because there the grid itself says which way the money goes.
    if (balance >= 0)
        rows.append(Row{QStringLiteral("71"), QStringLiteral("Taxe due à l’État"), amount(balance)});
    else
        rows.append(Row{QStringLiteral("72"), QStringLiteral("Sommes dues par l’État"),
            amount(Rounding::saturatingNegate(balance))});
    rows.append(Row{});
    rows.append(Row{QString(),
        QStringLiteral("Date limite habituelle de dépôt : ") + dialect::date(PeriodFigures::vatDeadline(period))
            + QStringLiteral(" (à confirmer avec votre comptable).")});
    // This turnover is outside the periodic return, so it is a note below the grids and not part
    // of their totals. It is left out when zero or negative.
    if (grids.franchiseTurnoverCents > 0)
        rows.append(Row{QString(),
            QStringLiteral("Chiffre d’affaires en franchise des petites entreprises (hors déclaration périodique)"),
            amount(grids.franchiseTurnoverCents)});
    return dialect::csv(rows);
}

// Serves two listings that share the first three columns. withVat chooses the fourth, which is
// either the VAT amount or the fixed code S.
QByteArray customersCSV(const QList<CustomerTotal>& customers, const QString& title, bool withVat)
{
    QList<Row> rows;
    rows.reserve(customers.size() + 3);
    rows.append(Row{title});
    rows.append(Row{});
    // The same flag picks the heading here and the cell in the loop below; the two choices must
    // change together or the column would be mislabelled.
    if (withVat)
        rows.append(Row{QStringLiteral("N° TVA"), QStringLiteral("Client"), QStringLiteral("Chiffre d’affaires HTVA"),
            QStringLiteral("TVA")});
    else
        rows.append(Row{QStringLiteral("N° TVA"), QStringLiteral("Client"), QStringLiteral("Montant HTVA"),
            QStringLiteral("Code")});
    for (const CustomerTotal& customer : customers)
        rows.append(Row{text(customer.vatNumber), text(customer.name), amount(customer.netCents),
            withVat ? amount(customer.vatCents) : QStringLiteral("S")});
    return dialect::csv(rows);
}

} // namespace AccountingExport
