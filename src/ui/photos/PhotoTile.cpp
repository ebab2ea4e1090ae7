#include "PhotoTile.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Theme.h"
#include "photos/PhotoAlbumModel.h"
#include "photos/PhotoThumbnails.h"

#include "model/TuneFile.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

PhotoTile::Placeholder PhotoTile::placeholder(bool fileThere)
{
    if (fileThere)
        return {QStringLiteral("photo"), QStringLiteral("Aperçu impossible")};
    return {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Téléchargement…")};
}

namespace {

constexpr qreal cornerRadius = 8;

// The tile's rounded shape in its own coordinates, and its border drawn over what was painted inside it.
QPainterPath tileShape()
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), QSizeF(PhotoTile::size)), cornerRadius, cornerRadius);
    return shape;
}

void drawBorder(QPainter& painter)
{
    painter.setClipping(false);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        QRectF(QPointF(), QSizeF(PhotoTile::size)).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

QImage emptyTile(qreal pixelRatio)
{
    QImage tile((QSizeF(PhotoTile::size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(pixelRatio);
    tile.fill(Qt::transparent);
    return tile;
}

} // namespace

namespace {

// What rounds a photo into a tile at one pixel ratio: the coverage of the rounded shape, and the border alone.
struct TileFrame {
    QImage inside;
    QImage border;
};

const TileFrame& tileFrame(qreal pixelRatio)
{
    static QMutex guard;
    static QHash<qreal, TileFrame> frames;
    const QMutexLocker locked(&guard);
    if (const auto found = frames.constFind(pixelRatio); found != frames.cend())
        return *found;
    TileFrame frame{emptyTile(pixelRatio), emptyTile(pixelRatio)};
    QPainter inside(&frame.inside);
    inside.setRenderHint(QPainter::Antialiasing);
    inside.fillPath(tileShape(), Qt::white);
    inside.end();
    QPainter border(&frame.border);
    border.setRenderHint(QPainter::Antialiasing);
    drawBorder(border);
    border.end();
    return *frames.insert(pixelRatio, frame);
}

// Each channel of a premultiplied pixel scaled by a coverage of 0 to 255.
QRgb scaled(QRgb pixel, uint coverage)
{
    const auto scale = [coverage](uint channel) { return (channel * coverage + 127) / 255; };
    return qRgba(scale(qRed(pixel)), scale(qGreen(pixel)), scale(qBlue(pixel)), scale(qAlpha(pixel)));
}

} // namespace

QImage PhotoTile::filled(const QImage& thumbnail, qreal pixelRatio)
{
    if (thumbnail.isNull())
        return thumbnail;
    const QSize target = (QSizeF(size) * pixelRatio).toSize();
    const QImage resized = thumbnail.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QRect crop(QPoint(), target);
    crop.moveCenter(resized.rect().center());
    QImage tile = resized.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(pixelRatio);

    // Pixel by pixel rather than with a painter: a painter's clipped drawing is shared out to Qt's drawing
    // threads, which the screen's thread needs free while it scrolls.
    const TileFrame& frame = tileFrame(pixelRatio);
    for (int y = 0; y < tile.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        const auto* inside = reinterpret_cast<const QRgb*>(frame.inside.constScanLine(y));
        const auto* border = reinterpret_cast<const QRgb*>(frame.border.constScanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            const QRgb photo = scaled(line[x], qAlpha(inside[x]));
            const QRgb under = scaled(photo, 255 - qAlpha(border[x]));
            const QRgb edge = border[x];
            line[x] = qRgba(qRed(edge) + qRed(under), qGreen(edge) + qGreen(under), qBlue(edge) + qBlue(under),
                qAlpha(edge) + qAlpha(under));
        }
    }
    return tile;
}

const QImage& PhotoTile::placeholderTile(const Placeholder& shown, qreal pixelRatio)
{
    static QHash<QString, QImage> drawn;
    const QString key = shown.systemImage + u'\n' + shown.text + u'\n' + QString::number(pixelRatio);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;

    QImage tile = emptyTile(pixelRatio);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area{QPointF(), QSizeF(size)};
    painter.setClipPath(tileShape());
    painter.fillRect(area, Theme::withOpacity(Qt::white, 0.04));
    const QColor muted = Theme::textMuted();
    const QFont font = Fonts::font(10);
    const double textHeight = QFontMetricsF(font).height();
    const double glyph = 16;
    const double top = area.center().y() - (glyph + 4 + textHeight) / 2;
    Icons::paint(painter, QRectF(area.left(), top, area.width(), glyph), shown.systemImage, muted, glyph);
    painter.setFont(font);
    painter.setPen(muted);
    painter.drawText(QRectF(area.left(), top + glyph + 4, area.width(), textHeight), Qt::AlignCenter, shown.text);
    drawBorder(painter);
    painter.end();
    return *drawn.insert(key, tile);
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
    const QImage image = m_thumbnails ? m_thumbnails->image(*photo) : QImage();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QImage& shown
        = image.isNull() ? placeholderTile(placeholder(m_thumbnails && m_thumbnails->hasFile(*photo)), ratio) : image;
    // Copied in bands of at most 64 screen lines: where the region being repainted is not one rectangle, Qt shares
    // out taller copies to its drawing threads and waits for them, and those threads are busy with the decoding.
    const int band = std::max(1, int(64 / shown.devicePixelRatio()));
    for (int top = 0; top < size.height(); top += band) {
        const int lines = std::min(band, size.height() - top);
        painter->drawImage(QRectF(option.rect.left(), option.rect.top() + top, size.width(), lines), shown,
            QRectF(0, top * shown.devicePixelRatio(), shown.width(), lines * shown.devicePixelRatio()));
    }
    // The tile the arrows chose, while the grid holds the keyboard.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Theme::accent(), 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(
            QRectF(option.rect.topLeft(), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius, cornerRadius);
        painter->restore();
    }
}
