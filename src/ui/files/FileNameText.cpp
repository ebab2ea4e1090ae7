/*
 * The division into lines is computed in one place, linesAt, from the name, the font and a width.
 * Painting, the height asked for by layouts and the tool tip all go through it, so they agree on
 * where the name breaks. Nothing is cached: the name and font are fixed at construction, and only
 * the width changes the outcome.
 */
#include "FileNameText.h"

#include "kit/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The name cut where a line may end: before each "." and after each "_", "-" and space.
QStringList pieces(const QString& name)
{
    // "stock_v2.bin" gives "stock_", "v2" and ".bin". Joined again, the pieces must give back the
    // exact name, because linesAt finds the second line by the length of the first.
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const QChar c = name.at(at);
        // A dot that already starts a piece makes no cut, which would add an empty piece: "a_.b"
        // gives "a_" and ".b".
        if (c == u'.' && at > start) {
            parts.append(name.mid(start, at - start));
            start = at;
        } else if (c == u'_' || c == u'-' || c == u' ') {
            parts.append(name.mid(start, at + 1 - start));
            start = at + 1;
        }
    }
    if (start < name.size())
        parts.append(name.mid(start));
    return parts;
}

} // namespace

FileNameText::FileNameText(const QString& name, const QFont& font, QWidget* parent)
    : QWidget(parent), m_name(name), m_font(font)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_name);
    Theme::repaintOnChange(this);
}

QStringList FileNameText::linesAt(const QString& name, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    // A widget not yet laid out can have no width; measuring needs at least one pixel.
    width = std::max(1, width);
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    const QStringList parts = pieces(name);
    // The first line takes as many whole pieces as fit. The full name was too wide, so at least
    // one piece is left for the second line.
    QString first;
    qsizetype taken = 0;
    while (taken < parts.size() && metrics.horizontalAdvance(first + parts.at(taken)) <= width)
        first += parts.at(taken++);
    // Not even the first piece fits: one line, cut in the middle.
    if (taken == 0)
        return {metrics.elidedText(name, Qt::ElideMiddle, width)};
    const QString rest = name.mid(first.size());
    return {first, metrics.elidedText(rest, Qt::ElideMiddle, width)};
}

QStringList FileNameText::shownLines() const
{
    return linesAt(m_name, m_font, width());
}

QSize FileNameText::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    return QSize(metrics.horizontalAdvance(m_name) + 1, metrics.height());
}

QSize FileNameText::minimumSizeHint() const
{
    const QFontMetrics metrics(m_font);
    return QSize(metrics.horizontalAdvance(QStringLiteral("MMMMM")), metrics.height());
}

int FileNameText::heightForWidth(int width) const
{
    const QFontMetrics metrics(m_font);
    // Two lines take one line spacing plus one height, which matches the step between lines in
    // paintEvent.
    return linesAt(m_name, m_font, width).size() > 1 ? metrics.lineSpacing() + metrics.height() : metrics.height();
}

void FileNameText::resizeEvent(QResizeEvent* event)
{
    const QStringList lines = shownLines();
    // The joined lines equal the name only when nothing was elided, so a name merely broken in two
    // gets no tool tip.
    const bool whole = lines.join(QString()) == m_name;
    setToolTip(whole ? QString() : m_name);
    QWidget::resizeEvent(event);
}

void FileNameText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(m_font);
    int top = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRect(0, top, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}
