/*
 * Paints a rounded, bordered card behind whatever its layout holds; card() wraps one widget in
 * such a card. The theme's colours are read at each paint.
 */
#include "CardModifier.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

CardModifier::CardModifier(int padding, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
    Theme::repaintOnChange(this);
}

void CardModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border's one-point line lies inside the edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(shape, 12, 12);
}

CardModifier* card(QWidget* content, int padding)
{
    // The card starts without a parent, so the caller must place it in a layout or give it one;
    // addWidget() makes the card the content's parent.
    auto* wrapper = new CardModifier(padding);
    wrapper->contentLayout()->addWidget(content);
    return wrapper;
}
