#pragma once

#include <QList>

class QAbstractButton;

// Buttons that make one choice, as radio buttons do: checkable, exclusive among the buttons of their parent, each
// heard as a radio button checked or not. The arrows go along them and choose; Tab stops once, on the chosen one.
namespace SingleChoice {

// Checks or unchecks the button; unchecking the checked one leaves the group with no choice (a value of the user's
// own that none of them shows).
void setChecked(QAbstractButton* button, bool checked);

// Makes the chosen button (the first when none is) the group's one stop of Tab, unless the keyboard is already in
// the group, where Qt keeps the stop on the button that holds it.
void keepTabStop(const QList<QAbstractButton*>& group);

} // namespace SingleChoice
