/*
 * Runs outside programs, finds validator scripts, and hashes and writes files; a failure comes
 * back as a value (-1, an empty string or false) that the caller has to test.
 */
#include "Outside.h"

#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Outside {

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run done;
    // A program that cannot start leaves exitCode at its initial -1, with the reason in output.
    if (!process.waitForStarted()) {
        done.output = process.errorString();
        return done;
    }
    process.waitForFinished(120000);
    done.output = QString::fromUtf8(process.readAll());
    // An exit code means something only after a normal exit; a crash gives -1.
    done.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return done;
}

QString validator(const QString& script)
{
    const QString shared = TestPaths::sharedDir();
    if (shared.isEmpty())
        return {};
    const QString path = QDir(shared).filePath(QStringLiteral("validators/") + script);
    return QFileInfo(path).isFile() ? path : QString();
}

QString sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Writing fewer bytes than given counts as a failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace Outside
