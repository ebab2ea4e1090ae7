#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>

// The pairs of files the comparison benchmarks work on, and their reference: the system's `cmp -l`.
namespace ComparisonFiles {

inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const quint32 word = generator.generate();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    return bytes;
}

// About one byte in a hundred changed, in runs of 1 to 16 bytes spread over the whole file; gives the number
// changed.
inline qint64 scatterChanges(QByteArray& bytes, quint32 seed)
{
    QRandomGenerator generator(seed);
    qint64 changed = 0;
    for (qsizetype i = generator.bounded(1000); i < bytes.size();) {
        const int run = generator.bounded(1, 17);
        for (int k = 0; k < run && i < bytes.size(); ++k, ++i, ++changed)
            bytes[i] = char(bytes[i] ^ 0xA5);
        i += generator.bounded(1, 1700);
    }
    return changed;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes a random file of that size at a and a copy of it at b with about one byte in a hundred changed; gives the
// number of bytes changed, or -1 when a file could not be written. The 8 MiB pair of seeds 1 and 2 holds about
// 9 700 zones.
inline qint64 writePair(const QString& a, const QString& b, qsizetype size, quint32 seed)
{
    QByteArray bytes = randomBytes(size, seed);
    if (!writeFile(a, bytes))
        return -1;
    const qint64 changed = scatterChanges(bytes, seed + 1);
    return writeFile(b, bytes) ? changed : -1;
}

// The lines a program writes, read through a pipe; -1 when it could not run. GNU cmp whose output goes to
// /dev/null stops at the first difference: only a pipe makes it report them all.
inline qint64 outputLines(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    qint64 lines = 0;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (process.bytesAvailable() == 0 && !process.waitForReadyRead(-1))
            continue;
        lines += process.readAll().count('\n');
    }
    return process.exitStatus() == QProcess::NormalExit ? lines : -1;
}

// The median of several timed runs, in milliseconds; after each run any untimed cleaning.
inline double medianMs(int repetitions, const std::function<void()>& timed, const std::function<void()>& after = {})
{
    QList<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        timed();
        times.append(double(timer.nsecsElapsed()) / 1e6);
        if (after)
            after();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The time of `cmp -l` on the two files with its output read through a pipe, the median of several runs in
// milliseconds; -1 when cmp does not report the number of differences expected.
inline double cmpMs(int repetitions, const QString& a, const QString& b, qint64 changed)
{
    const QStringList arguments{QStringLiteral("-l"), a, b};
    if (outputLines(QStringLiteral("cmp"), arguments) != changed) // also warms the cache
        return -1;
    return medianMs(repetitions, [&] { outputLines(QStringLiteral("cmp"), arguments); });
}

} // namespace ComparisonFiles
