/*
 * Turns a picture file into PNG bytes within the weight limit, or into the message to show
 * instead. read() decodes the file and has the branding code reduce and encode it, then checked()
 * judges that outcome.
 */
#include "LogoFile.h"

#include "Branding.h"

#include <QImageReader>

namespace LogoFile {

Result<QByteArray, QString> read(const QString& path)
{
    if (path.isEmpty())
        return unreadableMessage;
    // Qt's allocation limit stays in force, so a file that announces a huge picture is refused before decoding.
    QImageReader reader(path);
    // The reader ignores the orientation tag by default, and a photo taken sideways would stay so.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return unreadableMessage;
    return checked(Branding::pngData(image, maxSide));
}

QString hint(const QList<QByteArray>& readableFormats)
{
    // The match is exact: a list that names only "HEIC" in capitals gives the shorter hint.
    const QString formats = readableFormats.contains(QByteArrayLiteral("heic")) ? QStringLiteral("PNG, JPEG, HEIC")
                                                                                : QStringLiteral("PNG, JPEG");
    return formats + QStringLiteral("… idéalement sur fond transparent. Glissez-déposez l'image ici.");
}

QString hint()
{
    return hint(QImageReader::supportedImageFormats());
}

Result<QByteArray, QString> checked(const std::optional<QByteArray>& png)
{
    if (!png)
        return unreadableMessage;
    // 2097152 bytes pass, 2097153 do not.
    if (png->size() > maxBytes)
        return tooHeavyMessage;
    return *png;
}

} // namespace LogoFile
