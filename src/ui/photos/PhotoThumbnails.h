#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class TuneFile;

// The 320-pixel thumbnails of an album's tiles. A tile asks while it is painted; the decode runs on a small pool
// of its own, one request at a time per free worker, and a request whose tile no longer shows when its turn comes
// is dropped (it is asked again when the tile is painted again). Decoded thumbnails stay in one process-wide cache,
// keyed by content digest and size, within a byte budget. Whether a photo's stored file is there at all is looked
// up once per photo and content: a file that was missing is looked for again only when it is said to have arrived.
class PhotoThumbnails : public QObject {
    Q_OBJECT

public:
    // Whether the tile of the photo with that uuid is still on screen.
    using Showing = std::function<bool(const QString& uuid)>;

    static constexpr qint64 cacheBudget = 64LL * 1024 * 1024;

    explicit PhotoThumbnails(Showing showing, QObject* parent = nullptr);

    // The thumbnail when it is decoded already; otherwise a null image, and the decode is asked for unless the
    // file is missing or could not be decoded before.
    QImage image(const TuneFile& photo);
    // Whether the photo's thumbnail is decoded already; asks for nothing.
    static bool isReady(const TuneFile& photo);
    // Whether the photo's stored file could not be decoded.
    bool failed(const TuneFile& photo) const;
    // Whether the photo's stored file is in the library, as the one look at the disk for this photo and content
    // found it, or as fileArrived() said since.
    bool hasFile(const TuneFile& photo);
    // The stored file of the photo with that uuid has just been written (a download): the tile asks again.
    void fileArrived(const QString& uuid);

    // Empties the shared cache.
    static void clearCache();

signals:
    // A thumbnail of that photo and content is ready, or its missing file has arrived: its tile paints again.
    void ready(const QString& uuid, const QString& sha256);

private:
    struct Request {
        QString uuid;
        QString sha256;
        QString path;
    };

    void start();

    Showing m_showing;
    QList<Request> m_queue;
    QSet<QString> m_asked; // the keys queued or being decoded
    QSet<QString> m_failed;
    // By uuid, the content digest of each photo whose file was found missing, or found there, at the one look.
    QHash<QString, QString> m_missing;
    QHash<QString, QString> m_found;
    int m_running = 0;
};
