/*
 * Runs `cmp -l` and turns the byte differences it prints into the regions and totals a comparison
 * must give. The report of runCmp feeds expectedFrom, which merges near differences in offset
 * order, then cuts the samples.
 */
#include "CmpReference.h"

#include <QProcess>

#include <algorithm>

namespace CmpReference {

using FileStore::DiffRegion;
using FileStore::DiffResult;

CmpReport runCmp(const QString& a, const QString& b)
{
    QProcess process;
    process.start(QStringLiteral("cmp"), {QStringLiteral("-l"), a, b});
    process.waitForFinished(-1);
    CmpReport report;
    report.sizesDiffer = process.readAllStandardError().contains("EOF");
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            continue;
        // cmp counts bytes from 1 and prints their values in octal: "12 101 102" becomes offset 11
        // with 'A' and 'B'.
        report.differences.append(
            {fields[0].toLongLong() - 1, uchar(fields[1].toUInt(nullptr, 8)), uchar(fields[2].toUInt(nullptr, 8))});
    }
    return report;
}

// The regions that cmp's differences give under the merge rule, with their samples taken from the two files.
DiffResult expectedFrom(const CmpReport& report, const QByteArray& a, const QByteArray& b)
{
    DiffResult expected;
    expected.sizeA = a.size();
    expected.sizeB = b.size();
    if (report.sizesDiffer)
        return expected;
    QList<DiffRegion> all;
    for (const CmpDifference& d : report.differences) {
        // Measured from the region's last byte: after one ending at 10, a difference at 26 joins
        // it and one at 27 starts another.
        if (!all.isEmpty() && d.offset - (all.last().offset + all.last().length - 1) <= 16) {
            all.last().length = d.offset - all.last().offset + 1;
            ++all.last().changedBytes;
        } else {
            all.append(DiffRegion{d.offset, 1, 1, {}, {}});
        }
    }
    for (DiffRegion& region : all) {
        const qint64 sample = std::min<qint64>(region.length, 64);
        region.before = a.mid(region.offset, sample);
        region.after = b.mid(region.offset, sample);
    }
    expected.changedBytes = report.differences.size();
    // Counted before the cut to 5000, so the total stays exact.
    expected.regionCount = all.size();
    expected.regions = all.mid(0, 5000);
    return expected;
}

} // namespace CmpReference
