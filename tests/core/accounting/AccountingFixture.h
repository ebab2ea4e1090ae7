/*
 * Builds a fixed set of sales documents and expenses dated March 2026, and lets python3 act as an
 * independent judge of the CSV files written from them. The amounts, names and dates return as
 * literal text in the expected files of the CSV tests, so a change to one of them here also
 * changes expected rows, totals and VAT grids there. The cell counter needs a python3 that can be
 * started by name, otherwise its result is the same empty list as for a refused file.
 */
#pragma once

#include "../billing/FiguresFixture.h"

#include "billing/AccountingPeriod.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The small quarter of the accounting files: every VAT mode, rates 21, 6, 20.5 and 0, a credit note, a sale without
// buyer, a purchase and a received credit note, with names that need quoting or the formula guard.
namespace AccountingFixture {

using F = FiguresFixture;

inline AccountingPeriod quarter()
{
    return AccountingPeriod{AccountingPeriod::Kind::quarter, F::at(2026, 1, 1)};
}

inline QList<std::shared_ptr<BillingDocument>> documents()
{
    // The nets add up to 180,00 and the VAT to 28,10: 21,00 on 100,00, 3,00 on 50,00, 4,10 on
    // 20,00 at 20.5 % and nothing on 10,00. The sales journal has no column for 20.5 %, so that
    // line shows only in its totals.
    auto mixed = F::made(DocumentKind::invoice, QStringLiteral("2026-001"), F::at(2026, 3, 2, 10),
        {F::line(10000), F::line(5000, 6), F::line(2000, 20.5), F::line(1000, 0)}, VatMode::standard,
        QStringLiteral("BE0123456789"), QStringLiteral("Garage Dupont; Fils"));
    mixed->setDueDate(F::at(2026, 3, 16));
    mixed->setPaidCents(5000);
    mixed->setPaidDate(F::at(2026, 3, 10));
    mixed->setStructuredReference(QStringLiteral("+++123/4567/89012+++"));

    auto credit = F::made(DocumentKind::credit, QStringLiteral("2026-002"), F::at(2026, 3, 5), {F::line(10000)},
        VatMode::standard, QStringLiteral("BE0123456789"), QStringLiteral("Garage Dupont; Fils"));
    credit->setRelatedNumber(QStringLiteral("2026-001"));
    // Paid in full: 100,00 plus 21 % VAT. The amount is stored as positive, and the payments file
    // is expected to turn it into -121,00.
    credit->setPaidCents(12100);
    credit->setPaidDate(F::at(2026, 3, 12));

    auto reverse = F::made(DocumentKind::invoice, QStringLiteral("2026-003"), F::at(2026, 3, 9), {F::line(50000)},
        VatMode::reverseCharge, QStringLiteral("DE123456789"), QStringLiteral("=Firma GmbH"));

    auto exported = F::made(
        DocumentKind::invoice, QStringLiteral("2026-004"), F::at(2026, 3, 11), {F::line(3000)}, VatMode::exportSale);
    exported->setBuyer(std::nullopt);
    return {mixed, credit, reverse, exported};
}

inline QList<std::shared_ptr<Expense>> expenses()
{
    auto goods = F::madeExpense(F::at(2026, 3, 3), QStringLiteral("Bosch \"Pro\""), 10000, QStringLiteral("goods"));
    goods->setSupplierVat(QStringLiteral("BE0999999999"));
    goods->setReference(QStringLiteral("A-17"));
    goods->setDetails(QStringLiteral("Filtres\nhuile"));
    goods->setVatCents(2100);
    // Half of the 21,00 VAT is deductible, which gives the 10,50 expected in the purchase journal.
    goods->setDeductiblePercent(50);
    goods->setPaidDate(F::at(2026, 3, 4));
    goods->setReceiptName(QStringLiteral("facture.pdf"));
    goods->setReceiptSha256(QStringLiteral("ab"));

    auto credit = F::madeExpense(F::at(2026, 3, 20), QStringLiteral("Würth"), 2000);
    credit->setReference(QStringLiteral("-5"));
    credit->setVatRate(6);
    credit->setVatCents(120);
    credit->setIsCredit(true);
    credit->setPaid(false);
    credit->setReceiptName(QStringLiteral("ignored.pdf")); // no digest: no receipt
    return {goods, credit};
}

// The rows of a CSV file as python3's strict reader sees them (BOM taken off), each as its number of cells; an
// empty list when python3 refuses the file.
inline QList<int> strictCellCounts(const QByteArray& file)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import csv,io,sys\n"
                           "data=sys.stdin.buffer.read()\n"
                           "assert data.startswith(b'\\xef\\xbb\\xbf')\n"
                           "text=data[3:].decode('utf-8')\n"
                           "assert not text.endswith('\\r\\n')\n"
                           "quoted=False\n"
                           "for i,c in enumerate(text):\n"
                           "    if c=='\"': quoted=not quoted\n"
                           "    elif not quoted and c=='\\n': assert i>0 and text[i-1]=='\\r'\n"
                           "    elif not quoted and c=='\\r': assert text[i+1:i+2]=='\\n'\n"
                           "for row in csv.reader(io.StringIO(text, newline=''), delimiter=';', strict=True):\n"
                           "    print(len(row))\n")});
    python.write(file);
    // The script reads its input to the end, so without closing the channel python3 would wait for
    // more until the timeout.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    QList<int> counts;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            counts.append(line.toInt());
    return counts;
}

} // namespace AccountingFixture
