#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

// Reads what a screen reader reads through Qt's accessibility interface: the role and name of an object, and of the
// row a list has current. Offscreen, Qt's accessibility is never active, so the events it would send the bridge cannot
// be heard here; what they would carry can be read.
namespace ScreenReader {

struct Read {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool selected = false;
};

inline Read read(QAccessibleInterface* reading)
{
    Read result;
    if (reading) {
        result.role = reading->role();
        result.name = reading->text(QAccessible::Name);
        result.selected = reading->state().selected;
    }
    return result;
}

// The object itself, as the widget that holds the keyboard is read.
inline Read read(QObject* object)
{
    return read(object ? QAccessible::queryAccessibleInterface(object) : nullptr);
}

// The row the list has current (its focus child), as read when the list holds the keyboard.
inline Read currentRow(QObject* list)
{
    QAccessibleInterface* reading = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    return read(reading ? reading->focusChild() : nullptr);
}

// The row of the list at that position among its children.
inline Read row(QObject* list, int child)
{
    QAccessibleInterface* reading = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    return read(reading ? reading->child(child) : nullptr);
}

} // namespace ScreenReader
