#include "AppIcon.h"

#include "kit/AppLogo.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "print/WordmarkDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace AppIcon {

namespace {

// The tile leaves a sixteenth of the side free around it, as the desktop's other icons do, and the logo spans most
// of the tile's width, so that its letters stay as large as a square allows.
constexpr double margin = 1.0 / 16;
constexpr double cornerRadius = 0.2;
constexpr double logoWidth = 0.8;
// Up to this side the word would be a streak a pixel or two high: the icon shows a mark instead.
constexpr int largestMark = 32;

// The word's logo, as wide as the tile lets it be.
void paintLogo(QPainter& painter, const QRectF& tile)
{
    AppLogo logo(tile.width() * logoWidth);
    const QSize logoSize = logo.size();
    const QPointF topLeft = tile.center() - QPointF(logoSize.width() / 2.0, logoSize.height() / 2.0);
    painter.translate(topLeft);
    logo.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// The mark of the small sizes: the word's first letter in its white black italic, over a bar in the accent that the
// word gives its last letter. The letter fills most of the tile and the bar sits on whole pixels, so both stay sharp
// down to 16 px.
void paintMark(QPainter& painter, const QRectF& tile)
{
    const double side = tile.width();
    const double barHeight = std::max(1.0, std::round(side * 0.1));
    const double gap = std::max(1.0, std::round(side * 0.06));
    QFont font = Fonts::font(10, QFont::Black, true);
    font.setPixelSize(qRound(side * 0.72));
    QPainterPath letter;
    letter.addText(0, 0, font, WordmarkDrawing::productName.left(1));
    const QRectF bounds = letter.boundingRect();
    // The letter and the bar under it, centred together; the letter's foot on a whole pixel.
    const double height = bounds.height() + gap + barHeight;
    const double foot = std::round(tile.center().y() - height / 2 + bounds.height());
    letter.translate(tile.center().x() - bounds.center().x(), foot - bounds.bottom());
    painter.fillPath(letter, Qt::white);
    const double barWidth = std::round(bounds.width() * 0.8);
    const QRectF bar(std::round(tile.center().x() - barWidth / 2), foot + gap, barWidth, barHeight);
    painter.fillRect(bar, Theme::accent());
}

} // namespace

QImage image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const double inset = size * margin;
    const QRectF tile(inset, inset, size - 2 * inset, size - 2 * inset);
    QPainterPath shape;
    shape.addRoundedRect(tile, tile.width() * cornerRadius, tile.height() * cornerRadius);
    painter.fillPath(shape, Theme::tones(QStringLiteral("noir")).background);

    if (size <= largestMark)
        paintMark(painter, tile);
    else
        paintLogo(painter, tile);
    return image;
}

QIcon icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}

} // namespace AppIcon
