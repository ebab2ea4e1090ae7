// Speed of the library's file work against the system's own tools, on the same files:
//   - comparison of two 8 MB files with 1 % of their bytes changed in scattered runs, against `cmp -l` whose output
//     is read through a pipe and its lines counted (with its output on /dev/null, cmp stops at the first
//     difference); goal: ratio <= 0.5;
//   - copy-in of a 64 MB file (copy + SHA-256), against `cp` followed by `sha256sum`; goal: ratio <= 1; also
//     against `cp` followed by `openssl dgst -sha256`.
// Build in Release and run by hand: bench_Files [repetitions]

#include "library/FileStore.h"
#include "support/ComparisonFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using ComparisonFiles::medianMs;
using ComparisonFiles::randomBytes;
using ComparisonFiles::writeFile;

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Comparison.
    const QString a = dir.filePath(QStringLiteral("a.bin"));
    const QString b = dir.filePath(QStringLiteral("b.bin"));
    const qint64 changed = ComparisonFiles::writePair(a, b, 8 << 20, 1);
    const double cmpMs = ComparisonFiles::cmpMs(repetitions, a, b, changed);
    if (changed < 0 || cmpMs < 0)
        return 1;

    std::optional<FileStore::DiffResult> result;
    const double scanMs = medianMs(repetitions, [&] { result = FileStore::compare(a, b); });
    const double awaitedMs = medianMs(repetitions, [&] { result = QCoro::waitFor(FileStore::diff(a, b)); });
    if (!result || result->changedBytes != changed)
        return 1;
    std::printf("comparison, 8 MiB, %lld bytes changed in %lld regions\n", static_cast<long long>(changed),
        static_cast<long long>(result->regionCount));
    std::printf("  cmp -l through a pipe   %8.2f ms\n", cmpMs);
    std::printf("  scan on this thread     %8.2f ms   ratio %.2f (goal <= 0.5)\n", scanMs, scanMs / cmpMs);
    std::printf("  awaited on a worker     %8.2f ms   ratio %.2f (goal <= 0.5)\n", awaitedMs, awaitedMs / cmpMs);

    // Copy-in.
    const QString files = dir.filePath(QStringLiteral("Mervalon/Local/Files"));
    QDir().mkpath(files);
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    if (!writeFile(source, randomBytes(64 << 20, 3)))
        return 1;
    const QString copy = dir.filePath(QStringLiteral("copy.bin"));
    const auto cpAndSum = [&] {
        run(QStringLiteral("cp"), {source, copy});
        run(QStringLiteral("sha256sum"), {copy});
    };
    const auto cpAndDigest = [&] {
        run(QStringLiteral("cp"), {source, copy});
        run(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), copy});
    };
    const auto removeCopy = [&] { QFile::remove(copy); };
    cpAndSum();
    removeCopy();
    const double toolsMs = medianMs(repetitions, cpAndSum, removeCopy);
    const double opensslMs = medianMs(repetitions, cpAndDigest, removeCopy);

    QString storedPath;
    const double copyInMs = medianMs(
        repetitions,
        [&] {
            const FileResult<FileStore::StoredFile> stored = FileStore::copyIn(source, files);
            storedPath = stored.ok() ? stored->storedPath : QString();
        },
        [&] { FileStore::removeStoredFolder(storedPath, files); });
    if (storedPath.isEmpty())
        return 1;
    std::printf("copy-in, 64 MiB\n");
    std::printf("  cp + sha256sum          %8.2f ms\n", toolsMs);
    std::printf("  cp + openssl dgst       %8.2f ms\n", opensslMs);
    std::printf("  copy + SHA-256 against cp + sha256sum     %8.2f ms   ratio %.2f (goal <= 1)\n", copyInMs,
        copyInMs / toolsMs);
    std::printf("  copy + SHA-256 against cp + openssl dgst  %8.2f ms   ratio %.2f\n", copyInMs, copyInMs / opensslMs);
    return 0;
}
