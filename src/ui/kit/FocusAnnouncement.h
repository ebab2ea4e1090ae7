#pragma once

class QAbstractItemView;
class QModelIndex;
class QWidget;

// Tells assistive technology where the keyboard is when Qt itself does not: Qt announces a change of the focus
// widget, not the keyboard coming back to the widget that kept it, nor the row a field chooses in a list it drives.
// Qt's accessibility bridge forwards a focus event to the screen reader as the focused object.
namespace FocusAnnouncement {

// The widget that holds the keyboard, announced again.
void widget(QWidget* focused);

// The row of the list announced as the object in focus, while the keyboard stays where it is (the search field
// that moves its chosen hit with the arrows).
void item(QAbstractItemView* view, const QModelIndex& index);

} // namespace FocusAnnouncement
