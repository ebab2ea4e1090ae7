#pragma once

#include "library/FileStore.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QRect;

// One zone of the byte comparison window, laid out and painted by the window's list: the address and the counts
// on the left; on the right the stock read's bytes ("AVANT") above the tuned file's ("APRÈS"), sixteen to a line,
// the differing bytes highlighted at the same places in both lines, then how many bytes the zone holds beyond
// those shown. Its height follows from the byte counts alone.
class RegionRow {
public:
    explicit RegionRow(const FileStore::DiffRegion& region);

    // A piece of styled text: one byte in its font and colour.
    struct Run {
        QString text;
        QFont font;
        QColor color;
    };
    // The bytes as hexadecimal pieces; a byte that differs from the other list's byte at its index is bold, in
    // the accent colour when the highlight is the accent, else white; the others muted.
    static QList<Run> attributed(const QByteArray& bytes, const QByteArray& other, const QColor& highlight);

    int height() const;
    void paint(QPainter& painter, const QRect& rect) const;

    // Left and right margins of the row inside the list.
    static constexpr int sideMargin = 20;

private:
    const FileStore::DiffRegion& m_region;
};
