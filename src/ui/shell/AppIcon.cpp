#include "AppIcon.h"

#include "kit/AppLogo.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace AppIcon {

namespace {

// The tile leaves a sixteenth of the side free around it, as the desktop's other icons do, and the logo spans most
// of the tile's width, so that its letters stay as large as a square allows.
constexpr double margin = 1.0 / 16;
constexpr double cornerRadius = 0.2;
constexpr double logoWidth = 0.8;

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

    AppLogo logo(tile.width() * logoWidth);
    const QSize logoSize = logo.size();
    const QPointF topLeft = tile.center() - QPointF(logoSize.width() / 2.0, logoSize.height() / 2.0);
    painter.translate(topLeft);
    logo.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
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
