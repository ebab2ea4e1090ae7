#pragma once

#include <QString>

// The application's own fonts, registered with Qt's font database once per process: Inter in all its weights and
// italics (interface and printed pages), DejaVu Sans Mono (the printed pages' monospaced design) and the Material
// Icons symbol font. Needs a QGuiApplication.
namespace AppFonts {

// Registers the three families; true when all of them were found.
bool load();

inline const QString interFamily = QStringLiteral("Inter");
inline const QString monoFamily = QStringLiteral("DejaVu Sans Mono");
inline const QString symbolFamily = QStringLiteral("Material Icons");

} // namespace AppFonts
