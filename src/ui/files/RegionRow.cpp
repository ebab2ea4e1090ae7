/*
 * Lays out, paints and hit-tests one zone of the byte comparison. geometry() turns the row's
 * rectangle into the origins of the address and of the two blocks of bytes; painting and the mouse
 * methods all start from it, so that what is drawn and what is hit agree. A place in a Span is an
 * index into the string text() returns, where a byte takes three characters. The row holds only a
 * reference to its region, which must outlive it.
 */
#include "RegionRow.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "library/HexDiffText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int verticalMargin = 6;
constexpr int addressWidth = 140;
constexpr int columnSpacing = 16;
constexpr int labelWidth = 40;
constexpr int labelSpacing = 8;
constexpr int lineSpacing = 4;

QFont offsetFont()
{
    return Fonts::monospaced(13, QFont::Bold);
}

QFont countFont()
{
    return Fonts::font(10);
}

QFont labelFont()
{
    return Fonts::font(9, Fonts::heavy);
}

QFont hexFont()
{
    return Fonts::monospaced(11);
}

// Rounded up to a whole pixel, so that a line is not shorter than its font.
double lineHeight(const QFont& font)
{
    return qCeil(QFontMetricsF(font).height());
}

// The heights of the row's lines, measured once: the list asks for thousands of row heights at a time.
struct Heights {
    double offset = lineHeight(offsetFont());
    double count = lineHeight(countFont());
    double label = lineHeight(labelFont());
    double hex = lineHeight(hexFont());
};

const Heights& heights()
{
    // Built at the first call, when the application exists, since Qt's font metrics need it; a
    // constant at namespace level would be built too early. The measures are then kept until the
    // program ends.
    static const Heights measured;
    return measured;
}

// The height of the bytes of one file.
double bytesHeight(qsizetype count)
{
    // At least one line, so that a side without bytes still has room for its label. At sixteen
    // bytes to a line, 17 bytes take two lines.
    return std::max(1, HexDiffText::lineCount(count)) * heights().hex;
}

// Characters in a line of bytes: two digits and a space or, for the last of the line, a line break.
constexpr int lineChars = 3 * HexDiffText::bytesPerLine;

// The advances of the two monospaced fonts, measured once like the heights.
struct Advances {
    // The advance of one digit stands for every character only because these fonts are monospaced.
    double offset = QFontMetricsF(offsetFont()).horizontalAdvance(QLatin1Char('0'));
    double hex = QFontMetricsF(hexFont()).horizontalAdvance(QLatin1Char('0'));
};

const Advances& advances()
{
    static const Advances measured;
    return measured;
}

QColor selectionColor()
{
    return Theme::withOpacity(Theme::accent(), 0.35);
}

} // namespace

RegionRow::RegionRow(const FileStore::DiffRegion& region) : m_region(region)
{
}

struct RegionRow::Geometry {
    double left;
    double top;
    double bytesLeft;
    double hexLeft;
    double beforeTop;
    double afterTop;
};

// For a row at 0, 0 the address starts at x 20 and y 6, the labels at 20 + 140 + 16 = 176 and the
// digits at 176 + 40 + 8 = 224. The second block's top depends on how many lines the first one
// takes.
RegionRow::Geometry RegionRow::geometry(const QRect& rect) const
{
    Geometry at{};
    at.left = rect.left() + sideMargin;
    at.top = rect.top() + verticalMargin;
    at.bytesLeft = at.left + addressWidth + columnSpacing;
    at.hexLeft = at.bytesLeft + labelWidth + labelSpacing;
    at.beforeTop = at.top;
    at.afterTop = at.top + bytesHeight(m_region.before.size()) + lineSpacing;
    return at;
}

QString RegionRow::text(Field field) const
{
    if (field == Field::offset)
        return HexDiffText::offsetText(m_region.offset);
    const QByteArray& bytes = field == Field::before ? m_region.before : m_region.after;
    QString joined;
    joined.reserve(bytes.size() * 3);
    // Only the text of each piece is used here, so no other side is given to compare with.
    for (const HexDiffText::Piece& piece : HexDiffText::pieces(bytes, {}))
        joined += piece.text;
    return joined;
}

std::optional<RegionRow::Field> RegionRow::fieldAt(const QRect& rect, const QPointF& point) const
{
    const Geometry at = geometry(rect);
    // As wide as the address's characters, not as its column: the blank to their right is no text.
    const QRectF address(at.left, at.top, advances().offset * double(text(Field::offset).size()), heights().offset);
    if (address.contains(point))
        return Field::offset;
    // The width of a full line, so the blank after a short last line still belongs to the field.
    const double width = lineChars * advances().hex;
    if (QRectF(at.hexLeft, at.beforeTop, width, bytesHeight(m_region.before.size())).contains(point))
        return Field::before;
    if (QRectF(at.hexLeft, at.afterTop, width, bytesHeight(m_region.after.size())).contains(point))
        return Field::after;
    return std::nullopt;
}

int RegionRow::position(const QRect& rect, Field field, const QPointF& point) const
{
    const Geometry at = geometry(rect);
    const int length = int(text(field).size());
    // Rounds to the nearest gap between characters: 2.6 advances from the left gives place 3.
    // Points to either side of the text give its start or its end.
    if (field == Field::offset)
        return std::clamp(qRound((point.x() - at.left) / advances().offset), 0, length);
    const double top = field == Field::before ? at.beforeTop : at.afterTop;
    const int lines
        = std::max(1, HexDiffText::lineCount(field == Field::before ? m_region.before.size() : m_region.after.size()));
    // Above the block gives its start and below it its end, so that a drag leaving the field still
    // selects up to that end.
    if (point.y() < top)
        return 0;
    const int line = int((point.y() - top) / heights().hex);
    if (line >= lines)
        return length;
    // A place past the end of a line stays before its line break, except on the last line.
    const int lastColumn = line == lines - 1 ? length - line * lineChars : lineChars - 1;
    // The lower bound of 0 on lastColumn keeps the limits given to clamp in order. With 48
    // characters to a line, column 5 of the second line is place 48 + 5 = 53.
    const int column = std::clamp(qRound((point.x() - at.hexLeft) / advances().hex), 0, std::max(0, lastColumn));
    return std::min(line * lineChars + column, length);
}

QPointF RegionRow::point(const QRect& rect, Field field, int position) const
{
    const Geometry at = geometry(rect);
    if (field == Field::offset)
        return {at.left + position * advances().offset, at.top + heights().offset / 2};
    const double top = field == Field::before ? at.beforeTop : at.afterTop;
    int line = position / lineChars;
    int column = position % lineChars;
    const int length = int(text(field).size());
    if (position >= length && length > 0 && line * lineChars == length) {
        --line;
        column = lineChars;
    }
    return {at.hexLeft + column * advances().hex, top + line * heights().hex + heights().hex / 2};
}

RegionRow::Span RegionRow::word(Field field, int position) const
{
    const int length = int(text(field).size());
    if (field == Field::offset)
        return {field, 0, length};
    // The byte whose digits hold the place, or the one before the space or line break after them.
    const int byte = std::clamp(position / 3, 0, std::max(0, length / 3 - 1));
    // Place 7 lies in byte 2, which gives the span 6 to 8: its two digits without the separator.
    // The limits by length make the span empty for an empty text.
    return {field, std::min(byte * 3, length), std::min(byte * 3 + 2, length)};
}

void RegionRow::paintSelection(QPainter& painter, const Geometry& at, const Span& selection) const
{
    // A selection dragged backwards has its end before its start, so the two are put in order
    // first.
    const int from = std::min(selection.from, selection.to);
    const int to = std::max(selection.from, selection.to);
    if (from == to)
        return;
    const QColor fill = selectionColor();
    if (selection.field == Field::offset) {
        painter.fillRect(
            QRectF(at.left + from * advances().offset, at.top, (to - from) * advances().offset, heights().offset),
            fill);
        return;
    }
    const double top = selection.field == Field::before ? at.beforeTop : at.afterTop;
    for (int line = from / lineChars; line <= (to - 1) / lineChars; ++line) {
        const int start = std::max(from, line * lineChars) - line * lineChars;
        const int end = std::min(to, (line + 1) * lineChars) - line * lineChars;
        painter.fillRect(QRectF(at.hexLeft + start * advances().hex, top + line * heights().hex,
                             (end - start) * advances().hex, heights().hex),
            fill);
    }
}

QList<RegionRow::Run> RegionRow::attributed(const QByteArray& bytes, const QByteArray& other, const QColor& highlight)
{
    const QColor differing = highlight == Theme::accent() ? Theme::accent() : QColor(Qt::white);
    QList<Run> runs;
    for (const HexDiffText::Piece& piece : HexDiffText::pieces(bytes, other)) {
        if (piece.differs)
            runs.append({piece.text, Fonts::monospaced(11, QFont::Bold), differing});
        else
            runs.append({piece.text, hexFont(), Theme::textMuted()});
    }
    return runs;
}

int RegionRow::height() const
{
    // The gap of 3 is the one paint() leaves between the address and the count; the two must
    // change together.
    const double address = heights().offset + 3 + heights().count;
    double bytes = bytesHeight(m_region.before.size()) + lineSpacing + bytesHeight(m_region.after.size());
    // Room for the line paint() draws when moreText() is not empty. The two conditions must agree,
    // or that line runs past the row's height.
    if (m_region.length > FileStore::sampleBytes)
        bytes += lineSpacing + heights().count;
    return qCeil(std::max(address, bytes)) + 2 * verticalMargin;
}

void RegionRow::paint(QPainter& painter, const QRect& rect, const std::optional<Span>& selection) const
{
    painter.save();
    const Geometry at = geometry(rect);
    if (selection)
        paintSelection(painter, at, *selection);
    const double left = at.left;
    double y = at.top;

    painter.setFont(offsetFont());
    painter.setPen(Theme::accent());
    painter.drawText(QRectF(left, y, addressWidth, heights().offset), Qt::AlignLeft | Qt::AlignVCenter,
        HexDiffText::offsetText(m_region.offset));
    painter.setFont(countFont());
    painter.setPen(Theme::textMuted());
    painter.drawText(QRectF(left, y + heights().offset + 3, addressWidth, heights().count),
        Qt::AlignLeft | Qt::AlignVCenter, HexDiffText::lengthText(m_region));

    const double bytesLeft = at.bytesLeft;
    const double hexLeft = at.hexLeft;
    const double advance = advances().hex;
    const double hexLine = heights().hex;
    // Draws one label and its bytes at y, then moves y below them, so the order of the calls sets
    // the order of the blocks. The spacing added between the calls must match the one in
    // geometry(), or the selection would lie off the second block.
    const auto bytesLine = [&](const QString& label, const QColor& labelColor, const QByteArray& bytes,
                               const QByteArray& other, const QColor& highlight) {
        painter.setFont(labelFont());
        painter.setPen(labelColor);
        painter.drawText(QRectF(bytesLeft, y + 2, labelWidth, heights().label), Qt::AlignLeft | Qt::AlignTop, label);
        double x = hexLeft;
        double lineTop = y;
        for (const Run& run : attributed(bytes, other, highlight)) {
            painter.setFont(run.font);
            painter.setPen(run.color);
            // left(2) drops the separator. Each byte is placed by its computed column, not by the
            // width of the text drawn, so that bold and regular bytes stay aligned with each other
            // and with position().
            painter.drawText(
                QRectF(x, lineTop, 2 * advance + 1, hexLine), Qt::AlignLeft | Qt::AlignVCenter, run.text.left(2));
            if (run.text.endsWith(u'\n')) {
                x = hexLeft;
                lineTop += hexLine;
            } else {
                x += 3 * advance;
            }
        }
        y += bytesHeight(bytes.size());
    };
    // Each side is compared with the other, hence the swapped lists. A highlight other than the
    // accent makes the differing bytes white, as here; the second call makes them the accent.
    bytesLine(
        HexDiffText::beforeLabel, Theme::textSecondary(), m_region.before, m_region.after, Theme::textSecondary());
    y += lineSpacing;
    bytesLine(HexDiffText::afterLabel, Theme::accent(), m_region.after, m_region.before, Theme::accent());
    const QString more = HexDiffText::moreText(m_region);
    if (!more.isEmpty()) {
        y += lineSpacing;
        painter.setFont(countFont());
        painter.setPen(Theme::textMuted());
        painter.drawText(
            QRectF(bytesLeft, y, rect.right() - bytesLeft, heights().count), Qt::AlignLeft | Qt::AlignVCenter, more);
    }
    painter.restore();
}
