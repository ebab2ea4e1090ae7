/*
 * Runs zbarimg on an image file and returns its raw output, or fails the running test and returns
 * nothing.
 */
#include "QRDecoder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace QRDecoder {

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

QStringList arguments(const QString& imagePath)
{
    // The order matters: all symbologies are switched off first, then QR codes alone are switched
    // on.
    return {QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
        QStringLiteral("-Sqrcode.enable"), QStringLiteral("-Sbinary"), imagePath};
}

QByteArray decode(const QString& imagePath)
{
    const QString zbarimg = program();
    if (zbarimg.isEmpty()) {
        // qFail only records the failure and does not leave the function, hence the return.
        QTest::qFail("zbarimg is missing (package zbar-tools)", __FILE__, __LINE__);
        return {};
    }
    QProcess decoder;
    decoder.start(zbarimg, arguments(imagePath));
    // Also false when the program could not start or ran past 30 seconds.
    if (!decoder.waitForFinished(30000) || decoder.exitCode() != 0) {
        QTest::qFail("zbarimg could not read the image", __FILE__, __LINE__);
        return {};
    }
    return decoder.readAllStandardOutput();
}

} // namespace QRDecoder
