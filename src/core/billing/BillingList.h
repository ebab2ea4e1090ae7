#pragma once

#include "billing/BillingFilter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Clock;
class ModelContext;
class Record;
class RecordListModel;

// The rows of the billing list and its summary: every quote, invoice and credit note that passes the filter and
// the search, latest issue (or creation) date first, and over all documents whatever the filter, the number of
// overdue invoices and what remains to collect on the issued ones.
//
// The search looks into the number, the buyer's company (or name), the buyer's name and the vehicle label, without
// regard to case and accents; the rows and the amounts follow every change of the documents and of their clients.
class BillingList : public QObject {
    Q_OBJECT

public:
    // The context and the clock must outlive the list.
    BillingList(ModelContext& context, const Clock& clock, QObject* parent = nullptr);
    ~BillingList() override;

    RecordListModel& model() const { return *m_model; }

    BillingFilter filter() const { return m_filter; }
    void setFilter(BillingFilter filter);
    QString search() const { return m_search; }
    void setSearch(const QString& search);

    int overdueCount() const;
    // Saturates rather than wrapping round.
    qint64 unpaidTotal() const;

    // The text the search looks into, before folding.
    static QString searchText(const BillingDocument& document);
    // The date the rows are ordered by, latest first: the issue date, or the creation date of a draft.
    static QDateTime sortKey(const BillingDocument& document);
    // The documents in the order of the rows; equal keys keep the order they are given in.
    static QList<std::shared_ptr<BillingDocument>> ordered(QList<std::shared_ptr<BillingDocument>> documents);

private:
    // What an issued invoice adds to the summary.
    struct Unpaid {
        qint64 dueCents = 0;
        std::optional<qint64> due;
    };

    // The overdue filter and count read today's start from here, taken again at each count and filter change.
    void refreshToday() const;
    // The summary is kept per document as documents come, change and go, so that an edit costs the same whatever
    // their number.
    void follow(const Record& record);
    void forget(const Record* record);
    void add(const Record* record, const Unpaid& unpaid);
    bool counts(const Unpaid& unpaid) const { return m_overdueDay && unpaid.due && *unpaid.due < *m_overdueDay; }

    ModelContext& m_context;
    const Clock& m_clock;
    RecordListModel* m_model;
    BillingFilter m_filter;
    QString m_search;
    mutable qint64 m_today = 0;
    QHash<const Record*, Unpaid> m_unpaid;
    // Wider than the range of the cents, so that a sum held at its end comes back as amounts leave it.
    __int128 m_unpaidSum = 0;
    // The overdue invoices before the start of that day; counted again when the day changes.
    mutable int m_overdue = 0;
    mutable std::optional<qint64> m_overdueDay;
};
