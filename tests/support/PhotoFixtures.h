#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <optional>

// Image files for the photo tests and the photo benchmark, made on the spot. Qt's writers never write an EXIF
// orientation (and bake a rotation into the pixels), so the orientation tag is put in by hand.
namespace PhotoFixtures {

// A picture of the size with a few shapes and, when asked, noise, so that JPEG has something to encode.
inline QImage picture(
    int width, int height, quint32 seed, bool noise = false, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    QRandomGenerator random(seed);
    image.fill(QColor::fromHsv(int(random.bounded(360)), 90, 200));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 12; ++i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 160, 120 + int(random.bounded(120))));
            const int w = 1 + int(random.bounded(std::max(1, width / 2)));
            const int h = 1 + int(random.bounded(std::max(1, height / 2)));
            const QRect box(int(random.bounded(width)) - w / 2, int(random.bounded(height)) - h / 2, w, h);
            if (i % 2)
                painter.drawEllipse(box);
            else
                painter.drawRect(box);
        }
    }
    if (noise && image.depth() == 32) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; x += 3) {
                const int delta = int(random.bounded(24)) - 12;
                const QRgb pixel = line[x];
                line[x] = qRgb(std::clamp(qRed(pixel) + delta, 0, 255), std::clamp(qGreen(pixel) + delta, 0, 255),
                    std::clamp(qBlue(pixel) + delta, 0, 255));
            }
        }
    }
    return image;
}

// The bytes of the image in a format of Qt's writers ("jpeg", "png", "webp"…).
inline QByteArray encoded(const QImage& image, const char* format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG with an EXIF block that holds only the orientation tag (1 to 8), right after the start marker.
inline QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2A", 4);
    const auto be16 = [&tiff](quint16 value) {
        char bytes[2];
        qToBigEndian(value, bytes);
        tiff.append(bytes, 2);
    };
    const auto be32 = [&tiff](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        tiff.append(bytes, 4);
    };
    be32(8); // the first directory follows the header
    be16(1); // one entry
    be16(0x0112); // orientation
    be16(3); // SHORT
    be32(1);
    be16(orientation);
    be16(0);
    be32(0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian(quint16(payload.size() + 2), length);
    segment.append(length, 2);
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace PhotoFixtures
