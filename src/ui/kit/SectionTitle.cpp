/*
 * Measures and paints a heading with one font and one symbol width. The hint adds that width to
 * the text's full advance, and paintEvent starts the text at the same offset. When a layout gives
 * less than the hint, painting shortens the text.
 */
#include "SectionTitle.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

constexpr double symbolSize = 12;
constexpr double spacing = 6;

} // namespace

SectionTitle::SectionTitle(const QString& title, const QString& systemImage, QWidget* parent)
    : QWidget(parent), m_title(title), m_systemImage(systemImage), m_font(Fonts::font(11, Fonts::heavy, true))
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    // Painted, the title is still named for assistive technologies.
    setAccessibleName(title);
    // The height stays that of the hint, while the width may shrink below it, which is when
    // paintEvent elides.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

double SectionTitle::symbolWidth() const
{
    // With a symbol the text starts at 12 + 6 = 18; without one, at the left edge with no gap.
    return m_systemImage.isEmpty() ? 0 : symbolSize + spacing;
}

QSize SectionTitle::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const double width = symbolWidth() + metrics.horizontalAdvance(text()) + 2;
    // Rounded up, since a fraction cut off could elide a title that fits.
    return QSize(qCeil(width), qCeil(qMax(metrics.height(), symbolSize)));
}

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = Theme::accent();
    if (!m_systemImage.isEmpty())
        Icons::paint(painter, QRectF(0, 0, symbolSize, height()), m_systemImage, accent, symbolSize);
    painter.setFont(m_font);
    painter.setPen(accent);
    // A row too short for the whole title ends it with "…" rather than cut a letter in half.
    const QRectF area(symbolWidth(), 0, width() - symbolWidth(), height());
    const QString shown = QFontMetricsF(m_font).elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
