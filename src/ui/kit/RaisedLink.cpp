/*
 * Paints a rounded box behind its content and turns a left press and release into one clicked
 * signal.
 */
#include "RaisedLink.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

RaisedLink::RaisedLink(QWidget* content, bool clickable, QWidget* parent) : QWidget(parent), m_clickable(clickable)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(content);
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
    Theme::repaintOnChange(this);
}

void RaisedLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void RaisedLink::mousePressEvent(QMouseEvent* event)
{
    m_pressed = m_clickable && event->button() == Qt::LeftButton;
    // When the row is not clickable the event stays unaccepted, so Qt passes it on to the parent
    // widget.
    event->setAccepted(m_clickable);
}

void RaisedLink::mouseReleaseEvent(QMouseEvent* event)
{
    // Both halves must be the left button and the release must fall inside the row: dragging out
    // before letting go cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->setAccepted(m_clickable);
    // Emitted last, once m_pressed is reset and the event settled, so a slot finds the row ready
    // for the next press.
    if (click)
        emit clicked();
}
