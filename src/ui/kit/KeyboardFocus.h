#pragma once

class QApplication;
class QDialog;

// What the keyboard does across the whole application, whichever screen made the widget:
// - Tab and Shift+Tab leave a multi-line text box for the next or previous control; no tab character is typed.
// - A scrolling area is never a stop of Tab: the keyboard goes to the controls it holds, and it scrolls to each one
//   Tab lands on, wherever the keyboard came from.
// - When a dialog closes, the keyboard goes back to the window and the widget that had it when the dialog opened.
//   A window manager would activate that window again; without one nothing would, and keys would do nothing.
//   A widget gone or hidden meanwhile, or removed by what closing the dialog did (the button replaced by the file
//   it added), is replaced by the first control of the nearest part still shown around its place. A popup the
//   dialog left open (a typed file name's completions) closes with it.
namespace KeyboardFocus {

// Applies the behaviour to every widget of the application; installing it again changes nothing.
void install(QApplication& application);

// The dialog's caller places the keyboard itself once the dialog closes (the search, on the record it opened):
// nothing is given back, though the window is still activated.
void placedByCaller(QDialog& dialog);

} // namespace KeyboardFocus
