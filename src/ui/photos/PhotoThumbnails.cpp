/*
 * Hands out tile-sized images from a cache shared by the whole program and decodes what is lacking
 * on a small thread pool. On a miss, image returns a null image and queues a request, which start
 * passes to the pool while threads are free. When a decode ends, the result goes to the cache or
 * its key to the failed set, ready is emitted, and start takes the next request. This bookkeeping
 * stays on the object's own thread; the workers get only copies.
 */
#include "PhotoThumbnails.h"

#include "library/FileStore.h"
#include "library/PhotoImport.h"
#include "model/TuneFile.h"
#include "photos/PhotoTile.h"
#include "platform/Processors.h"

#include <QCache>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

QCache<QString, QImage>& cache()
{
    static QCache<QString, QImage> shared(PhotoThumbnails::cacheBudget);
    return shared;
}

// Keyed by content, not by photo: changed content has a new digest, so an earlier image or failure
// no longer applies to it.
QString keyOf(const QString& sha256)
{
    return sha256 + QLatin1Char(':') + QString::number(PhotoImport::tileSize);
}

// Leaves a core to the interface thread and the import. The pool ends with the program, its threads joined.
QThreadPool& decodePool()
{
    struct Pool : QThreadPool {
        // With 8 usable processors this gives 3 threads, with 2 it gives 1, and with 1 the clamp
        // raises 0 to 1.
        Pool() { setMaxThreadCount(std::clamp(Processors::usable() - 1, 1, 3)); }
    };
    static Pool pool;
    return pool;
}

} // namespace

PhotoThumbnails::PhotoThumbnails(Showing showing, QObject* parent) : QObject(parent), m_showing(std::move(showing))
{
}

QImage PhotoThumbnails::image(const TuneFile& photo)
{
    const QString key = keyOf(photo.sha256());
    if (const QImage* cached = cache().object(key))
        return *cached;
    if (m_asked.contains(key) || m_failed.contains(key) || !hasFile(photo))
        return QImage();
    const std::optional<QString> path = FileStore::locate(photo);
    if (!path)
        return QImage();
    m_asked.insert(key);
    m_queue.append({photo.uuid(), photo.sha256(), *path});
    start();
    return QImage();
}

bool PhotoThumbnails::isReady(const TuneFile& photo)
{
    return cache().contains(keyOf(photo.sha256()));
}

bool PhotoThumbnails::failed(const TuneFile& photo) const
{
    return m_failed.contains(keyOf(photo.sha256()));
}

bool PhotoThumbnails::hasFile(const TuneFile& photo)
{
    const QString& uuid = photo.uuid();
    // A remembered answer counts only for the digest it was given for; new content is looked up on
    // disk again.
    if (const auto found = m_found.constFind(uuid); found != m_found.cend() && *found == photo.sha256())
        return true;
    if (const auto missing = m_missing.constFind(uuid); missing != m_missing.cend() && *missing == photo.sha256())
        return false;
    const std::optional<QString> path = FileStore::locate(photo);
    const bool there = path && QFileInfo::exists(*path);
    m_found.remove(uuid);
    m_missing.remove(uuid);
    (there ? m_found : m_missing).insert(uuid, photo.sha256());
    return there;
}

void PhotoThumbnails::fileArrived(const QString& uuid)
{
    const auto missing = m_missing.constFind(uuid);
    if (missing == m_missing.cend())
        return;
    // Copied before the erase invalidates the iterator. The erase has to precede ready, or a
    // repaint would still find the file marked missing.
    const QString sha256 = *missing;
    m_missing.erase(missing);
    emit ready(uuid, sha256);
}

void PhotoThumbnails::clearCache()
{
    cache().clear();
}

void PhotoThumbnails::start()
{
    while (m_running < decodePool().maxThreadCount() && !m_queue.isEmpty()) {
        const Request next = m_queue.takeFirst();
        const QString key = keyOf(next.sha256);
        // Requests wait here rather than in the pool, so those for tiles scrolled away can be
        // skipped before they start. Their key leaves m_asked so that a later call to image can
        // queue them again.
        if (!m_showing(next.uuid)) {
            m_asked.remove(key);
            continue;
        }
        ++m_running;
        // The watcher is a child of this object: once the album is gone, the result lands nowhere.
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, next, key] {
            --m_running;
            m_asked.remove(key);
            const QImage decoded = watcher->result();
            watcher->deleteLater();
            // QCache owns the inserted copy and weighs its size in bytes against cacheBudget. Once
            // it is evicted, image queues a new decode.
            if (decoded.isNull())
                m_failed.insert(key);
            else
                cache().insert(key, new QImage(decoded), std::max<qsizetype>(1, decoded.sizeInBytes()));
            emit ready(next.uuid, next.sha256);
            start();
        });
        const QString path = next.path;
        const qreal ratio = qApp ? qGuiApp->devicePixelRatio() : 1.0;
        watcher->setFuture(QtConcurrent::run(&decodePool(),
            [path, ratio] { return PhotoTile::filled(PhotoImport::thumbnail(path, PhotoImport::tileSize), ratio); }));
    }
}
