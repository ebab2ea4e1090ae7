#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The QR decoder of the tests: zbarimg (package zbar-tools), reading QR codes only and giving their bytes unchanged.
namespace QRDecoder {

// The decoder's program; empty when it is not installed.
QString program();
QStringList arguments(const QString& imagePath);
// The bytes read from the image; fails the running test and gives nothing when the decoder is missing or reads
// nothing.
QByteArray decode(const QString& imagePath);

} // namespace QRDecoder
