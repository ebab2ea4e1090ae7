/*
 * Words the French sentences, badges and titles of the accounting screen from counts, cents, dates
 * and periods. The functions share no state and each returns a finished string. Amounts go through
 * Money::format and dates through Format::date, so what is decided here is the wording and the
 * plurals.
 */
#include "AccountingTexts.h"

#include "platform/Format.h"
#include "platform/Money.h"

namespace AccountingTexts {

QString pieces(qint64 count)
{
    // The "s" starts at 2, so 0 gives "0 pièce", whereas missingReceipts and drafts write 0 in the
    // plural.
    return QString::number(count) + QStringLiteral(" pièce") + (count >= 2 ? QStringLiteral("s") : QString());
}

QString missingReceipts(qint64 count)
{
    return QString::number(count) + QStringLiteral(" dépense") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" sans justificatif : ajoutez la facture du fournisseur (onglet Dépenses).");
}

QString drafts(qint64 count)
{
    // One suffix serves both noun and participle, which keeps them in agreement: 3 gives "3
    // brouillons non validés".
    const QString plural = count == 1 ? QString() : QStringLiteral("s");
    return QString::number(count) + QStringLiteral(" brouillon") + plural + QStringLiteral(" non validé") + plural
        + QStringLiteral(" : ils ne comptent pas dans la TVA.");
}

QString deadline(const QDateTime& date)
{
    return QStringLiteral("Date limite habituelle de la déclaration TVA de la période : ") + Format::date(date, false)
        + QStringLiteral(" (à confirmer avec votre comptable).");
}

QString franchise(qint64 cents)
{
    return QStringLiteral("Chiffre d\u2019affaires en franchise : ") + Money::format(cents)
        + QStringLiteral(" (hors déclaration périodique).");
}

QString category(ExpenseCategory category)
{
    switch (category) {
    case ExpenseCategory::goods:
        return QStringLiteral("Marchandises");
    case ExpenseCategory::investment:
        return QStringLiteral("Investissement");
    case ExpenseCategory::services:
        // Services shares the final return, which also answers for a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("Services / frais");
}

QString lateness(qint64 daysLate)
{
    // Zero and negative counts both read as on time; 1 is the first late day.
    if (daysLate < 1)
        return QStringLiteral("À L\u2019HEURE");
    return QString::number(daysLate) + QStringLiteral(" J DE RETARD");
}

QString annualListingTitle(int year)
{
    return QStringLiteral("Listing annuel des clients assujettis ") + QString::number(year);
}

QString intraCommunityTitle(const AccountingPeriod& period)
{
    return QStringLiteral("Relevé intracommunautaire — ") + period.label();
}

} // namespace AccountingTexts
