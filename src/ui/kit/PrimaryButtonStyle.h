#pragma once

#include <QString>

class QAbstractButton;

// The look of a main action: the label on one line in capitals, 12 heavy, in the accent's ink on an accent
// rectangle of radius 7 (0.75 opacity while pressed), padded 14 × 8.
namespace PrimaryButtonStyle {

void apply(QAbstractButton* button, const QString& systemImage = QString());

} // namespace PrimaryButtonStyle
