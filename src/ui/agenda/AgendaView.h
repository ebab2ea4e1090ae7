#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>

class Job;
class ModelContext;
class Navigator;

class QLabel;
class QHBoxLayout;
class QPushButton;

// The week agenda: the jobs of one week, Monday to Sunday, as seven day columns of cards under a header that names
// the week, counts its active jobs and totals their planned prices. The user pages by week, goes back to the
// current week and opens a job in the Jobs section by clicking its card. It only reads the store, and follows it:
// the week is drawn again once per turn of the event loop after jobs, vehicles or clients change.
class AgendaView : public QWidget {
    Q_OBJECT

public:
    AgendaView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context, Navigator* navigator,
        QWidget* parent = nullptr);

    // Monday 00:00 local time of the week that holds the date.
    static QDateTime startOfWeek(const QDateTime& date);

    const QDateTime& week() const { return m_week; }
    // Shifts the shown week by a number of days.
    void move(int days);
    // Back to the week that holds today.
    void showCurrentWeek();

private:
    QDateTime now() const;
    void scheduleRefresh();
    void refresh();
    QWidget* dayColumn(const QDateTime& day, const QList<std::shared_ptr<Job>>& jobs);
    QWidget* card(const std::shared_ptr<Job>& job);

    AppServices m_environment;
    ScreenWiring m_wiring;
    QPointer<ModelContext> m_context;
    QPointer<Navigator> m_navigator;
    QDateTime m_week;
    QLabel* m_title;
    QLabel* m_summary;
    QHBoxLayout* m_grid;
    bool m_queued = false;
};
