#pragma once

#include "model/ModelContext.h"

#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

// What the benchmarks share: their output, the store they open, their clock and memory readings.
namespace BenchSupport {

inline void print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// The store of the folder with the automatic save off, with its digest index made; ends the program when it cannot
// be opened.
inline std::unique_ptr<ModelContext> openOrDie(const QString& folder)
{
    auto opened = ModelContext::open(folder);
    if (!opened) {
        print(QStringLiteral("Ouverture impossible : ") + opened.error().message());
        std::exit(1);
    }
    auto context = std::move(opened).value();
    context->setAutosaveDelay(std::chrono::milliseconds(0));
    (void)context->fileDigests();
    return context;
}

// A field of /proc/self/status in kilobytes ("VmHWM:" is the peak memory); -1 when it cannot be read.
inline qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

} // namespace BenchSupport
