/*
 * Raises accessibility focus events by hand, for a whole widget or for one cell of an item view.
 */
#include "FocusAnnouncement.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QWidget>

namespace FocusAnnouncement {

void widget(QWidget* focused)
{
    if (!focused)
        return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void item(QAbstractItemView* view, const QModelIndex& index)
{
    if (!view || !index.isValid())
        return;
    // The cell is found through the view's table interface; a view that offers none announces
    // nothing.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(index.row(), index.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    // The event is raised on the view and points at the cell by its child index.
    event.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

} // namespace FocusAnnouncement
