#pragma once

class QApplication;

// Names, for assistive technology, the parts Qt builds inside its own widgets and leaves unnamed: the grid of days of
// a calendar (a date field's pop-up calendar) is heard as "Calendrier" rather than as a table without a name.
namespace QtPartNames {

// Names those parts in every widget of the application as it is first shown; installing it again changes nothing.
void install(QApplication& application);

} // namespace QtPartNames
