#include "KitLabel.h"

#include "kit/AppStyle.h"

#include <QLabel>

namespace KitLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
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
        same = same && palette.color(group, QPalette::WindowText) == color && palette.color(group, QPalette::Text) == color;
    // A polished label already in the colour is left as it is: repolishing it costs more than a comparison.
    if (same && label->testAttribute(Qt::WA_WState_Polished))
        return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    AppStyle::setPalette(label, palette);
}

} // namespace KitLabel
