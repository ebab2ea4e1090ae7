#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets the process's time zone as TZ names it, or none when the value is null, and has the C library read it again.
inline void setZone(const QByteArray& value)
{
    if (value.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", value);
    tzset();
}
