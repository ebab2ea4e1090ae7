#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class Job;
class ModelContext;
class Navigator;

class QAbstractButton;
class QLabel;
class QHBoxLayout;
class QPushButton;

// The week agenda: the jobs of one week, Monday to Sunday, as seven day columns of cards under a header that names
// the week, counts its active jobs and totals their planned prices. The user pages by week, goes back to the
// current week and opens a job in the Jobs section by clicking its card. It only reads the store, and follows it:
// the week is drawn again once per turn of the event loop after jobs, vehicles or clients change, or when it is shown
// again after they changed while it was hidden. A card whose job shows the same is kept, and a day whose cards are the
// same is not laid out again.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTime now() const;
    void scheduleRefresh();
    void refresh();
    void placeColumns(const QList<QDateTime>& days);
    QWidget* dayColumn(const QDateTime& day);
    void fillColumn(
        QWidget* column, const QList<std::shared_ptr<Job>>& jobs, QHash<const Job*, QAbstractButton*>& unused);
    QAbstractButton* card(const std::shared_ptr<Job>& job);

    AppServices m_environment;
    ScreenWiring m_wiring;
    QPointer<ModelContext> m_context;
    QPointer<Navigator> m_navigator;
    QDateTime m_week;
    QLabel* m_title;
    QLabel* m_summary;
    QHBoxLayout* m_grid;
    // The day columns shown, for these days with this one as today.
    QList<QWidget*> m_columns;
    QList<QDateTime> m_shownDays;
    QDate m_shownToday;
    // The cards shown, by their job.
    QHash<const Job*, QAbstractButton*> m_cards;
    bool m_queued = false;
    // Something shown changed since the last refresh.
    bool m_stale = false;
    // The colours the cards were made with changed: none is kept.
    bool m_restyle = false;
};
