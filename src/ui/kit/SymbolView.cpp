/*
 * Paints one symbol in a fixed square, calling the colour function at each paint, so that a
 * repaint is enough to follow the theme.
 */
#include "SymbolView.h"

#include "kit/Icons.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QtMath>

SymbolView::SymbolView(const QString& systemImage, std::function<QColor()> color, double size, QWidget* parent)
    : QWidget(parent), m_systemImage(systemImage), m_color(std::move(color)), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so that a fractional size is not cut: 10.5 gives a side of 11.
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Icons::paint(painter, rect(), m_systemImage, m_color(), m_size);
}
