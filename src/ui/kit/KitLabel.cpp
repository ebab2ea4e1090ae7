#include "KitLabel.h"

#include "kit/AppStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

// A kit label on one line gives way when its row is short of width: its text ends with "…" instead of pushing
// its pane wider than the window or being cut. A wrapped label or one showing a picture is a plain label.
class Label final : public QLabel {
public:
    explicit Label(QWidget* parent) : QLabel(parent) { }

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
