#pragma once

class QApplication;

// What the keyboard does across the whole application, whichever screen made the widget:
// - Tab and Shift+Tab leave a multi-line text box for the next or previous control; no tab character is typed.
// - A scrolling area is never a stop of Tab: the keyboard goes to the controls it holds, and it scrolls to them.
// - When a dialog closes, the keyboard goes back to the window and the widget that had it when the dialog opened.
//   A window manager would activate that window again; without one nothing would, and keys would do nothing.
namespace KeyboardFocus {

// Applies the behaviour to every widget of the application; installing it again changes nothing.
void install(QApplication& application);

} // namespace KeyboardFocus
