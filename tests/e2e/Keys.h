#pragma once

#include <QObject>
#include <QString>
#include <QTest>

#include <functional>

class QDialog;
class QWidget;

// A person's hands on the keyboard alone: the keys go to the widget that holds the keyboard, the way to a control is
// Tab (or Shift+Tab) pressed until the keyboard is on it, a button is pressed with Space, a menu item is reached with
// the arrows and taken with Return. What to go to is recognised as Drive recognises it, by what the screen shows.
namespace Keys {

// Counts the mouse's events that reach any widget while it lives: a day lived with the keyboard sends none.
class MouseWatch final : public QObject {
public:
    MouseWatch();
    ~MouseWatch() override;
    int count() const { return m_count; }
    QString last() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_count = 0;
    QString m_last;
};

// The widget that holds the keyboard, or null.
QWidget* focused();

// A key pressed where the keyboard is (the active window when no widget holds it).
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Typed where the keyboard is, after what the field held was selected.
void typeOver(const QString& text);

// Whether the keyboard is on the widget, or on a part of it (the entry of a compound field).
bool isOn(const QWidget* widget);

// Presses Tab (or Shift+Tab) until the keyboard is on a widget that is wanted, at most a window's worth of times;
// that widget, or null (a warning tells where the keyboard went round).
QWidget* tabTo(const std::function<bool(QWidget*)>& wanted, bool forward = true);
// Until it is on a widget showing the text (its text, placeholder, accessible name or tool tip).
QWidget* tabTo(const QString& text, bool forward = true);
// Until it is on that widget.
bool tabTo(const QWidget* widget, bool forward = true);

// Goes to the button showing the text and presses it with Space; a button of an exclusive group (a segment) is
// reached with the arrows from the group's checked one, which chooses it.
bool press(const QString& button);
// Goes to the field showing the text (its placeholder) or that a label names, and types over what it holds.
bool fill(const QString& field, const QString& text, QWidget* within = nullptr);
// Goes to the combo box and moves its choice with the arrows to the item with the text.
bool choose(QWidget* comboBox, const QString& item);

// In the menu just opened, goes down to the action with the text and takes it with Return.
bool pick(const QString& action);
// Goes to the button that opens a menu, opens it with Space and picks the action; the menu may hold the key until
// it closes.
bool pressAndPick(const QString& button, const QString& action);

// In the list that holds the keyboard, goes with the arrows to the row showing the text and presses Return.
bool activateRow(const QString& text);

// Waits for a window-modal dialog other than the one given to be shown and to hold the keyboard.
QDialog* waitForDialog(const QDialog* other = nullptr);

} // namespace Keys
