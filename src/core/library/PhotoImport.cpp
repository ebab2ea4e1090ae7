/*
 * Brings photos into a vehicle's library, first converting to JPEG those that are in another
 * format, turned or too large. add starts one task per readable image on a small thread pool, then
 * awaits the results and attaches a record for each copy. On the worker, store lets prepare
 * convert the photo into a temporary folder and copies either that result or the source. Workers
 * receive only strings; the vehicle and its records are touched in the coroutine alone.
 */
#include "PhotoImport.h"

#include "library/FileStore.h"
#include "model/FileOwner.h"
#include "model/Vehicle.h"
#include "platform/SafePath.h"
#include "platform/UuidText.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace PhotoImport {

namespace {

// Each conversion holds a decoded photo of up to 2560 pixels and its encoder: two at once keep the memory bounded.
// The pool ends with the program, its threads joined.
QThreadPool& importPool()
{
    struct Pool : QThreadPool {
        Pool() { setMaxThreadCount(2); }
    };
    static Pool pool;
    return pool;
}

// The raw size that fits within limit on its longer side; the reader scales before it applies the orientation, and
// a quarter turn keeps the longer side.
QSize fitted(const QSize& raw, int limit)
{
    if (raw.width() <= limit && raw.height() <= limit)
        return raw;
    // With a limit of 2560, 4000 x 3000 becomes 2560 x 1920. A strip of 10000 x 1 would come out
    // with height 0, an empty size, so each side is raised to at least 1.
    return raw.scaled(limit, limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

FileResult<FileStore::StoredFile> store(const QString& path, const QString& filesFolder, const QString& temporary)
{
    const std::optional<QString> converted = prepare(path, temporary);
    // Without a converted file the source is copied as it is, whether it needed no conversion or
    // could not be converted.
    FileResult<FileStore::StoredFile> stored = FileStore::copyIn(converted.value_or(path), filesFolder);
    // prepare gives each photo a folder of its own, so this removes nothing but the converted
    // file. It runs whether or not the copy succeeded.
    if (converted)
        QDir(QFileInfo(*converted).absolutePath()).removeRecursively();
    return stored;
}

} // namespace

bool isImage(const QString& path)
{
    // Only the extension is looked at, so the file is not opened and a wrongly named one passes
    // here.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

bool isReadable(const QString& path)
{
    if (!isImage(path))
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    if (readable.contains(type.name().toLatin1()))
        return true;
    // An image plugin may announce its format under another name of the same type, so the aliases
    // are tried, then the suffix.
    for (const QString& alias : type.aliases()) {
        if (readable.contains(alias.toLatin1()))
            return true;
    }
    return QImageReader::supportedImageFormats().contains(QFileInfo(path).suffix().toLower().toLatin1());
}

std::optional<QString> prepare(const QString& path, const QString& temporaryFolder)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize raw = reader.size();
    const int longer = raw.isValid() ? std::max(raw.width(), raw.height()) : 0;
    const bool upright = reader.transformation() == QImageIOHandler::TransformationNone;
    // An upright JPEG of 2000 x 1500 is kept byte for byte, without a second lossy encoding. A PNG
    // of that size is converted at the same dimensions, and a turned JPEG is rewritten with its
    // pixels upright.
    if (reader.format() == "jpeg" && upright && longer <= maxPixelSize)
        return std::nullopt;
    // Without a size the decode could not be bounded; Qt's allocation limit would refuse a large one anyway.
    if (longer <= 0)
        return std::nullopt;

    reader.setAutoTransform(true);
    // Has to be set before read, so that the full-size image need not be kept. A photo within the
    // limit keeps its size and is not enlarged.
    reader.setScaledSize(fitted(raw, std::min(longer, maxPixelSize)));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // A new folder per photo lets two photos with the same base name be converted at once while
    // both keep that name.
    const QString folder = QDir(temporaryFolder).filePath(QStringLiteral("photo-") + UuidText::make());
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"));
    QImageWriter writer(target, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image)) {
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    return target;
}

QImage thumbnail(const QString& path, int size)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (raw.isValid() && size > 0)
        reader.setScaledSize(fitted(raw, size));
    QImage image = reader.read();
    // When the format gives no size in advance, the image is decoded in full and reduced
    // afterwards.
    if (!image.isNull() && !raw.isValid() && size > 0 && std::max(image.width(), image.height()) > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString outcomeMessage(const Outcome& outcome)
{
    QStringList lines;
    if (!outcome.unsupported.isEmpty())
        lines.append(QStringLiteral("Format non pris en charge : ") + outcome.unsupported.join(QStringLiteral(", "))
            + QStringLiteral(". Enregistrez ces photos en JPEG ou PNG."));
    if (!outcome.failed.isEmpty())
        lines.append(QStringLiteral("Impossible d’ajouter : ") + outcome.failed.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

// The parameters are taken by value because the coroutine needs them after it has been suspended,
// when the caller's own may be gone.
QCoro::Task<Outcome> add(QStringList paths, std::shared_ptr<Vehicle> vehicle, QString temporaryFolder)
{
    Outcome outcome;
    struct Pending {
        QString name;
        QFuture<FileResult<FileStore::StoredFile>> stored;
    };
    // The copies go to the vehicle's own library; a vehicle in none keeps none.
    const ModelContext* context = vehicle ? vehicle->modelContext() : nullptr;
    const QString files = context ? FileStore::filesFolder(*context) : QString();
    QList<Pending> pending;
    for (const QString& path : std::as_const(paths)) {
        // A file that is no image is passed over without being reported.
        if (!isImage(path))
            continue;
        const QString name = QFileInfo(path).fileName();
        if (!isReadable(path)) {
            outcome.unsupported.append(name);
            continue;
        }
        if (!context)
            continue;
        // All tasks are queued before the first wait, and each works on its own copies of the
        // paths.
        pending.append({name, QtConcurrent::run(&importPool(), [path, files, temporaryFolder] {
                            return store(path, files, temporaryFolder);
                        })});
    }
    for (Pending& next : pending) {
        // Awaited in the order of paths, so records are attached in that order even when a later
        // photo is finished first.
        const FileResult<FileStore::StoredFile> stored = co_await next.stored;
        if (!stored) {
            outcome.failed.append(next.name);
            continue;
        }
        // The vehicle may have been deleted or its library closed during the wait. The copy then
        // has no record to belong to, so its folder is removed again.
        if (!vehicle || vehicle->isDeleted() || !vehicle->modelContext()) {
            if (const std::optional<QString> folder = SafePath::fileFolder(files, stored->uuid))
                SafePath::remove(files, *folder);
            continue;
        }
        FileStore::attach(*stored, FileKind::photo, FileOwner(vehicle));
    }
    co_return outcome;
}

} // namespace PhotoImport
