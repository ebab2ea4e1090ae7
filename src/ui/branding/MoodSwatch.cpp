#include "MoodSwatch.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int captionGap = 6;

} // namespace

MoodSwatch::MoodSwatch(BackgroundMood mood, QWidget* parent) : QAbstractButton(parent), m_mood(mood)
{
    setText(backgroundMoodLabel(mood));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

void MoodSwatch::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    updateGeometry();
    update();
}

QFont MoodSwatch::labelFont() const
{
    return Fonts::font(11, m_current ? QFont::Bold : QFont::Normal);
}

QSize MoodSwatch::sizeHint() const
{
    const QFontMetrics bold(Fonts::font(11, QFont::Bold));
    return QSize(
        std::max(swatchSize.width(), bold.horizontalAdvance(text())), swatchSize.height() + captionGap + bold.height());
}

void MoodSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MoodPalette palette = backgroundMoodPalette(m_mood);

    const QRectF swatch(QPointF((width() - swatchSize.width()) / 2.0, 0), QSizeF(swatchSize));
    QPainterPath screen;
    screen.addRoundedRect(swatch, 8, 8);
    painter.fillPath(screen, palette.screen);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(swatch.right() - 6 - 34, swatch.bottom() - 6 - 18, 34, 18), 4, 4);
    painter.fillPath(tile, palette.row);
    // The frame lies inside the edge.
    const double line = m_current ? 2 : 1;
    QPainterPath frame;
    frame.addRoundedRect(swatch.adjusted(line / 2, line / 2, -line / 2, -line / 2), 8 - line / 2, 8 - line / 2);
    painter.strokePath(frame, QPen(m_current ? Theme::accent() : QColor::fromRgbF(1, 1, 1, 0.12f), line));

    painter.setFont(labelFont());
    painter.setPen(m_current ? QColor(Qt::white) : Theme::textSecondary());
    painter.drawText(QRectF(0, swatch.bottom() + captionGap, width(), height() - swatch.bottom() - captionGap),
        Qt::AlignHCenter | Qt::AlignTop, text());
}
