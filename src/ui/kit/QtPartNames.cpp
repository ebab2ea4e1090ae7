/*
 * Puts one event filter on the application, which sees the events of its widgets and acts when a
 * calendar is polished, before it first shows. The filter is a named child of the application, and
 * that name is how a second install finds it and stops.
 */
#include "QtPartNames.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QTableView>

namespace QtPartNames {

namespace {

const QString filterName = QStringLiteral("qtPartNames");

class Filter final : public QObject {
public:
    explicit Filter(QObject* parent) : QObject(parent) { setObjectName(filterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
                for (QTableView* days : calendar->findChildren<QTableView*>()) {
                    // A name already given to the table is kept.
                    if (days->accessibleName().isEmpty())
                        days->setAccessibleName(QStringLiteral("Calendrier"));
                }
            }
        }
        // The event is never consumed, so the calendar still gets its own polish.
        return false;
    }
};

} // namespace

void install(QApplication& application)
{
    if (application.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new Filter(&application));
}

} // namespace QtPartNames
