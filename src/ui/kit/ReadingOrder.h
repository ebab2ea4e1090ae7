#pragma once

#include <QList>

class QWidget;

// The controls of a window that Tab stops at, in the order a person reads them: line by line from the top, each
// line from left to right. Controls inside a scrolling page keep their place on the page however far it is
// scrolled, so the order does not change as the page moves.
namespace ReadingOrder {

// The visible, enabled controls of the window (or of a part of it) that take the focus by Tab, in reading order.
QList<QWidget*> stops(QWidget* within);

// The stop after (or before) the one that holds the keyboard, going round at the ends; null when the window has no
// stop or when the keyboard is on none of them.
QWidget* next(QWidget* window, const QWidget* from, bool forward);

// The first stop that is an entry field rather than a button; else the first stop; null when there is none.
QWidget* firstField(QWidget* window);

// Gives the keyboard to the control and scrolls every page that holds it until it shows.
void focus(QWidget* control, bool forward);

} // namespace ReadingOrder
