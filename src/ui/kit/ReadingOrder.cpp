#include "ReadingOrder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace ReadingOrder {

namespace {

bool isStop(const QWidget* widget, const QWidget* within)
{
    return widget->window() == within->window() && !widget->focusProxy()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() && widget->isVisibleTo(within);
}

// Where the widget lies on its window's pages: a page inside a scroll area counts from the area's top, however far
// it is scrolled.
QRect place(const QWidget* widget, const QWidget* window)
{
    QPoint at;
    for (const QWidget* part = widget; part && part != window; part = part->parentWidget()) {
        const QWidget* viewport = part->parentWidget();
        const auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (!area || area->widget() != part)
            at += part->pos();
    }
    return QRect(at, widget->size());
}

bool isButton(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QCheckBox*>(widget)
        && !qobject_cast<const QRadioButton*>(widget);
}

} // namespace

QList<QWidget*> stops(QWidget* within)
{
    struct Stop {
        QWidget* widget;
        QRect place;
    };
    std::vector<Stop> all;
    for (QWidget* widget : within->findChildren<QWidget*>()) {
        if (isStop(widget, within))
            all.push_back({widget, place(widget, within)});
    }
    std::stable_sort(
        all.begin(), all.end(), [](const Stop& a, const Stop& b) { return a.place.top() < b.place.top(); });
    // A line is what starts above the middle of its first control; inside a line, left to right.
    QList<QWidget*> ordered;
    for (auto start = all.begin(); start != all.end();) {
        const int middle = start->place.center().y();
        // A line always holds its first control, also one of no height, whose middle lies above its top.
        auto end = std::find_if(
            std::next(start), all.end(), [middle](const Stop& stop) { return stop.place.top() > middle; });
        std::stable_sort(start, end, [](const Stop& a, const Stop& b) { return a.place.left() < b.place.left(); });
        for (auto stop = start; stop != end; ++stop)
            ordered.append(stop->widget);
        start = end;
    }
    return ordered;
}

QWidget* next(QWidget* window, const QWidget* from, bool forward)
{
    const QList<QWidget*> ordered = stops(window);
    const qsizetype at = ordered.indexOf(from);
    if (at < 0)
        return nullptr;
    const qsizetype count = ordered.size();
    return ordered.at((at + (forward ? 1 : count - 1)) % count);
}

QWidget* firstField(QWidget* window)
{
    const QList<QWidget*> ordered = stops(window);
    const auto field = std::find_if(ordered.begin(), ordered.end(), [](QWidget* stop) { return !isButton(stop); });
    return field != ordered.end() ? *field : ordered.value(0);
}

void focus(QWidget* control, bool forward)
{
    control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* part = control->parentWidget(); part; part = part->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(part))
            area->ensureWidgetVisible(control);
    }
}

} // namespace ReadingOrder
