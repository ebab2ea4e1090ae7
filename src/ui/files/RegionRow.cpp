#include "RegionRow.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "library/HexDiffText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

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
    static const Heights measured;
    return measured;
}

// The height of the bytes of one file.
double bytesHeight(qsizetype count)
{
    return std::max(1, HexDiffText::lineCount(count)) * heights().hex;
}

} // namespace

RegionRow::RegionRow(const FileStore::DiffRegion& region) : m_region(region)
{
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
    const double address = heights().offset + 3 + heights().count;
    double bytes = bytesHeight(m_region.before.size()) + lineSpacing + bytesHeight(m_region.after.size());
    if (m_region.length > FileStore::sampleBytes)
        bytes += lineSpacing + heights().count;
    return qCeil(std::max(address, bytes)) + 2 * verticalMargin;
}

void RegionRow::paint(QPainter& painter, const QRect& rect) const
{
    painter.save();
    const double left = rect.left() + sideMargin;
    double y = rect.top() + verticalMargin;

    painter.setFont(offsetFont());
    painter.setPen(Theme::accent());
    painter.drawText(QRectF(left, y, addressWidth, heights().offset), Qt::AlignLeft | Qt::AlignVCenter,
        HexDiffText::offsetText(m_region.offset));
    painter.setFont(countFont());
    painter.setPen(Theme::textMuted());
    painter.drawText(QRectF(left, y + heights().offset + 3, addressWidth, heights().count),
        Qt::AlignLeft | Qt::AlignVCenter, HexDiffText::lengthText(m_region));

    const double bytesLeft = left + addressWidth + columnSpacing;
    const double hexLeft = bytesLeft + labelWidth + labelSpacing;
    const double advance = QFontMetricsF(hexFont()).horizontalAdvance(QLatin1Char('0'));
    const double hexLine = heights().hex;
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
    bytesLine(QStringLiteral("AVANT"), Theme::textSecondary(), m_region.before, m_region.after, Theme::textSecondary());
    y += lineSpacing;
    bytesLine(QStringLiteral("APRÈS"), Theme::accent(), m_region.after, m_region.before, Theme::accent());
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
