#pragma once

#include "library/FileStore.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class QPainter;
class QRect;

// One zone of the byte comparison window, laid out and painted by the window's list: the address and the counts
// on the left; on the right the stock read's bytes ("AVANT") above the tuned file's ("APRÈS"), sixteen to a line,
// the differing bytes highlighted at the same places in both lines, then how many bytes the zone holds beyond
// those shown. Its height follows from the byte counts alone. The address and the two lines of bytes are texts the
// user selects and copies; the row says where their characters lie and paints a selection behind them.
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

    // The texts of a row that can be selected and copied.
    enum class Field { offset, before, after };
    // A stretch of one field's text, between two places between its characters.
    struct Span {
        Field field = Field::offset;
        int from = 0;
        int to = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    // The field's text as shown and copied: the address, or a file's bytes sixteen to a line.
    QString text(Field field) const;
    // The field whose text lies under a point of the row painted in rect.
    std::optional<Field> fieldAt(const QRect& rect, const QPointF& point) const;
    // The place between characters of the field's text nearest to a point, which may lie beyond the text.
    int position(const QRect& rect, Field field, const QPointF& point) const;
    // The point at a place of the field's text, half-way down its line.
    QPointF point(const QRect& rect, Field field, int position) const;
    // The word at a place: the whole address, or one byte's two digits.
    Span word(Field field, int position) const;

    int height() const;
    // The selection, when given, is drawn behind its characters.
    void paint(QPainter& painter, const QRect& rect, const std::optional<Span>& selection = std::nullopt) const;

    // Left and right margins of the row inside the list.
    static constexpr int sideMargin = 20;

private:
    // Where the row's parts lie when it is painted in a rectangle.
    struct Geometry;
    Geometry geometry(const QRect& rect) const;
    void paintSelection(QPainter& painter, const Geometry& at, const Span& selection) const;

    const FileStore::DiffRegion& m_region;
};
