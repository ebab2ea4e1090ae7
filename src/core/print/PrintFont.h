#pragma once

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QTextLayout>

// The fonts of the printed pages: Inter for the default design, DejaVu Sans Mono for the monospaced one, sized in
// points. Text is measured on a 72-dpi device without hinting, the metrics the PDF writer itself uses, so that
// one layout unit is one point on the page.
namespace PrintFont {

enum class Design { standard, monospaced };

inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;
inline constexpr QFont::Weight bold = QFont::Bold;
inline constexpr QFont::Weight heavy = QFont::ExtraBold;
inline constexpr QFont::Weight black = QFont::Black;

// The font at a size in points. It skips shaping: Inter's contextual alternates would otherwise turn ":", "—", "→"
// or "+" into glyphs without a character, which text extraction and copying lose. Runs in a script whose letters
// take their form from their neighbours (Arabic, the Indic scripts...) are shaped all the same: see shapedRuns.
QFont font(double points, QFont::Weight weight = regular, bool italic = false, Design design = Design::standard,
    double letterSpacing = 0);

// Whether the text holds a letter of a script that must be shaped to be read (joined or reordered).
bool needsShaping(QStringView text);
// The runs of such a script in the text, each with the font given but shaping on, for a QTextLayout whose own font
// is that font: Latin, digits, punctuation and arrows around them stay unshaped and extract exactly.
QList<QTextLayout::FormatRange> shapedRuns(const QString& text, const QFont& font);

// The 72-dpi device that text is measured on.
QPaintDevice* measureDevice();

} // namespace PrintFont
