/*
 * Breaks a text into lines for a given width and paints them one under another. linesAt() does the
 * breaking for both heightForWidth() and paintEvent(), so the height asked of the layout matches
 * the lines drawn.
 */
#include "WrappedText.h"

#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

WrappedText::WrappedText(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(std::move(color))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Painted, the text is still named for assistive technologies.
    setAccessibleName(m_text);
    Theme::repaintOnChange(this);
}

void WrappedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // Another text may need another number of lines, so the layout has to ask for the height
    // again; update() alone would paint in the old geometry.
    updateGeometry();
    update();
}

QStringList WrappedText::linesAt(qreal width) const
{
    QStringList lines;
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the line, so its start and length can be read only
        // afterwards. The minimum of 1 covers a widget that has no width yet.
        line.setLineWidth(qMax<qreal>(1, width));
        lines.append(m_text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

QStringList WrappedText::shownLines() const
{
    return linesAt(width());
}

QSize WrappedText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // The hint is the whole text on one line; the spare pixel keeps a rounding difference from
    // wrapping it at that very width.
    return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 1, qCeil(metrics.height()));
}

QSize WrappedText::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(qCeil(metrics.horizontalAdvance(QStringLiteral("M"))), qCeil(metrics.height()));
}

int WrappedText::heightForWidth(int width) const
{
    // At least one line is counted, so the height is never less than one line's. With a spacing of
    // 15 and a height of 14, three lines take 2 * 15 + 14 = 44, just as paintEvent() places them.
    const qsizetype lines = qMax<qsizetype>(1, linesAt(width).size());
    return qCeil(QFontMetricsF(m_font).lineSpacing() * qreal(lines - 1) + QFontMetricsF(m_font).height());
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color());
    const QFontMetricsF metrics(m_font);
    qreal top = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRectF(0, top, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}
