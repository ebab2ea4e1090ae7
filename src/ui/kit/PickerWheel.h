#pragma once

class QApplication;

// Pickers (combo boxes, spin boxes, date fields, sliders) take the mouse wheel only while they have the keyboard
// focus: a wheel turned over one that the user has not clicked passes to the page around it, which scrolls, so a
// value never changes under a pointer that only meant to scroll. The wheel no longer gives them the focus either.
namespace PickerWheel {

// Applies the behaviour to every picker of the application; installing it again changes nothing.
void install(QApplication& application);

} // namespace PickerWheel
