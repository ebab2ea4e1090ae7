/*
 * Measures, cuts and paints one line of text with the same font, so that the hints and the drawing
 * agree. The cut text is not stored: it is worked out from the current width at each paint.
 */
#include "ElidedText.h"

#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

ElidedText::ElidedText(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Painted, the text is still named for assistive technologies.
    setAccessibleName(m_text);
    Theme::repaintOnChange(this);
}

void ElidedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedText::shownText() const
{
    return QFontMetricsF(m_font).elidedText(m_text, Qt::ElideMiddle, width());
}

QSize ElidedText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Rounded up, as a width of 80 for a text of 80.2 would have it cut.
    return QSize(qCeil(metrics.horizontalAdvance(m_text)), qCeil(metrics.height()));
}

QSize ElidedText::minimumSizeHint() const
{
    // No minimum width, so a layout may squeeze the text, but the full height of a line stays.
    return QSize(0, sizeHint().height());
}

void ElidedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
