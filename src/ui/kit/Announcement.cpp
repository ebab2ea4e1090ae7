/*
 * Raises an accessibility alert for a visible widget, then passes its accessible name to the
 * single listener of the process, which each call of listen replaces.
 */
#include "Announcement.h"

#include <QAccessible>
#include <QWidget>

namespace Announcement {

namespace {

Listener& listener()
{
    static Listener heard;
    return heard;
}

} // namespace

void shown(QWidget* showing)
{
    if (!showing || !showing->isVisible())
        return;
    QAccessibleEvent event(showing, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    if (const Listener& heard = listener()) {
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(showing);
        // A widget without an accessible interface is heard as an empty text.
        heard(reading ? reading->text(QAccessible::Name) : QString());
    }
}

void listen(Listener heard)
{
    listener() = std::move(heard);
}

} // namespace Announcement
