/*
 * Sorts focus events into the start and the end of an edit, and can force that end on a whole area
 * by clearing its focus and then resetting its bound fields.
 */
#include "EditingFocus.h"

#include "kit/BoundField.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>

namespace EditingFocus {

Change of(const QEvent& event)
{
    if (event.type() == QEvent::FocusIn)
        return Change::begins;
    if (event.type() != QEvent::FocusOut)
        return Change::none;
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ? Change::none : Change::ends;
}

void endWithin(QWidget& area)
{
    QWidget* focused = area.window()->focusWidget();
    if (focused && (focused == &area || area.isAncestorOf(focused))) {
        // Read before clearFocus(), after which it would be false in either case.
        const bool active = focused->hasFocus();
        focused->clearFocus();
        // A window in the background hands no focus-out to its field: it is told here.
        if (!active) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(focused, &out);
        }
    }
    // Runs even when nothing in the area had the focus: a note may remain from an earlier edit.
    for (BoundField* field : area.findChildren<BoundField*>())
        field->leaveRecord();
}

} // namespace EditingFocus
