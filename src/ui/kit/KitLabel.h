#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Plain-text labels of the kit: outside text is never read as rich text.
namespace KitLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
void setColor(QLabel* label, const QColor& color);
// Gives the label the colour now, and again whenever the branding changes the accent.
void followAccent(QLabel* label, std::function<QColor()> color);

} // namespace KitLabel
