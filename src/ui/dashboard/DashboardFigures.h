#pragma once

#include "queries/DashboardStatistics.h"

#include <QDate>
#include <QObject>

#include <memory>

class ModelContext;
class Record;

// The dashboard's figures of one context, kept while no client, vehicle, job or file changes and the local day and
// its offset stay the same: the dashboard is made again at each visit, and working them out reads every job, vehicle
// and file of the library.
class DashboardFigures final : public QObject {
public:
    struct Figures {
        DashboardStatistics statistics;
        qsizetype clients = 0;
        qsizetype vehicles = 0;
        qint64 storedBytes = 0;
    };

    // The context's figures at that instant, worked out again only when something they read changed.
    static std::shared_ptr<const Figures> of(ModelContext& context, const QDateTime& now);

private:
    explicit DashboardFigures(ModelContext& context);
    void forget(Record* record);

    ModelContext& m_context;
    std::shared_ptr<const Figures> m_figures;
    QDate m_day;
    int m_offset = 0;
};
