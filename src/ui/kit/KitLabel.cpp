#include "KitLabel.h"

#include "kit/AppStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPainter>
#include <QStyle>

namespace {

// A kit label on one line gives way when its row is short of width: its text ends with "…" instead of pushing
// its pane wider than the window or being cut. A wrapped label or one showing a picture is a plain label.
class Label final : public QLabel {
public:
    explicit Label(QWidget* parent) : QLabel(parent) { }

    // A wrapped label is asked its height for the same widths many times as the page is laid out, and each answer
    // lays its text out anew: the last answers are kept for as long as nothing they depend on changes.
    int heightForWidth(int width) const override
    {
        if (!wordWrap())
            return QLabel::heightForWidth(width);
        const Measure asked = measure(width);
        for (const auto& [measured, height] : m_heights)
            if (measured == asked)
                return height;
        const int height = QLabel::heightForWidth(width);
        if (m_heights.size() == keptHeights)
            m_heights.removeFirst();
        m_heights.append({asked, height});
        return height;
    }

    QSize minimumSizeHint() const override
    {
        QSize hint = QLabel::minimumSizeHint();
        if (!elides())
            return hint;
        const QMargins margins = contentsMargins();
        const int least
            = fontMetrics().horizontalAdvance(QStringLiteral("Mm…")) + margins.left() + margins.right() + 2 * margin();
        hint.setWidth(qMin(hint.width(), least));
        return hint;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        if (!elides() || fontMetrics().horizontalAdvance(text()) <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
            isEnabled(), shown, foregroundRole());
    }

private:
    // What the height of a wrapped text follows.
    struct Measure {
        int width;
        QString text;
        QFont font;
        QMargins margins;
        int margin;
        int indent;
        Qt::Alignment alignment;
        Qt::TextFormat format;
        QSize least;
        QSize most;
        Qt::LayoutDirection direction;

        bool operator==(const Measure&) const = default;
    };
    static constexpr qsizetype keptHeights = 4;

    Measure measure(int width) const
    {
        return {width, text(), font(), contentsMargins(), margin(), indent(), alignment(), textFormat(), minimumSize(),
            maximumSize(), layoutDirection()};
    }

    mutable QList<std::pair<Measure, int>> m_heights;

    bool elides() const
    {
        return !wordWrap() && textFormat() == Qt::PlainText && pixmap().isNull() && !text().contains(u'\n');
    }
};

} // namespace

namespace KitLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setColor(label, color);
    return label;
}

void setColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    bool same = true;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        same = same && palette.color(group, QPalette::WindowText) == color
            && palette.color(group, QPalette::Text) == color;
    // A polished label already in the colour is left as it is: repolishing it costs more than a comparison.
    if (same && label->testAttribute(Qt::WA_WState_Polished))
        return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    AppStyle::setPalette(label, palette);
}

void followAccent(QLabel* label, std::function<QColor()> color)
{
    setColor(label, color());
    QObject::connect(&Theme::source(), &ThemeSource::accentChanged, label,
        [label, color = std::move(color)] { setColor(label, color()); });
}

} // namespace KitLabel
