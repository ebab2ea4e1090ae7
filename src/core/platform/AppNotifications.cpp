/*
 * Relays posted names to listeners through one process-wide object.
 */
#include "AppNotifications.h"

AppNotifications& AppNotifications::shared()
{
    static AppNotifications notifications;
    return notifications;
}

void AppNotifications::post(const QString& name)
{
    emit posted(name);
}
