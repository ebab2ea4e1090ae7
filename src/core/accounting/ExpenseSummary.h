#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class Expense;

// The summary line of a period's expenses: how many, their net total and their deductible VAT, each expense's
// deductible VAT rounded before the sum; received credit notes count negatively.
struct ExpenseSummary {
    qint64 count = 0;
    qint64 netCents = 0;
    qint64 deductibleVatCents = 0;

    void add(const Expense& expense);
    static ExpenseSummary of(const QList<std::shared_ptr<Expense>>& expenses);

    // "2 pièces · 100,00 € HTVA · TVA déductible 21,00 €".
    QString text() const;

    friend bool operator==(const ExpenseSummary&, const ExpenseSummary&) = default;
};
