/*
 * Builds a row of two labels, an icon and a wrapping text, that the caller places and owns through
 * the parent.
 */
#include "SymbolLine.h"

#include "kit/Icons.h"
#include "kit/KitLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace SymbolLine {

QWidget* make(const QString& symbol, const QString& text, const QColor& color, const QFont& font,
    const QString& objectName, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(objectName);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(line);
    // The icon is one pixel larger than the text: 12 gives 13. A font sized in points reports a
    // pixel size of -1 and falls back to 13.
    icon->setPixmap(
        Icons::pixmap(symbol, color, font.pixelSize() > 0 ? font.pixelSize() + 1 : 13, line->devicePixelRatioF()));
    // Kept at the top, the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = KitLabel::make(text, font, color, line);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return line;
}

QColor errorColor()
{
    return QColor(255, 69, 58);
}

} // namespace SymbolLine
