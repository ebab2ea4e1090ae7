/*
 * Paints a rounded fill and then, when the border colour is valid, a line over its edge.
 */
#include "RoundedFill.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

RoundedFill::RoundedFill(double radius, std::function<QColor()> fill, QColor border, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_border(border)
{
    Theme::repaintOnChange(this);
}

void RoundedFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_fill();
    if (fill.isValid() && fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, fill);
    }
    if (!m_border.isValid())
        return;
    QPainterPath edge;
    // A one-point pen covers half a point on each side of its path: in a widget 100 wide the path
    // runs from 0.5 to 99.5 and the line from 0 to 100, uncut.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
    painter.strokePath(edge, QPen(m_border, 1));
}
