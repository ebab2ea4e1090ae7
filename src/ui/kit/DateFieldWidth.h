#pragma once

class QDateTimeEdit;

namespace DateFieldWidth {

// Makes the field wide enough for the widest date of its format in its locale. Qt sizes a date field after the
// texts of its first and last possible dates, so a field showing "30 mars 2026" in a locale whose December is
// shorter than March cuts its last digit. Call after the locale and the display format are set.
void fitWidestDate(QDateTimeEdit* field);

} // namespace DateFieldWidth
