#pragma once

#include <QImage>
#include <QStyledItemDelegate>

class PhotoThumbnails;
class TuneFile;

// Draws one photo of the album as a 150 × 108 tile: the thumbnail filling it, cropped, or while there is none a
// symbol and a short text, which say whether the stored file is there at all (a photo whose record came by the
// synchronisation before its file). The thumbnails say whether the file is there; the tile never looks at the disk.
class PhotoTile : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr QSize size{150, 108};

    struct Placeholder {
        QString systemImage;
        QString text;
        friend bool operator==(const Placeholder&, const Placeholder&) = default;
    };
    // What a tile without a thumbnail shows, from whether its stored file is in the library.
    static Placeholder placeholder(bool fileThere);
    // The whole tile as it is shown, made on a worker thread: the thumbnail scaled to fill the tile at the screen's
    // pixel ratio, cropped to it, its corners rounded and its border drawn. Painting it is then one plain copy: a
    // clipped or blended fill on the screen's thread is handed to Qt's drawing threads and waited for, and those
    // waits stall the scrolling while the thumbnails are decoded.
    static QImage filled(const QImage& thumbnail, qreal pixelRatio);

    explicit PhotoTile(PhotoThumbnails* thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A tile without a thumbnail, drawn once for each placeholder and pixel ratio.
    static const QImage& placeholderTile(const Placeholder& shown, qreal pixelRatio);

    PhotoThumbnails* m_thumbnails;
};
