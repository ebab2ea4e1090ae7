/*
 * Finds the folder tests read shared material from, and the folder they leave their output in.
 */
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>

namespace TestPaths {

QString sharedDir()
{
    const QFileInfo info(QStringLiteral(MERVALON_SHARED_DIR));
    return info.isDir() ? info.canonicalFilePath() : QString();
}

QString outputDir(const QString& subfolder)
{
    QString base = qEnvironmentVariable("MERVALON_TEST_OUTPUT");
    // An unset variable and an empty one both lead to the temporary folder.
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("mervalon-test-output"));
    const QString path = QDir(base).filePath(subfolder);
    QDir().mkpath(path);
    return path;
}

} // namespace TestPaths
