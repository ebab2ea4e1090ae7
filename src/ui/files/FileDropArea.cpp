/*
 * A button that paints its whole face itself, while clicks and keyboard activation come from
 * QAbstractButton. Its look depends on the theme, the targeted flag and the keyboard focus, which
 * paintEvent reads afresh each time. As painted text is not exposed to assistive technologies, the
 * same words are also set as the accessible name.
 */
#include "FileDropArea.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString mainLine = QStringLiteral("Glissez le fichier ici");
const QString secondLine = QStringLiteral("ou cliquez pour parcourir");

} // namespace

FileDropArea::FileDropArea(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("fileDropArea"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(mainLine + u' ' + secondLine);
    Theme::repaintOnChange(this);
}

void FileDropArea::setSubject(const QString& subject)
{
    // This replaces the name set by the constructor; the main line is put in lower case because it
    // now follows a colon.
    setAccessibleName(subject + QStringLiteral(" : ") + mainLine.toLower() + u' ' + secondLine);
}

void FileDropArea::setTargeted(bool targeted)
{
    // A repeated call with the same value costs no repaint.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    update();
}

QSize FileDropArea::sizeHint() const
{
    return QSize(240, 90);
}

QSize FileDropArea::minimumSizeHint() const
{
    // The zero width lets a narrow layout squeeze the area below its preferred 240, while the
    // height stays at 90.
    return QSize(0, 90);
}

void FileDropArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_targeted ? Theme::accent() : Theme::textMuted();
    const QColor outline = m_targeted ? Theme::accent() : Theme::withOpacity(Theme::textMuted(), 0.5);

    // A line of 1.5 stroked inside the edge, dashes of 6 separated by gaps of 4 (Qt counts dashes in line widths);
    // with the keyboard on the area, a solid line of 2 in the accent.
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    } else {
        QPen pen(outline, 1.5);
        pen.setDashPattern({6.0 / 1.5, 4.0 / 1.5});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The inset is half the line width, as it is for the solid outline, so neither stroke is
        // clipped at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    }

    const QFont first = Fonts::font(12, Fonts::semibold);
    const QFont second = Fonts::font(11);
    const double symbolHeight = 20;
    const double firstHeight = QFontMetricsF(first).height();
    const double secondHeight = QFontMetricsF(second).height();
    // The symbol and both lines are centred as one block with gaps of 6. With text heights of 15
    // and 14 the total is 20 + 6 + 15 + 6 + 14 = 61, so in a height of 90 the block starts at
    // 14.5.
    const double total = symbolHeight + 6 + firstHeight + 6 + secondHeight;
    double y = (height() - total) / 2;
    Icons::paint(painter, QRectF(0, y, width(), symbolHeight), u"square.and.arrow.down", ink, 20);
    y += symbolHeight + 6;
    painter.setPen(ink);
    painter.setFont(first);
    painter.drawText(QRectF(0, y, width(), firstHeight), Qt::AlignCenter, mainLine);
    y += firstHeight + 6;
    painter.setFont(second);
    painter.drawText(QRectF(0, y, width(), secondHeight), Qt::AlignCenter, secondLine);
}
