/*
 * Draws a document as a row: symbol, title and buyer on the left with total and status badge on
 * the right, or, in a narrow box, the total and badge on a line below the texts. refresh() turns
 * the document into a DocumentRowContent, and paint() works from that content and the box it is
 * given, without reading the document. The height helpers serve both the row heights given out and
 * the positions used in painting, so a gap changed in one place has to be changed in the other.
 * The heights given out allow for the excess line even when a row has none; painting centres its
 * block in the box.
 */
#include "DocumentRow.h"

#include "billing/DocumentStatusBadge.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Theme.h"
#include "platform/Clock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

constexpr qreal symbolWidth = 22;
constexpr qreal spacing = 10;
constexpr qreal verticalPadding = 4;

QFont titleFont(bool numbered)
{
    return numbered ? Fonts::monospaced(12, QFont::Bold) : Fonts::font(12, QFont::Bold);
}

QFont buyerFont()
{
    return Fonts::font(11);
}

QFont totalFont()
{
    return Fonts::monospaced(12, Fonts::semibold);
}

// The title and the buyer, and the excess on a line of its own under them when there is one.
qreal leftHeight(bool numbered, bool withExcess)
{
    // The gaps of 2 above the buyer and 1 above the excess are the ones the paint methods add when
    // they place those lines.
    const qreal line = QFontMetricsF(buyerFont()).height();
    return QFontMetricsF(titleFont(numbered)).height() + 2 + line + (withExcess ? 1 + line : 0);
}

qreal rightHeight(const DocumentBadge& badge)
{
    // The 3 is the gap paint() leaves between the total and the badge.
    return QFontMetricsF(totalFont()).height() + 3 + DocumentStatusBadge::size(badge).height();
}

// Below this width the total and the badge leave the number and the buyer too little room beside them: they go on a
// line of their own under the buyer.
constexpr qreal stackedBelow = 280;

// The title may take a second line there, the buyer then coming under it, and the excess under the buyer.
qreal stackedHeight(bool numbered, const DocumentBadge& badge)
{
    // Counts the second title line and the excess whether or not the row has them, so the height
    // does not depend on the texts. With a title line of 15, a buyer line of 13 and a badge of 18
    // taller than the total: 15 + 2 + 13 + 1 + 13, then 15 + 3 + 18, makes 80.
    return leftHeight(numbered, true) + QFontMetricsF(titleFont(numbered)).height() + 3
        + std::max(QFontMetricsF(totalFont()).height(), qreal(DocumentStatusBadge::size(badge).height()));
}

// Row heights are worked out without a document, so this badge is the one measured for them. It is
// built on first use and then shared.
const DocumentBadge& sampleBadge()
{
    static const DocumentBadge sample{QStringLiteral("BROUILLON"), DocumentBadge::Colour::muted};
    return sample;
}

} // namespace

DocumentRow::DocumentRow(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent)
    : QAbstractButton(parent), m_document(std::move(document)), m_clock(clock)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
    refresh();
}

void DocumentRow::refresh()
{
    // The content depends on the clock as well as on the document, so a refresh can change the row
    // although the document is the same. When nothing differs, the text, the accessible name and
    // the repaint are all skipped.
    DocumentRowContent now = DocumentRowContent::of(*m_document, m_clock.now());
    if (now == m_content)
        return;
    m_content = std::move(now);
    // The title is the button's text; assistive technology reads the whole row.
    setText(m_content.title);
    setAccessibleName(m_content.spoken());
    update();
}

int DocumentRow::rowHeight()
{
    // The tallest of the numbered, unnumbered and right-hand blocks decides, so rows of either
    // kind get one height. Blocks of 44, 41 and 36 give 44 + 8 = 52; fractions are rounded up so
    // that no text line is cut.
    return qCeil(
        std::max({leftHeight(true, true), leftHeight(false, true), rightHeight(sampleBadge())}) + 2 * verticalPadding);
}

// Expects the width of the box that paint() will receive, side padding already taken off. Both
// choose the layout through stacks(), and a different width here could reserve the height of the
// other layout.
int DocumentRow::rowHeight(qreal boxWidth)
{
    if (!stacks(boxWidth))
        return rowHeight();
    return qCeil(
        std::max(stackedHeight(true, sampleBadge()), stackedHeight(false, sampleBadge())) + 2 * verticalPadding);
}

// The limit itself is not stacked: a box of 279 stacks, one of 280 does not.
bool DocumentRow::stacks(qreal boxWidth)
{
    return boxWidth < stackedBelow;
}

QSize DocumentRow::sizeHint() const
{
    return {200, rowHeight()};
}

void DocumentRow::paintStacked(QPainter& painter, const QRectF& box, const DocumentRowContent& content)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal top = box.center().y() - stackedHeight(content.numbered, content.badge) / 2;
    const QFont title = titleFont(content.numbered);
    const QFontMetricsF titleMetrics(title);
    // The symbol is level with the first title line, not with the middle of the row.
    Icons::paint(painter,
        QRectF(box.left(), top + titleMetrics.height() / 2 - symbolWidth / 2, symbolWidth, symbolWidth), content.symbol,
        content.numbered ? Theme::accent() : Theme::textMuted(), 16);
    const qreal left = box.left() + symbolWidth + spacing;
    // In a box narrower than the symbol and its gap the difference is negative: 20 - 32 = -12
    // becomes 0.
    const qreal width = std::max<qreal>(0, box.right() - left);
    painter.setFont(title);
    painter.setPen(content.numbered ? QColor(Qt::white) : Theme::textSecondary());
    const QRectF titleBox(left, top, width, 2 * titleMetrics.height());
    // The buyer comes right under the lines the title really takes, two at most. With a line of
    // 15, a title on one line puts the buyer at top + 17, one on two lines at top + 32; a longer
    // title still counts as 30 and is clipped there, so it cannot push the buyer into the total.
    const qreal titleHeight = std::min(titleBox.height(),
        titleMetrics.boundingRect(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, content.title).height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, content.title);
    const QFont buyer = buyerFont();
    const QFontMetricsF buyerMetrics(buyer);
    painter.setFont(buyer);
    const QRectF line(left, top + titleHeight + 2, width, buyerMetrics.height());
    painter.setPen(Theme::textSecondary());
    painter.drawText(
        line, Qt::AlignLeft | Qt::AlignVCenter, buyerMetrics.elidedText(content.buyer, Qt::ElideRight, line.width()));
    if (!content.excess.isEmpty()) {
        const QRectF under(left, line.bottom() + 1, width, buyerMetrics.height());
        painter.setPen(DocumentStatusBadge::colour(DocumentBadge::Colour::overdue));
        painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter,
            buyerMetrics.elidedText(content.excess, Qt::ElideRight, under.width()));
    }

    const QFont total = totalFont();
    const QFontMetricsF totalMetrics(total);
    const QSizeF badge = DocumentStatusBadge::size(content.badge);
    const qreal bottomHeight = std::max(totalMetrics.height(), badge.height());
    // Measured from the bottom of the reserved height, not from the last text drawn: the total and
    // the badge keep their place when the title is short or there is no excess.
    const qreal bottomTop = top + stackedHeight(content.numbered, content.badge) - bottomHeight;
    painter.setFont(total);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left, bottomTop, width, bottomHeight), Qt::AlignLeft | Qt::AlignVCenter, content.total);
    DocumentStatusBadge::paint(painter,
        QRectF(QPointF(box.right() - badge.width(), bottomTop + (bottomHeight - badge.height()) / 2), badge),
        content.badge);
    painter.restore();
}

void DocumentRow::paint(QPainter& painter, const QRectF& box, const DocumentRowContent& content)
{
    if (stacks(box.width())) {
        paintStacked(painter, box, content);
        return;
    }
    // The caller gets its painter back with its own font, pen and render hints.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal middle = box.center().y();

    Icons::paint(painter, QRectF(box.left(), middle - symbolWidth / 2, symbolWidth, symbolWidth), content.symbol,
        content.numbered ? Theme::accent() : Theme::textMuted(), 16);

    const QFont total = totalFont();
    const QFontMetricsF totalMetrics(total);
    const QSizeF badge = DocumentStatusBadge::size(content.badge);
    // The right column is measured first because the texts on the left get what remains. In a box
    // 400 wide starting at 0, with a right column of 90, they start at 32 and have 400 - 90 - 10 -
    // 32 = 268.
    const qreal rightWidth = std::max(totalMetrics.horizontalAdvance(content.total), badge.width());
    const qreal rightTop = middle - rightHeight(content.badge) / 2;
    painter.setFont(total);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(box.right() - rightWidth, rightTop, rightWidth, totalMetrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, content.total);
    DocumentStatusBadge::paint(painter,
        QRectF(QPointF(box.right() - badge.width(), rightTop + totalMetrics.height() + 3), badge), content.badge);

    const qreal left = box.left() + symbolWidth + spacing;
    const qreal width = std::max<qreal>(0, box.right() - rightWidth - spacing - left);
    const QFont title = titleFont(content.numbered);
    const QFontMetricsF titleMetrics(title);
    const bool withExcess = !content.excess.isEmpty();
    // The left block is centred by its real height, apart from the right one, so a row without
    // excess does not sit too high.
    const qreal top = middle - leftHeight(content.numbered, withExcess) / 2;
    painter.setFont(title);
    painter.setPen(content.numbered ? QColor(Qt::white) : Theme::textSecondary());
    painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(content.title, Qt::ElideRight, width));
    const QFont buyer = buyerFont();
    const QFontMetricsF buyerMetrics(buyer);
    painter.setFont(buyer);
    const QRectF line(left, top + titleMetrics.height() + 2, width, buyerMetrics.height());
    painter.setPen(Theme::textSecondary());
    painter.drawText(
        line, Qt::AlignLeft | Qt::AlignVCenter, buyerMetrics.elidedText(content.buyer, Qt::ElideRight, width));
    if (withExcess) {
        // A line of its own: the buyer and the excess are each read whole on a narrow list.
        const QRectF under(left, line.bottom() + 1, width, buyerMetrics.height());
        painter.setPen(DocumentStatusBadge::colour(DocumentBadge::Colour::overdue));
        painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter,
            buyerMetrics.elidedText(content.excess, Qt::ElideRight, under.width()));
    }
    painter.restore();
}

void DocumentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // While the button is held down the card turns slightly transparent, which is its pressed
    // look.
    painter.setBrush(isDown() ? Theme::withOpacity(Theme::raised(), 0.8) : Theme::raised());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // Only the sides are inset; the vertical padding is already part of the row height, and
    // paint() centres its content in what it gets.
    paint(painter, QRectF(rect()).adjusted(sidePadding, 0, -sidePadding, 0), m_content);
}
