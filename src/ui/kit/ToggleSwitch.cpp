/*
 * Draws a switch from m_value, which only setValue() changes. A click emits the opposite value and
 * leaves the drawing as it is, so the owner must answer with setValue() for the knob to move.
 */
#include "ToggleSwitch.h"

#include "kit/Theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    Theme::repaintOnChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] { emit valueRequested(!m_value); });
}

void ToggleSwitch::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    return {38, 22};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track keeps its 22 of height and is centred in a taller widget: at height 30 it starts 4
    // down.
    const QRectF track = QRectF(0, 0, 38, 22).translated(0, (height() - 22) / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_value ? Theme::accent() : Theme::withOpacity(Qt::white, 0.16));
    painter.drawRoundedRect(track, 11, 11);
    // The knob stays 2 from the track's edges: off it starts at x = 2, on at 38 - 20 = 18 and ends
    // at 36.
    const QRectF knob(m_value ? track.right() - 20 : track.left() + 2, track.top() + 2, 18, 18);
    painter.setBrush(isEnabled() ? QColor(Qt::white) : Theme::textMuted());
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    }
}
