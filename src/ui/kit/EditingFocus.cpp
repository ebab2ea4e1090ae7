#include "EditingFocus.h"

#include <QFocusEvent>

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

} // namespace EditingFocus
