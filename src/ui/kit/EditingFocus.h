#pragma once

class QEvent;

// What a focus event of a field tells of the user's editing in it.
namespace EditingFocus {

enum class Change { none, begins, ends };

// The field took the focus, or lost it for good: switching to another window or opening the field's own menu or
// calendar does not end the editing.
Change of(const QEvent& event);

} // namespace EditingFocus
