#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// A symbol followed by a text, both in one colour, as the accounting sheets show their notes and errors. The text
// is plain and wraps; it is the child named objectName + "Text".
namespace SymbolLine {

QWidget* make(const QString& symbol, const QString& text, const QColor& color, const QFont& font,
    const QString& objectName, QWidget* parent = nullptr);

// The red of the accounting screens' errors and warnings.
QColor errorColor();

} // namespace SymbolLine
