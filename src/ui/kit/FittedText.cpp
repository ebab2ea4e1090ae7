#include "FittedText.h"

#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

FittedText::FittedText(
    const QString& text, const QFont& font, double minimumScale, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_minimumScale(minimumScale), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Painted, the text is still named for assistive technologies.
    setAccessibleName(m_text);
    Theme::repaintOnChange(this);
}

void FittedText::setText(const QString& text)
{
    // The same text again asks for no new layout: figures set on every refresh mostly stay as they are.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont FittedText::fittedFont() const
{
    const double full = m_font.pixelSize();
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (natural <= width() || natural <= 0)
        return m_font;
    QFont font = m_font;
    // Pixel sizes are whole: the smallest size allowed is the first one at or above the share.
    const int smallest = qCeil(full * m_minimumScale - 1e-9);
    font.setPixelSize(qMax(1, qMax(smallest, qFloor(full * width() / natural))));
    return font;
}

QString FittedText::shownText() const
{
    return QFontMetricsF(fittedFont()).elidedText(m_text, Qt::ElideRight, width());
}

QSize FittedText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 2, qCeil(metrics.height()));
}

QSize FittedText::minimumSizeHint() const
{
    return QSize(0, qCeil(QFontMetricsF(m_font).height()));
}

void FittedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(fittedFont());
    painter.setPen(m_color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
