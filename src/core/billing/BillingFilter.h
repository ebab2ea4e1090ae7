#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class BillingDocument;

// The filters of the billing list, each known by its French label.
class BillingFilter {
public:
    enum class Case { all, quote, invoice, credit, unpaid, overdue, draft };

    constexpr BillingFilter(Case value = Case::all) : m_case(value) { }

    // The seven filters in the order of the picker.
    static QList<BillingFilter> allCases();
    // The filter whose label is exactly the text.
    static std::optional<BillingFilter> fromLabel(const QString& label);

    Case value() const { return m_case; }
    QString label() const;
    // The draft filter reads the number, not the status: a numbered document is never a draft here.
    bool accepts(const BillingDocument& document, const QDateTime& now) const;

    friend bool operator==(BillingFilter, BillingFilter) = default;

private:
    Case m_case;
};
