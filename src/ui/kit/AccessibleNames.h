#pragma once

#include <QString>

class QWidget;

// The names assistive technology reads for the controls: a control shows its own text, an icon's button its tool
// tip's words, a field the caption it stands under or beside.
namespace AccessibleNames {

// Names the field after its caption: the field itself when it is a control, else every control inside it that has
// no name yet and takes text (the line of a numeric field; not its buttons). A caption's mnemonic "&" and closing colon
// are not read.
void give(QWidget* field, const QString& caption);

} // namespace AccessibleNames
