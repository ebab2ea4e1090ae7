#pragma once

#include "billing/AccountingPeriod.h"
#include "model/ExpenseCategory.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The texts of the accounting screen that are worked out from figures: counts with their plural, dates and
// amounts inside sentences. Counts are written as plain digits, without grouping.
namespace AccountingTexts {

// "1 pièce", "2 pièces" (0 takes no "s").
QString pieces(qint64 count);
// "1 dépense sans justificatif : …", "2 dépenses sans justificatif : …".
QString missingReceipts(qint64 count);
// "1 brouillon non validé : …", "3 brouillons non validés : …".
QString drafts(qint64 count);
// The usual filing deadline of the period's VAT return inside its reminder.
QString deadline(const QDateTime& date);
// The franchise turnover, which the periodic return leaves out.
QString franchise(qint64 cents);
// "Marchandises", "Services / frais", "Investissement".
QString category(ExpenseCategory category);
// "À L’HEURE" up to the due date, then "1 J DE RETARD", "2 J DE RETARD"…
QString lateness(qint64 daysLate);
// "Listing annuel des clients assujettis 2026".
QString annualListingTitle(int year);
// "Relevé intracommunautaire — T1 2026".
QString intraCommunityTitle(const AccountingPeriod& period);

} // namespace AccountingTexts
