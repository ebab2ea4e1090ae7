/*
 * Sizes and paints the product name through WordmarkDrawing, with the same font for both so that
 * the drawing fits its hint.
 */
#include "Wordmark.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "print/WordmarkDrawing.h"

#include <QPainter>
#include <QtMath>

Wordmark::Wordmark(double size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_font(Fonts::font(size, QFont::Black, true)), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

QSize Wordmark::sizeHint() const
{
    const QSizeF size = WordmarkDrawing::size(m_font, this);
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void Wordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The main colour is the one given at construction, while the accent is read at each paint and
    // so follows the theme.
    WordmarkDrawing::paint(painter, m_font, QPointF(0, 0), height(), m_color, Theme::accent());
}
