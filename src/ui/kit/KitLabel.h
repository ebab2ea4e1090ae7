#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Plain-text labels of the kit: outside text is never read as rich text.
namespace KitLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
void setColor(QLabel* label, const QColor& color);

} // namespace KitLabel
