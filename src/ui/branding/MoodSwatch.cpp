/*
 * Paints a small screen in the palette of one mood with the mood's name below, as a checkable
 * button. When the checked state changes, toggled asks for a repaint, in which the frame and the
 * caption's weight and colour follow isChecked().
 */
#include "MoodSwatch.h"

#include "kit/Fonts.h"
#include "kit/SingleChoice.h"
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
    setCheckable(true);
    // Auto-exclusion works among buttons with the same parent, so the swatches of one choice have
    // to share theirs.
    setAutoExclusive(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        update();
    });
}

void MoodSwatch::setCurrent(bool current)
{
    SingleChoice::setChecked(this, current);
}

QFont MoodSwatch::labelFont() const
{
    return Fonts::font(11, isChecked() ? QFont::Bold : QFont::Normal);
}

QSize MoodSwatch::sizeHint() const
{
    // Measured in bold even for a caption in normal weight, so the size stays the same when the
    // selection moves.
    const QFontMetrics bold(Fonts::font(11, QFont::Bold));
    return QSize(std::max(swatchSize.width() + 2 * focusMargin, bold.horizontalAdvance(text())),
        focusMargin + swatchSize.height() + captionGap + bold.height());
}

void MoodSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MoodPalette palette = backgroundMoodPalette(m_mood);

    const bool current = isChecked();
    const QRectF swatch(QPointF((width() - swatchSize.width()) / 2.0, focusMargin), QSizeF(swatchSize));
    QPainterPath screen;
    screen.addRoundedRect(swatch, 8, 8);
    painter.fillPath(screen, palette.screen);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(swatch.right() - 6 - 34, swatch.bottom() - 6 - 18, 34, 18), 4, 4);
    painter.fillPath(tile, palette.row);
    // The frame lies inside the edge.
    const double line = current ? 2 : 1;
    QPainterPath frame;
    // The 2-pixel frame is inset by 1 and its radius falls from 8 to 7, which keeps its outer
    // corner on that of the swatch.
    frame.addRoundedRect(swatch.adjusted(line / 2, line / 2, -line / 2, -line / 2), 8 - line / 2, 8 - line / 2);
    painter.strokePath(frame, QPen(current ? Theme::accent() : QColor::fromRgbF(1, 1, 1, 0.12f), line));
    if (hasFocus()) {
        QPainterPath mark;
        // A line of 1.5 centred 3.25 outside the swatch covers 2.5 to 4 pixels from its edge, so
        // focusMargin has to leave room for 4.
        mark.addRoundedRect(swatch.adjusted(-3.25, -3.25, 3.25, 3.25), 10, 10);
        painter.strokePath(mark, QPen(Qt::white, 1.5));
    }

    painter.setFont(labelFont());
    painter.setPen(current ? QColor(Qt::white) : Theme::textSecondary());
    painter.drawText(QRectF(0, swatch.bottom() + captionGap, width(), height() - swatch.bottom() - captionGap),
        Qt::AlignHCenter | Qt::AlignTop, text());
}
