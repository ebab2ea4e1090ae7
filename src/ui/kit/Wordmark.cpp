#include "Wordmark.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

QString head()
{
    return Wordmark::name().chopped(1);
}

QString last()
{
    return Wordmark::name().right(1);
}

} // namespace

Wordmark::Wordmark(double size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_font(Fonts::font(size, QFont::Black, true)), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

QSize Wordmark::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // The italic's last stroke leans past its advance.
    const double width = metrics.horizontalAdvance(head())
        + qMax(metrics.horizontalAdvance(last()), metrics.boundingRect(last()).right());
    return QSize(qCeil(width), qCeil(metrics.height()));
}

void Wordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(m_color);
    painter.drawText(QPointF(0, baseline), head());
    painter.setPen(Theme::accent());
    painter.drawText(QPointF(metrics.horizontalAdvance(head()), baseline), last());
}
