#pragma once

#include <QWidget>

struct AccountingOverview;

// The "TVA et résultat" tab of the accounting screen for one period's figures: four tiles, the filing deadline,
// the card of the VAT return's grids with the balance, and the reminders that apply.
class AccountingOverviewTab : public QWidget {
    Q_OBJECT

public:
    explicit AccountingOverviewTab(const AccountingOverview& figures, QWidget* parent = nullptr);

    // A row of the VAT return: the code, the label and the amount.
    static QWidget* gridRow(const QString& code, const QString& label, qint64 amountCents);
    // A reminder across the width with its symbol, in the colour on a pale fill of it.
    static QWidget* banner(const QString& text, const QString& icon, const QColor& color);

private:
    // The grids of the return that are not 0, the taxes due and deductible, and the balance.
    QWidget* gridCard(const AccountingOverview& figures);
    static QWidget* balanceRow(const AccountingOverview& figures);
};
