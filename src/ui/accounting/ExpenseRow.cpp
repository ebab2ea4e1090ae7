/*
 * Paints one expense line straight onto a QPainter, without any widget, from the texts held in an
 * ExpenseRowContent. paint() fills the background and sets the date block at the left, then works
 * inwards from the right edge: a running position is lowered past the payment badge, the amounts
 * and the receipt badge. Whatever width remains goes to the title and detail, so the order of
 * these steps is what makes the layout. Each block is centred on the same horizontal axis.
 */
#include "ExpenseRow.h"

#include "kit/CapsuleLabel.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "accounting/ExpenseRowContent.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace ExpenseRow {

namespace {

// In a line of the declared height of 56, a padding of 10 above and below leaves 36 for the
// content.
constexpr double padding = 10;
constexpr double spacing = 12;

// Draws the capsule at the right end of the space left and gives its left edge.
double badge(QPainter& painter, double right, double centreY, const QString& text, const QColor& colour)
{
    const QFont font = Fonts::font(9, Fonts::heavy);
    // The capsule is as wide as its text requires, so a longer text moves the returned edge, and
    // all that is placed after it, further left.
    const QSizeF size = CapsuleLabel::capsuleSize(font, text, 7, 3);
    const QRectF box(right - size.width(), centreY - size.height() / 2, size.width(), size.height());
    CapsuleLabel::paintCapsule(painter, box, font, text, {colour, Theme::withOpacity(colour, 0.14)});
    return box.left();
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const ExpenseRowContent& content)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the rounded fill has no outline; each text below sets its own pen again.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(rect, 8, 8);

    const QRectF inner = rect.adjusted(padding, padding, -padding, -padding);
    const double centreY = inner.center().y();

    // The date block, 46 wide.
    const QFont dayFont = Fonts::font(18, QFont::Black, true);
    const QFont monthFont = Fonts::font(9, QFont::Bold);
    const double dayHeight = QFontMetricsF(dayFont).height();
    const double monthHeight = QFontMetricsF(monthFont).height();
    const double dateTop = centreY - (dayHeight + monthHeight) / 2;
    const double dateWidth = std::max({QFontMetricsF(dayFont).horizontalAdvance(content.day),
        QFontMetricsF(monthFont).horizontalAdvance(content.month)});
    // The wider of day and month is centred in the 46: a width of 30 starts 8 from the left. A
    // width above 46 would give a negative offset, so it starts at the left edge instead of
    // running into the padding.
    const double dateLeft = inner.left() + std::max(0.0, (46 - dateWidth) / 2);
    painter.setPen(Qt::white);
    painter.setFont(dayFont);
    painter.drawText(
        QRectF(dateLeft, dateTop, dateWidth + 4, dayHeight), Qt::AlignLeft | Qt::AlignVCenter, content.day);
    painter.setPen(Theme::textMuted());
    painter.setFont(monthFont);
    painter.drawText(QRectF(dateLeft, dateTop + dayHeight, dateWidth + 4, monthHeight),
        Qt::AlignLeft | Qt::AlignVCenter, content.month);

    // From the right: the payment badge, the amounts, the receipt badge.
    double right = inner.right();
    right = badge(painter, right, centreY, content.paymentBadge, content.paid ? Theme::success() : Theme::accent())
        - spacing;
    const QFont grossFont = Fonts::monospaced(13, QFont::Bold);
    const QFont vatFont = Fonts::font(10);
    const double grossHeight = QFontMetricsF(grossFont).height();
    const double vatHeight = QFontMetricsF(vatFont).height();
    const double amountsWidth = std::max(QFontMetricsF(grossFont).horizontalAdvance(content.gross),
        QFontMetricsF(vatFont).horizontalAdvance(content.deductibleVat));
    // Both amounts form one block with a gap of 1 between them: heights of 16 and 12 make 29,
    // starting 14.5 above the centre.
    const double amountsTop = centreY - (grossHeight + 1 + vatHeight) / 2;
    const QRectF amounts(right - amountsWidth - 2, amountsTop, amountsWidth + 2, grossHeight + 1 + vatHeight);
    painter.setPen(Qt::white);
    painter.setFont(grossFont);
    painter.drawText(QRectF(amounts.left(), amounts.top(), amounts.width(), grossHeight),
        Qt::AlignRight | Qt::AlignVCenter, content.gross);
    painter.setPen(Theme::textMuted());
    painter.setFont(vatFont);
    painter.drawText(QRectF(amounts.left(), amounts.top() + grossHeight + 1, amounts.width(), vatHeight),
        Qt::AlignRight | Qt::AlignVCenter, content.deductibleVat);
    right = amounts.left() - spacing;
    right
        = badge(painter, right, centreY, content.receiptBadge, content.hasReceipt ? Theme::success() : Theme::accent())
        - spacing;

    // The texts take what is left, each cut at its end when too long.
    const double textLeft = inner.left() + 46 + spacing;
    const double textWidth = std::max(0.0, right - textLeft);
    const QFont titleFont = Fonts::font(13, QFont::Bold);
    const QFont detailFont = Fonts::font(11);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double detailHeight = QFontMetricsF(detailFont).height();
    const double textTop = centreY - (titleHeight + 2 + detailHeight) / 2;
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    painter.drawText(QRectF(textLeft, textTop, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(titleFont).elidedText(content.title, Qt::ElideRight, textWidth));
    painter.setPen(Theme::textSecondary());
    painter.setFont(detailFont);
    painter.drawText(QRectF(textLeft, textTop + titleHeight + 2, textWidth, detailHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(detailFont).elidedText(content.detail, Qt::ElideRight, textWidth));
}

} // namespace ExpenseRow
