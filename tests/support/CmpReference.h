#pragma once

#include "library/FileStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The system's `cmp -l` as the reference of the byte comparison: its report, and the zones it gives under the
// library's merge rule.
namespace CmpReference {

struct CmpDifference {
    qint64 offset; // 0-based
    uchar a;
    uchar b;
};

// What `cmp -l` reports: every differing byte of the common length, and whether one file is shorter.
struct CmpReport {
    QList<CmpDifference> differences;
    bool sizesDiffer = false;
};

CmpReport runCmp(const QString& a, const QString& b);

// The regions that cmp's differences give under the merge rule, with their samples taken from the two files.
FileStore::DiffResult expectedFrom(const CmpReport& report, const QByteArray& a, const QByteArray& b);

} // namespace CmpReference
