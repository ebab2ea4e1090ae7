#pragma once

#include <QString>

class QDateTimeEdit;

// The date fields of every screen, which show and read dates as Belgians write them whatever the system's locale.
namespace DateField {

// Gives the field the fr_BE locale, its short date pattern (day, month, year) unless a pattern is given, and a
// calendar in fr_BE whose weeks start on Monday; then makes it wide enough for the widest date of that pattern. Qt
// takes a new field's pattern and its calendar's first day from the system's locale, and keeps them when the field's
// locale changes.
void setUp(QDateTimeEdit* field, const QString& pattern = {});

} // namespace DateField
