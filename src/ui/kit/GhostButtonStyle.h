#pragma once

#include <QString>

class QAbstractButton;

// The quiet look of a secondary action: the label on one line in its own case, 12 semibold, white, on white at
// 0.05 (0.12 while pressed) with a border, radius 7, padded 10 × 6.
namespace GhostButtonStyle {

void apply(QAbstractButton* button, const QString& systemImage = QString());

} // namespace GhostButtonStyle
