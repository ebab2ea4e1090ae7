#pragma once

#include "model/RawEnum.h"

#include <QDateTime>
#include <QString>

// A month, quarter or calendar year of the accounting figures, from midnight starting its first day (included) to
// midnight starting the next period (excluded), in the system's time zone.
struct AccountingPeriod {
    // Raw texts "Mois", "Trimestre", "Année": also the labels of the period pickers, in this order.
    enum class Kind { month, quarter, year };

    Kind kind = Kind::month;
    QDateTime start;

    // Midnight starting the first day of the period of the kind that holds the date.
    static QDateTime startOfPeriod(Kind kind, const QDateTime& date);
    // The period of the kind that holds the date.
    static AccountingPeriod containing(Kind kind, const QDateTime& date);
    static int lengthInMonths(Kind kind);

    // The start plus 1, 3 or 12 calendar months: a period across a summer-time change stays whole.
    QDateTime end() const;
    // The period of the same kind moved by that many periods (−1 the previous one, +1 the next).
    AccountingPeriod shifted(int periods) const;
    // "Mars 2026", "T1 2026", "2026".
    QString label() const;
    // "2026-03", "2026-T1", "2026".
    QString fileLabel() const;
    bool contains(const QDateTime& instant) const { return start <= instant && instant < end(); }

    // Same kind and same instant: a month and a quarter starting the same day differ.
    friend bool operator==(const AccountingPeriod&, const AccountingPeriod&) = default;
};

template <> struct RawEnumTable<AccountingPeriod::Kind> {
    static constexpr std::array entries{
        RawEnumEntry<AccountingPeriod::Kind>{AccountingPeriod::Kind::month, u"Mois"},
        RawEnumEntry<AccountingPeriod::Kind>{AccountingPeriod::Kind::quarter, u"Trimestre"},
        RawEnumEntry<AccountingPeriod::Kind>{AccountingPeriod::Kind::year, u"Ann\u00e9e"},
    };
};
