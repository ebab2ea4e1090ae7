#include "PhotoTile.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Theme.h"
#include "photos/PhotoAlbumModel.h"
#include "photos/PhotoThumbnails.h"

#include "library/FileStore.h"
#include "model/TuneFile.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

PhotoTile::Placeholder PhotoTile::placeholder(const TuneFile& photo)
{
    const std::optional<QString> path = FileStore::url(photo);
    if (path && QFileInfo::exists(*path))
        return {QStringLiteral("photo"), QStringLiteral("Aperçu impossible")};
    return {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Téléchargement…")};
}

QImage PhotoTile::filled(const QImage& thumbnail, qreal pixelRatio)
{
    if (thumbnail.isNull())
        return thumbnail;
    const QSize target = (QSizeF(size) * pixelRatio).toSize();
    const QImage scaled = thumbnail.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QRect crop(QPoint(), target);
    crop.moveCenter(scaled.rect().center());
    QImage tile = scaled.copy(crop);
    tile.setDevicePixelRatio(pixelRatio);
    return tile;
}

PhotoTile::PhotoTile(PhotoThumbnails* thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails)
{
}

QSize PhotoTile::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return size;
}

void PhotoTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PhotoAlbumModel*>(index.model());
    const std::shared_ptr<TuneFile> photo = model ? model->photo(index) : nullptr;
    if (!photo)
        return;
    const QRectF tile(option.rect.topLeft(), QSizeF(size));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(tile, 8, 8);
    painter->setClipPath(shape);
    painter->fillRect(tile, Theme::withOpacity(Qt::white, 0.04));

    const QImage image = m_thumbnails ? m_thumbnails->image(*photo) : QImage();
    if (!image.isNull()) {
        const QSizeF shown
            = (QSizeF(image.size()) / image.devicePixelRatio()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), shown);
        target.moveCenter(tile.center());
        painter->drawImage(target, image);
    } else {
        const Placeholder shown = placeholder(*photo);
        const QColor muted = Theme::textMuted();
        const QFont font = Fonts::font(10);
        const double textHeight = QFontMetricsF(font).height();
        const double glyph = 16;
        const double top = tile.center().y() - (glyph + 4 + textHeight) / 2;
        Icons::paint(*painter, QRectF(tile.left(), top, tile.width(), glyph), shown.systemImage, muted, glyph);
        painter->setFont(font);
        painter->setPen(muted);
        painter->drawText(QRectF(tile.left(), top + glyph + 4, tile.width(), textHeight), Qt::AlignCenter, shown.text);
    }
    painter->setClipping(false);
    painter->setPen(QPen(Theme::border(), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->restore();
}
