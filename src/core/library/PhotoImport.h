#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class Vehicle;

// Image files become photos of a vehicle: tune files of kind photo, each an upright JPEG of at most 2560 pixels on
// its longer side. An upright JPEG within that size is stored byte for byte; any other readable image is decoded at
// its stored size (never in full first) and written again as JPEG. Stored photos are decoded at a bounded size for
// display. Decoding goes through Qt's image readers only.
namespace PhotoImport {

inline constexpr int maxPixelSize = 2560;
inline constexpr int jpegQuality = 85;
inline constexpr int tileSize = 320;
inline constexpr int viewerSize = 2200;

// Whether the extension names an image type, whatever its content.
bool isImage(const QString& path);
// Whether an installed reader decodes the image type the extension names.
bool isReadable(const QString& path);

// The JPEG to store in place of the file, written as the file's base name and ".jpg" into a new folder "photo-" and
// a UUID inside temporaryFolder; nothing when the file is stored as it is (an upright JPEG within the size, or a
// file that cannot be read or converted), in which case no folder is left.
std::optional<QString> prepare(const QString& path, const QString& temporaryFolder = QDir::tempPath());

// The image turned upright with at most size pixels on its longer side (never enlarged); a null image when the file
// cannot be decoded. Safe on any thread.
QImage thumbnail(const QString& path, int size);

struct Outcome {
    QStringList failed; // the names of the images that could not be stored, in the order given
    QStringList unsupported; // the names of the images of a type that no installed reader decodes
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The album's line for what an add could not store: the unsupported types above the failed copies; empty when all
// went in.
QString outcomeMessage(const Outcome& outcome);
// The album's line when none of the files given is an image.
inline const QString noImageMessage = QStringLiteral(
    "Ajoutez des images (JPG, HEIC, PNG…). Les autres fichiers se déposent dans « Fichier d'origine » ou « Fichier "
    "tuned ».");

// Stores the images among the paths as photos of the vehicle, in the order given; files that are not images are
// skipped. Conversions and copies run on two worker threads; each record is made on the calling thread once its
// copy is in the library of the vehicle's store, while the vehicle is still in that store (else the copy is removed);
// a vehicle in no store gets no copy. No "photo-" folder is left behind.
QCoro::Task<Outcome> add(
    QStringList paths, std::shared_ptr<Vehicle> vehicle, QString temporaryFolder = QDir::tempPath());

} // namespace PhotoImport
