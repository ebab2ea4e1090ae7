#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// A person's hands on the program's real widgets: everything is found by what the screen shows (a button's or a
// label's text, a field's placeholder, an accessible name or a tool tip), among the visible widgets of every window,
// and waited for as a person would wait for it to appear.
namespace Drive {

// How long a step waits for what it looks for; generous, since the sanitized build on a loaded machine is slow.
inline constexpr int patience = 20000;

// The text a person reads on the widget: a button's or a label's text without its mnemonic, a field's text or
// placeholder, a check box's or group's title.
QStringList shownTexts(const QWidget* widget);

// Whether the widget shows the text, carries it as its accessible name or tool tip, or, for a window, as its title.
bool shows(const QWidget* widget, const QString& text);

// The visible widgets of type T that show the text, in the frontmost window first (a dialog before the main window).
QList<QWidget*> allShowing(const QString& text, const char* className = "QWidget", QWidget* within = nullptr);

// Waits for a visible widget of type T showing the text; fails the test when none appears.
template <typename T = QWidget> T* find(const QString& text, QWidget* within = nullptr, int timeout = patience)
{
    T* found = nullptr;
    const bool ok = QTest::qWaitFor(
        [&] {
            for (QWidget* widget : allShowing(text, T::staticMetaObject.className(), within)) {
                if (auto* typed = qobject_cast<T*>(widget); typed && typed->isEnabled()) {
                    found = typed;
                    return true;
                }
            }
            return false;
        },
        timeout);
    if (!ok)
        qWarning().noquote() << "Drive: nothing enabled shows" << text;
    return found;
}

// Whether a visible widget shows the text right now.
bool isShown(const QString& text, QWidget* within = nullptr);

// Waits until no visible widget shows the text.
bool waitGone(const QString& text, QWidget* within = nullptr, int timeout = patience);

// A mouse click in the middle of the widget, scrolled into view first, as a person clicks it; false when no such
// widget appeared or when its middle cannot be brought inside its window and the screen.
bool click(QWidget* widget);
bool click(const QString& text, QWidget* within = nullptr);

// Focuses the field by a click and types the text as keystrokes after selecting what it holds.
bool type(QWidget* field, const QString& text);
bool type(const QString& fieldText, const QString& text, QWidget* within = nullptr);

// The entry field that a label names: the label's buddy (a form's row), else the first field beside the label in
// the box that holds it (a card's title over its field). Labels are matched as shown, upper case included.
QWidget* field(const QString& label, QWidget* within = nullptr, int timeout = patience);

// The widget of that class that holds a visible widget showing the text (a file's row around its name).
QWidget* holder(const QString& text, const char* className, QWidget* within = nullptr, int timeout = patience);

// Chooses the item with that text in a combo box.
bool choose(QWidget* comboBox, const QString& item);

// Waits for an open menu with the action and clicks it, as a person picks an item of a menu just opened.
bool pick(const QString& action, int timeout = patience);
// Clicks the button that opens a menu and picks the action in it; the menu may hold the click until it closes.
bool clickAndPick(const QString& button, const QString& action, QWidget* within = nullptr);

// Fills the frontmost sheet's fields, each found by its placeholder, and closes it with "Terminé"; a failure fails
// the running test.
void fillSheet(const QList<QPair<QString, QString>>& fields);

// The frontmost visible modal dialog or message box, waited for.
QDialog* dialog(int timeout = patience);
// Waits for a message box and clicks its button with that text; the box's text, empty when none came.
QString answer(const QString& button, int timeout = patience);

// The item views that show a row with the text, and a click on that row.
QAbstractItemView* viewShowing(const QString& text, QWidget* within = nullptr, int timeout = patience);
bool clickRow(const QString& text, QWidget* within = nullptr);
// Opens the row's context menu, as a right click does.
bool contextClickRow(const QString& text, QWidget* within = nullptr);

// Every visible text of the window, one per line, for a failure's message.
QString describe(QWidget* window);

// Hands for figures read beside their labels and for what is only painted.

// The widget of that class that a label stands for: its buddy, else the nearest one right of the label on its line,
// else the nearest one under it, as a person reads a table of figures or a column's field under its header.
QWidget* besides(
    const QString& labelText, const char* className = "QWidget", QWidget* within = nullptr, int timeout = patience);
// The text a person reads beside the label, in the same way: the figure of a totals row, a value under its title.
QString textBesides(const QString& labelText, QWidget* within = nullptr, int timeout = patience);

// The texts the widget paints, children included, in the order it paints them; pieces painted side by side on one
// line are joined. Reads what a person sees on painted rows, badges and capsules, which hold no text widget.
QStringList paintedTexts(QWidget* widget, const QRegion& region = {});
// The painted texts of the first row of a visible item view that paints the text, waited for; empty when none.
QStringList paintedRow(const QString& text, QWidget* within = nullptr, int timeout = patience);
// A click on the row of a visible item view that paints the text.
bool clickPaintedRow(const QString& text, QWidget* within = nullptr);

} // namespace Drive

namespace Drive {

// More hands: a control near another one, files dropped from the desktop, texts read in part, a shortcut.

// How many levels above the widget that shows the anchor the part of the screen that holds both may lie: one, the
// anchor's own row, card or zone (a zone's title and its button, a card's caption and its figure, a file's name and
// its buttons).
inline constexpr int nearby = 1;

// The visible enabled widgets of the class showing the text, in the smallest part of the window around the widget
// that shows the anchor (the "Ajouter" of the zone titled "Fichier d'origine", not another zone's), looking at most
// reach levels up.
QList<QWidget*> allNear(
    const QString& anchor, const QString& text, const char* className, QWidget* within = nullptr, int reach = nearby);

// Waits for a visible enabled widget of type T showing the text, nearest to the one that shows the anchor.
template <typename T = QWidget>
T* findNear(
    const QString& anchor, const QString& text, QWidget* within = nullptr, int timeout = patience, int reach = nearby)
{
    T* found = nullptr;
    const bool ok = QTest::qWaitFor(
        [&] {
            for (QWidget* widget : allNear(anchor, text, T::staticMetaObject.className(), within, reach)) {
                if (auto* typed = qobject_cast<T*>(widget)) {
                    found = typed;
                    return true;
                }
            }
            return false;
        },
        timeout);
    if (!ok)
        qWarning().noquote() << "Drive: nothing enabled shows" << text << "near" << anchor;
    return found;
}

// Files dragged from the desktop and dropped in the middle of the widget (or of the part of it that takes drops);
// whether the drop was taken.
bool drop(QWidget* target, const QStringList& paths);

// Waits for a visible widget whose shown text starts with the prefix and returns that text; empty when none came.
QString textStartingWith(const QString& prefix, QWidget* within = nullptr, int timeout = patience);

// A key with its modifiers pressed in the frontmost window, as a keyboard shortcut.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Scrolls every visible page of the widget back to its top, as a person does to read a sheet's header again, or
// down to its end, to read its last card.
void scrollToTop(QWidget* within);
void scrollToBottom(QWidget* within);

} // namespace Drive
