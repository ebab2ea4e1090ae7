#pragma once

class QEvent;
class QWidget;

// What a focus event of a field tells of the user's editing in it.
namespace EditingFocus {

enum class Change { none, begins, ends };

// The field took the focus, or lost it for good: switching to another window or opening the field's own menu or
// calendar does not end the editing.
Change of(const QEvent& event);

// Ends the editing of the field inside area that holds its window's focus, whichever window is active (a sheet
// opened over it keeps the field "editing"), and no bound field inside it still tells of the record it showed: to
// call before area shows another record.
void endWithin(QWidget& area);

} // namespace EditingFocus
