/*
 * Drives the application's own Qt widgets as a person would, from the words on the screen: lookups
 * turn a text into a widget, row or menu action, and actions send mouse, key, context menu and
 * drop events to it. Without a given root, lookups go through windows(), front window first, and
 * match with shows(). Most of them poll with QTest::qWaitFor, which keeps the event loop running,
 * so that an interface still being built has time to appear. For item views that show words only
 * when painted, a widget is rendered into a recording paint device and its texts are read back.
 * Results come back as null, false or empty on failure, often with a "Drive:" warning in the log.
 */
#include "Drive.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <QPaintDevice>
#include <QPaintEngine>

#include <climits>
#include <utility>

namespace Drive {

namespace {

// Gives the text as the screen shows it, so that tests need not know the shortcuts. "R&&D &Open"
// comes out as "R&D Open".
QString withoutMnemonic(QString text)
{
    // The doubled ampersand is parked under a control character first; otherwise the removal of
    // single ones would take both halves of it.
    text.replace(QStringLiteral("&&"), QStringLiteral("\u0001"));
    text.remove(u'&');
    text.replace(u'\u0001', u'&');
    return text;
}

// The windows a person sees, the active or most recently raised first.
QList<QWidget*> windows()
{
    // The order matters to callers: dialog(), answer() and press() take the first window that
    // suits them. The contains() checks keep a window that is modal, active and top-level at once
    // from being listed more than once.
    QList<QWidget*> all;
    if (QWidget* modal = QApplication::activeModalWidget())
        all.append(modal);
    if (QWidget* active = QApplication::activeWindow(); active && !all.contains(active))
        all.append(active);
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    // Dialogs before plain windows: a sheet lies over the window that opened it.
    for (QWidget* top : tops) {
        if (top->isVisible() && qobject_cast<QDialog*>(top) && !all.contains(top))
            all.append(top);
    }
    for (QWidget* top : tops) {
        if (top->isVisible() && !all.contains(top))
            all.append(top);
    }
    return all;
}

// Visible here is Qt's sense of the word: a widget scrolled out of view or covered by another one
// still counts. Whether a click could land on it is settled by reachable().
bool reallyVisible(const QWidget* widget)
{
    return widget->isVisible() && widget->window()->isVisible();
}

} // namespace

// The texts by which a widget can be found, in an order that textBesides() relies on when it takes
// the first. A line edit gives its content and then its placeholder, even when the placeholder is
// hidden by the content; multi-line editors give their placeholder only, not what was typed in
// them.
QStringList shownTexts(const QWidget* widget)
{
    QStringList texts;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts.append(withoutMnemonic(button->text()));
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        texts.append(withoutMnemonic(label->text()));
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        texts.append(field->text());
        texts.append(field->placeholderText());
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        texts.append(edit->placeholderText());
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        texts.append(edit->placeholderText());
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        texts.append(group->title());
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        texts.append(combo->currentText());
    // Empty strings are dropped so that an empty list means "no text at all", which besidesNow()
    // tests for, and so that a search never matches a blank widget through this list.
    texts.removeAll(QString());
    return texts;
}

// The comparison is exact and case-sensitive, on the whole text: "Audi" does not find a label
// reading "Audi A4". A rich text label is compared with its markup, since QLabel::text() returns
// it as it was set.
bool shows(const QWidget* widget, const QString& text)
{
    if (widget->accessibleName() == text || widget->toolTip() == text)
        return true;
    if (widget->isWindow() && widget->windowTitle() == text)
        return true;
    return shownTexts(widget).contains(text);
}

// className is matched with inherits(), so "QWidget" lets every widget through and "QLabel" takes
// its subclasses too. The root itself is tested before its children. This looks once and does not
// wait; waiting is left to the callers.
QList<QWidget*> allShowing(const QString& text, const char* className, QWidget* within)
{
    QList<QWidget*> found;
    const QList<QWidget*> roots = within ? QList<QWidget*>{within} : windows();
    for (QWidget* root : roots) {
        if (root->inherits(className) && reallyVisible(root) && shows(root, text))
            found.append(root);
        for (QWidget* child : root->findChildren<QWidget*>()) {
            // A window of its own is searched as a root, in its turn.
            if (child->isWindow() && !within)
                continue;
            if (child->inherits(className) && reallyVisible(child) && shows(child, text))
                found.append(child);
        }
    }
    return found;
}

bool isShown(const QString& text, QWidget* within)
{
    return !allShowing(text, "QWidget", within).isEmpty();
}

// Events are processed between two looks, so animations and deferred deletions can finish. False
// means that the text was still shown when the time ran out.
bool waitGone(const QString& text, QWidget* within, int timeout)
{
    return QTest::qWaitFor([&] { return !isShown(text, within); }, timeout);
}

// Scrolls the widget into view as a person would, and tells whether its middle is then shown: not clipped away by
// its parents and inside what the screen leaves to windows.
bool reachable(QWidget* widget)
{
    QWidget* window = widget->window();
    // What was just added is laid out first, as the screen would show it; a page whose rows take their height from
    // their width grows while it is laid out, so the scrolling is done again until the widget stays where it is.
    QPoint before(INT_MIN, INT_MIN);
    // The impossible starting point makes the first pass run in any case. Each pass notes the
    // position after scrolling, then lets the layout settle; if the widget has moved by then,
    // another pass scrolls again, up to four in all, so a page that never settles cannot hold the
    // test for ever.
    for (int pass = 0; pass < 4 && widget->mapTo(window, QPoint(0, 0)) != before; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The climb goes from the innermost parent to the outermost, so with nested scroll areas
        // the inner one is scrolled first and the outer one then brings the result into view.
        for (QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget()) {
            // The whole widget, as a person scrolls to it: ensureWidgetVisible would settle for a text box's cursor.
            auto* area = qobject_cast<QScrollArea*>(at);
            // Only a widget within the scrolled page can be moved by the area; its scroll bars and
            // corner widgets are children of the area but not of its page.
            if (area && area->widget() && area->widget()->isAncestorOf(widget)) {
                const QRect rect(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
                // ensureVisible() takes a point and margins around it. Half the size as margin
                // covers the whole widget: one 200 wide and 40 high asks for 100 on either side of
                // its centre and 20 above and below.
                area->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2, rect.height() / 2);
            }
        }
        before = widget->mapTo(window, QPoint(0, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // What remains of the widget after each parent has cut it to its own rectangle, all in the
    // window's coordinates so that the rectangles can be intersected.
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget())
        shown &= QRect(at->mapTo(window, QPoint(0, 0)), at->size());
    shown &= window->rect();
    // The middle is taken from the full widget, not from the part left over, because that is the
    // very point click() aims at.
    const QPoint middle = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).center();
    QScreen* screen = window->screen();
    // availableGeometry() leaves out what the desktop keeps for itself, such as a task bar.
    // Without a screen to ask, only the clipping decides.
    return shown.contains(middle) && (!screen || screen->availableGeometry().contains(window->mapToGlobal(middle)));
}

// A null widget is answered with false, so the result of a lookup can be passed on without a test
// in between.
bool click(QWidget* widget)
{
    if (!widget)
        return false;
    if (QWidget* window = widget->window(); window && !window->isActiveWindow()) {
        window->activateWindow();
    }
    // QTest hands the event straight to the widget, even one a person could not get at. This check
    // makes such a click fail, with a warning that tells where the widget lies.
    if (!reachable(widget)) {
        qWarning().noquote() << "Drive: out of reach on the screen:" << widget->metaObject()->className()
                             << shownTexts(widget).join(QLatin1Char('|')) << widget->toolTip() << "at"
                             << widget->mapTo(widget->window(), QPoint(0, 0)) << widget->size() << "in"
                             << widget->window()->metaObject()->className() << widget->window()->geometry();
        return false;
    }
    // Delivery is synchronous: whatever the click sets off, including a nested event loop of a
    // menu or a modal dialog, runs before this returns. clickAndPick() is built around that.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    return true;
}

// A button is looked for first, so that a label with the same words does not take the click; only
// then does any widget showing the text serve.
bool click(const QString& text, QWidget* within)
{
    QWidget* target = find<QAbstractButton>(text, within);
    if (!target)
        target = find<QWidget>(text, within, 1000);
    return click(target);
}

// Replaces the content: everything is selected and deleted before the first character is sent.
// True means that the keys were sent, not that the field took them; a validator or an input mask
// may still have turned some away.
bool type(QWidget* field, const QString& text)
{
    if (!field)
        return false;
    click(field);
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    // Qt's keystrokes stop at ASCII: other characters are typed as a keyboard layout gives them, as text.
    for (const QChar character : text) {
        // An "e" goes out as a key of its own, while "é" (0xE9) is sent as an unknown key that
        // carries the character as its text.
        if (character.unicode() < 0x80)
            QTest::keyClick(field, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    return true;
}

// Tries the kinds of field one after the other, single-line edits first. If none is found, the
// null pointer reaches the other type(), which answers false.
bool type(const QString& fieldText, const QString& text, QWidget* within)
{
    QWidget* field = find<QLineEdit>(fieldText, within, 2000);
    if (!field)
        field = find<QPlainTextEdit>(fieldText, within, 1000);
    if (!field)
        field = find<QTextEdit>(fieldText, within, 1000);
    if (!field)
        field = find<QAbstractSpinBox>(fieldText, within, 1000);
    return type(field, text);
}

// Finds the input that belongs to a label. The label's buddy is taken if it has one; otherwise the
// first visible input among the descendants of the label's parent, in the order of the object tree
// and not by position. besides() is the lookup that goes by position.
QWidget* field(const QString& label, QWidget* within, int timeout)
{
    QWidget* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : allShowing(label, "QLabel", within)) {
                // The cast holds because allShowing() was asked for "QLabel" and returns nothing
                // else.
                auto* title = static_cast<QLabel*>(widget);
                if (title->buddy()) {
                    found = title->buddy();
                    return true;
                }
                // The step sets box to null, so this runs once at most: only the direct parent is
                // searched, and a label set apart in a container of its own finds nothing here.
                for (QWidget* box = title->parentWidget(); box && !found; box = nullptr) {
                    for (QWidget* candidate : box->findChildren<QWidget*>()) {
                        if (candidate != title && reallyVisible(candidate)
                            && (qobject_cast<QLineEdit*>(candidate) || qobject_cast<QComboBox*>(candidate)
                                || qobject_cast<QAbstractSpinBox*>(candidate)
                                || qobject_cast<QPlainTextEdit*>(candidate) || qobject_cast<QTextEdit*>(candidate)
                                || qobject_cast<QAbstractButton*>(candidate))) {
                            found = candidate;
                            break;
                        }
                    }
                }
                if (found)
                    return true;
            }
            return false;
        },
        timeout);
    if (!found)
        qWarning().noquote() << "Drive: no field under the label" << label;
    return found;
}

// Climbs from each widget showing the text to its nearest ancestor of the class, for instance the
// card or row around a title. The widget itself is not considered, and the climb is not bounded by
// within, which only limits where the text is looked for.
QWidget* holder(const QString& text, const char* className, QWidget* within, int timeout)
{
    QWidget* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : allShowing(text, "QWidget", within)) {
                for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
                    if (up->inherits(className)) {
                        found = up;
                        return true;
                    }
                }
            }
            return false;
        },
        timeout);
    if (!found)
        qWarning().noquote() << "Drive: no" << className << "holds" << text;
    return found;
}

bool choose(QWidget* comboBox, const QString& item)
{
    auto* combo = qobject_cast<QComboBox*>(comboBox);
    if (!combo)
        return false;
    // Looking the item up beforehand gives the row to walk to, and lets a missing item fail with a
    // message before the list is opened.
    const int index = combo->findText(item);
    if (index < 0) {
        qWarning().noquote() << "Drive: the list has no" << item;
        return false;
    }
    // As a person does: the list opened by a click, the item chosen in it with the arrows and Return. (A click on
    // the item comes too soon: the list ignores a release that follows its opening within a double click's time.)
    click(combo);
    QAbstractItemView* list = combo->view();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }, 5000))
        return false;
    // The walk starts from the row the opened list has as current. If there is none, Home gives it
    // one, and its row is read back rather than assumed.
    int at = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    if (at < 0) {
        QTest::keyClick(list, Qt::Key_Home);
        at = list->currentIndex().row();
    }
    // Just one of the two loops does anything: from row 1 to row 4 three Downs are sent, from row
    // 4 to row 1 three Ups, and none if the row is current already.
    for (; at < index; ++at)
        QTest::keyClick(list, Qt::Key_Down);
    for (; at > index; --at)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    // Both are needed: the index shows that the choice was taken, and the hidden list that the
    // popup no longer catches the clicks that follow.
    return QTest::qWaitFor([&] { return combo->currentIndex() == index && !list->isVisible(); }, 5000);
}

// Clicks an action of a menu that is already open, or that opens before the timeout. A disabled
// action is passed over at each look, so one that becomes enabled in time is still picked.
bool pick(const QString& action, int timeout)
{
    QMenu* menu = nullptr;
    QAction* item = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* open = qobject_cast<QMenu*>(top);
                if (!open || !open->isVisible())
                    continue;
                for (QAction* candidate : open->actions()) {
                    if (withoutMnemonic(candidate->text()) == action && candidate->isEnabled()) {
                        menu = open;
                        item = candidate;
                        return true;
                    }
                }
            }
            return false;
        },
        timeout);
    if (!item) {
        qWarning().noquote() << "Drive: no open menu offers" << action;
        return false;
    }
    // An action is no widget and cannot be clicked itself; its rectangle within the menu gives the
    // point.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    return true;
}

// For buttons whose menu may hold up the click until it closes. The picking has to be scheduled
// before the click, since nothing after the click would run while the menu is open.
bool clickAndPick(const QString& button, const QString& action, QWidget* within)
{
    QWidget* opener = find<QAbstractButton>(button, within);
    if (!opener)
        return false;
    bool picked = false;
    bool tried = false;
    // With a delay of zero this fires as soon as an event loop turns: inside the menu's own loop
    // if the click blocks there, or else in the wait below. With opener as context, the timer is
    // dropped if the button is destroyed first.
    QTimer::singleShot(0, opener, [&] {
        picked = pick(action);
        tried = true;
    });
    click(opener);
    return QTest::qWaitFor([&] { return tried; }, patience) && picked;
}

// The sheet is fetched once, so all the fields are typed into the same one even if another window
// comes up. A failed QVERIFY marks the test as failed but leaves only this function; a caller that
// must stop has to check for the failure itself.
void fillSheet(const QList<QPair<QString, QString>>& fields)
{
    // The guarded pointer turns null if the sheet is deleted when it closes, which the last wait
    // accepts as closed just like a hidden one.
    QPointer<QDialog> sheet = dialog();
    QVERIFY(sheet);
    for (const auto& [field, value] : fields)
        QVERIFY2(type(field, value, sheet), qPrintable(field));
    QVERIFY(click(QStringLiteral("Terminé"), sheet));
    QTRY_VERIFY(!sheet || !sheet->isVisible());
}

// The frontmost visible dialog, a modal one before others, or null without a warning when the time
// runs out.
QDialog* dialog(int timeout)
{
    QDialog* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* top : windows()) {
                if (auto* shown = qobject_cast<QDialog*>(top); shown && shown->isVisible()) {
                    found = shown;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// Presses a button of the open alert and returns the alert's text for the test to compare. An
// empty answer stands for no alert in time or no such button; in the second case the alert stays
// open.
QString answer(const QString& button, int timeout)
{
    QMessageBox* box = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* top : windows()) {
                if (auto* shown = qobject_cast<QMessageBox*>(top); shown && shown->isVisible()) {
                    box = shown;
                    return true;
                }
            }
            return false;
        },
        timeout);
    if (!box)
        return {};
    // Copied before the click, because the box may be gone once its button has been pressed.
    const QString text = box->text();
    for (QAbstractButton* candidate : box->buttons()) {
        if (withoutMnemonic(candidate->text()) == button) {
            click(candidate);
            return text;
        }
    }
    qWarning().noquote() << "Drive: the alert" << text << "has no button" << button;
    return {};
}

namespace {

// The row that shows the text: a row whose text is exactly it, else, for lists whose rows are painted from a
// record and carry the record's words as their text, the first row whose words hold it.
QModelIndex rowShowing(const QAbstractItemModel* model, const QString& text, bool within, const QModelIndex& parent)
{
    // Searches depth first: all the columns of a row, then the rows beneath it, then the next row.
    // In this function within is a flag, asking for the text among a cell's words instead of as
    // the whole of them.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::ToolTipRole)}) {
                const QString shown = model->data(index, role).toString();
                if (within ? shown.contains(text) : shown == text)
                    return index;
            }
        }
        // Children are sought under the first column only, where tree models conventionally hang
        // them.
        if (const QModelIndex inside = rowShowing(model, text, within, model->index(row, 0, parent)); inside.isValid())
            return inside;
    }
    return {};
}

} // namespace

namespace {

// The visible view with a row showing the text exactly, else one whose row holds it among its words.
std::pair<QAbstractItemView*, QModelIndex> rowOnScreen(const QString& text, QWidget* within)
{
    const QList<QWidget*> roots = within ? QList<QWidget*>{within} : windows();
    // The exact pass goes through every view before the loose one begins: a row "Audi" in a list
    // further back wins over "Audi A4" in the list in front.
    for (bool among : {false, true}) {
        for (QWidget* root : roots) {
            for (auto* view : root->findChildren<QAbstractItemView*>()) {
                if (!reallyVisible(view) || !view->model())
                    continue;
                if (const QModelIndex index = rowShowing(view->model(), text, among, {}); index.isValid())
                    return {view, index};
            }
        }
    }
    return {nullptr, {}};
}

} // namespace

// Waits for the row but returns its view only. clickRow() and contextClickRow() therefore look the
// row up again to get its index.
QAbstractItemView* viewShowing(const QString& text, QWidget* within, int timeout)
{
    QAbstractItemView* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = rowOnScreen(text, within).first) != nullptr; }, timeout);
    return found;
}

bool clickRow(const QString& text, QWidget* within)
{
    if (!viewShowing(text, within)) {
        qWarning().noquote() << "Drive: no list shows" << text;
        return false;
    }
    const auto [view, index] = rowOnScreen(text, within);
    // Scrolling comes before visualRect(), whose answer is in viewport coordinates and changes
    // with the scroll position. The click goes to the viewport because that is the widget on which
    // an item view receives its mouse events.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return true;
}

bool contextClickRow(const QString& text, QWidget* within)
{
    if (!viewShowing(text, within)) {
        qWarning().noquote() << "Drive: no list shows" << text;
        return false;
    }
    const auto [view, index] = rowOnScreen(text, within);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // The desktop turns a right click into a request for the context menu.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // Sent synchronously: if the view answers by running a menu with exec(), this returns only
    // once that menu is closed, so a pick() from it must have been scheduled beforehand.
    QApplication::sendEvent(view->viewport(), &request);
    return true;
}

// Lists what is visible inside the window, for a failure's message: a line such as "QPushButton:
// Terminé" for each text, and the accessible name in square brackets. The window's own title is
// not part of it.
QString describe(QWidget* window)
{
    QStringList lines;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!reallyVisible(child))
            continue;
        const QStringList texts = shownTexts(child);
        for (const QString& text : texts)
            lines.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(child->metaObject()->className()), text));
        if (!child->accessibleName().isEmpty())
            lines.append(QStringLiteral("%1 [%2]").arg(
                QString::fromLatin1(child->metaObject()->className()), child->accessibleName()));
    }
    return lines.join(u'\n');
}

} // namespace Drive

// Hands for figures read beside their labels and for what is only painted.

namespace Drive {

namespace {

// Brings widgets with different parents into one coordinate system, without which nextTo() could
// not compare them.
QRect inWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The nearest visible widget that the test accepts, right of the label on its line, or else under it.
QWidget* nextTo(const QWidget* label, const std::function<bool(QWidget*)>& accepts)
{
    const QRect from = inWindow(label);
    QWidget* right = nullptr;
    int rightGap = 0;
    QWidget* under = nullptr;
    int underGap = 0;
    for (QWidget* candidate : label->window()->findChildren<QWidget*>()) {
        // Ancestors and descendants are left out because they overlap the label rather than stand
        // next to it.
        if (candidate == label || !reallyVisible(candidate) || candidate->isAncestorOf(label)
            || label->isAncestorOf(candidate) || !accepts(candidate))
            continue;
        const QRect box = inWindow(candidate);
        const int middle = box.center().y();
        // Allows 2 pixels of overlap. For a label at (10, 10), 80 wide and 20 high, right() is 89
        // and bottom() 29: a widget counts as to the right if its left edge is at 87 or beyond and
        // its middle between 10 and 29, and as under if its top is at 27 or lower and the two
        // overlap horizontally.
        if (middle >= from.top() && middle <= from.bottom() && box.left() >= from.right() - 2) {
            const int gap = box.left() - from.right();
            if (!right || gap < rightGap) {
                right = candidate;
                rightGap = gap;
            }
        } else if (box.top() >= from.bottom() - 2 && box.left() < from.right() && box.right() > from.left()) {
            const int gap = box.top() - from.bottom();
            if (!under || gap < underGap) {
                under = candidate;
                underGap = gap;
            }
        }
    }
    // A widget on the label's line wins over one below it, however much closer the latter is.
    return right ? right : under;
}

// One look, without waiting. The labels showing the text are tried in turn until one has a match,
// so a heading with the same words and nothing beside it does not end the search.
QWidget* besidesNow(const QString& labelText, const char* className, QWidget* within, bool withText)
{
    for (QWidget* shown : allShowing(labelText, "QLabel", within)) {
        auto* label = qobject_cast<QLabel*>(shown);
        // A visible buddy of the right class goes before any neighbour, and withText is not asked
        // of it.
        if (QWidget* buddy = label->buddy(); buddy && reallyVisible(buddy) && buddy->inherits(className))
            return buddy;
        QWidget* found = nextTo(label, [&](QWidget* candidate) {
            return candidate->inherits(className) && (!withText || !shownTexts(candidate).isEmpty());
        });
        if (found)
            return found;
    }
    return nullptr;
}

// A paint engine that keeps the texts drawn through it and draws nothing.
class TextRecordingEngine : public QPaintEngine {
public:
    // One run of text as the painter delivered it: at is the start of its baseline in the device's
    // coordinates, and width tells where the next run would begin if it continued the same text.
    struct Piece {
        QPointF at;
        qreal width = 0;
        QString text;
    };

    // Claiming every feature leaves the painter no cause to emulate one by other drawing calls, so
    // texts arrive as text items.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override
    {
        // The painter reports only what changed, so the transform is kept from one update to the
        // next and read again only when its flag is set.
        if (changed.state() & QPaintEngine::DirtyTransform)
            m_transform = changed.transform();
    }
    // These overrides swallow everything that is not text. Words that a widget paints as an image
    // or as a path leave no trace in the record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // The position comes in the painter's logical coordinates, which shift from cell to cell
        // or child to child; mapping it makes the pieces comparable in lines().
        pieces.append({m_transform.map(at), item.width(), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<Piece> pieces;

private:
    QTransform m_transform;
};

// A paint device of the widget's size whose only product is the list of texts. Pieces add up and
// are not cleared, so one recorder serves for one rendering, as in paintedTexts().
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) { }
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Joins the pieces back into the texts they came from, in painting order. A piece at x 10 with
    // width 40 ends at 50: the next one on that baseline is appended if it starts at 50.4, but
    // begins a new text at 55.
    QStringList lines() const
    {
        QStringList texts;
        QPointF end;
        for (const TextRecordingEngine::Piece& piece : std::as_const(m_engine.pieces)) {
            // Pieces of one text cut by a change of font follow each other on the same baseline.
            const bool follows
                = !texts.isEmpty() && qAbs(piece.at.y() - end.y()) < 0.5 && qAbs(piece.at.x() - end.x()) < 1.0;
            if (follows)
                texts.last() += piece.text;
            else
                texts.append(piece.text);
            end = QPointF(piece.at.x() + piece.width, piece.at.y());
        }
        texts.removeAll(QString());
        return texts;
    }

protected:
    // Describes a plain 96 dpi surface with a pixel ratio of 1, so layout and fonts do not depend
    // on the machine's screen. Metrics not listed answer 0.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // 25.4 mm to the inch over 96 dots to the inch, written in whole numbers: 960 pixels
            // make 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt passes fractional ratios through this integer interface multiplied by a fixed
            // scale, so the scale itself stands for a ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

// The rows of the visible item views, each with what it paints, the first row that paints the text.
std::pair<QAbstractItemView*, QModelIndex> paintedRowNow(const QString& text, QWidget* within)
{
    const QList<QWidget*> roots = within ? QList<QWidget*>{within} : windows();
    for (QWidget* root : roots) {
        for (auto* view : root->findChildren<QAbstractItemView*>()) {
            if (!reallyVisible(view) || !view->model())
                continue;
            // Only the rows directly under the view's root are tried, by their first column; rows
            // nested in a tree are not entered.
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                const QRect rect = view->visualRect(index);
                // A row outside the viewport is not painted and so cannot be read: the text of a
                // row scrolled away is not found until it is scrolled into view.
                if (!rect.isValid() || !rect.intersects(view->viewport()->rect()))
                    continue;
                // Each row is rendered by itself, which ties the words to their index; one
                // rendering of the whole viewport would not tell which row painted what.
                for (const QString& painted : paintedTexts(view->viewport(), QRegion(rect))) {
                    if (painted.contains(text))
                        return {view, index};
                }
            }
        }
    }
    return {nullptr, {}};
}

// What the visible item views paint, for a failure's message.
QStringList paintedLists(QWidget* within)
{
    QStringList painted;
    const QList<QWidget*> roots = within ? QList<QWidget*>{within} : windows();
    for (QWidget* root : roots) {
        for (auto* view : root->findChildren<QAbstractItemView*>()) {
            if (reallyVisible(view))
                painted += paintedTexts(view->viewport());
        }
    }
    return painted;
}

} // namespace

// Finds a widget by where it stands relative to a label, for layouts that set no buddy. Null after
// the timeout, with a warning.
QWidget* besides(const QString& labelText, const char* className, QWidget* within, int timeout)
{
    QWidget* found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = besidesNow(labelText, className, within, false)) != nullptr; }, timeout))
        qWarning().noquote() << "Drive: nothing stands beside" << labelText;
    return found;
}

QString textBesides(const QString& labelText, QWidget* within, int timeout)
{
    QWidget* found = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (found = besidesNow(labelText, "QWidget", within, true)) != nullptr; }, timeout)) {
        qWarning().noquote() << "Drive: no text stands beside" << labelText;
        return {};
    }
    // The first of the widget's texts; value(0) yields an empty string where a buddy was taken
    // that shows none.
    return shownTexts(found).value(0);
}

// Reads what a widget paints without touching the screen. The region is in the widget's
// coordinates, and an empty one stands for the whole widget, so whoever wants a part must pass a
// rectangle that is not empty.
QStringList paintedTexts(QWidget* widget, const QRegion& region)
{
    if (!widget)
        return {};
    TextRecorder recorder(widget->size());
    // The recording engine follows the transform but not the clip, so the region works through the
    // widget, which is asked to paint no more than that part.
    widget->render(&recorder, QPoint(), region.isEmpty() ? QRegion(widget->rect()) : region,
        QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return recorder.lines();
}

QStringList paintedRow(const QString& text, QWidget* within, int timeout)
{
    std::pair<QAbstractItemView*, QModelIndex> row;
    if (!QTest::qWaitFor([&] { return (row = paintedRowNow(text, within)).first != nullptr; }, timeout)) {
        qWarning().noquote() << "Drive: no row paints" << text << "; the lists paint:" << paintedLists(within);
        return {};
    }
    // Returns everything the row paints, not just the text it was found by, so a test can check
    // the figures next to a name.
    return paintedTexts(row.first->viewport(), QRegion(row.first->visualRect(row.second)));
}

bool clickPaintedRow(const QString& text, QWidget* within)
{
    std::pair<QAbstractItemView*, QModelIndex> row;
    if (!QTest::qWaitFor([&] { return (row = paintedRowNow(text, within)).first != nullptr; }, patience)) {
        qWarning().noquote() << "Drive: no row paints" << text << "; the lists paint:" << paintedLists(within);
        return false;
    }
    // The row may be only partly in view when it is found; it is scrolled first and its rectangle
    // taken afterwards.
    row.first->scrollTo(row.second);
    QTest::mouseClick(
        row.first->viewport(), Qt::LeftButton, Qt::NoModifier, row.first->visualRect(row.second).center());
    return true;
}

} // namespace Drive

namespace Drive {

// Tells apart widgets with the same words, such as one "Delete" button per card, by a text that
// stands near the right one. From the anchor it climbs parent by parent and stops at the first
// container holding a match; with a reach of 2, the parent and the grandparent are searched.
QList<QWidget*> allNear(const QString& anchor, const QString& text, const char* className, QWidget* within, int reach)
{
    for (QWidget* mark : allShowing(anchor, "QWidget", within)) {
        int level = 0;
        for (QWidget* part = mark->parentWidget(); part && level < reach; part = part->parentWidget(), ++level) {
            QList<QWidget*> found;
            for (QWidget* candidate : allShowing(text, className, part)) {
                // The anchor itself is no answer, even when it shows the text sought, and disabled
                // widgets are left out.
                if (candidate != mark && candidate->isEnabled())
                    found.append(candidate);
            }
            if (!found.isEmpty())
                return found;
            // Tested after the search, so within itself is still searched but nothing above it.
            if (part == within)
                break;
        }
    }
    return {};
}

// Plays a drop of files as the three events a widget would receive, without starting a real drag.
// True means that the drop was accepted, not that the files were taken in correctly.
bool drop(QWidget* target, const QStringList& paths)
{
    // Qt hands a drag to the nearest ancestor that accepts drops, and so does this climb; the
    // widget aimed at is often a mere label inside the drop zone.
    QWidget* taker = target;
    while (taker && !taker->acceptDrops())
        taker = taker->parentWidget();
    if (!taker)
        return false;
    // Lives on the stack, which is enough because sendEvent() returns only after the handler has
    // run. A handler that works later must have copied the paths by then.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // The point stays the middle of the target, expressed in the taker's coordinates by way of
    // their common window, for takers that treat their areas differently.
    const QPoint at = target->mapTo(taker->window(), target->rect().center());
    const QPoint inTaker = taker->mapFrom(taker->window(), at);
    QDragEnterEvent enter(inTaker, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(taker, &enter);
    // As in a real drag, a widget that refuses the enter event gets neither the move nor the drop.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(inTaker, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(taker, &move);
    QDropEvent dropped(QPointF(inTaker), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(taker, &dropped);
    return dropped.isAccepted();
}

// For texts whose end varies, such as a count or an amount: the whole text is returned for the
// test to examine. The roots' own texts are not looked at, only those of the widgets inside them.
QString textStartingWith(const QString& prefix, QWidget* within, int timeout)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            const QList<QWidget*> roots = within ? QList<QWidget*>{within} : windows();
            for (QWidget* root : roots) {
                for (QWidget* child : root->findChildren<QWidget*>()) {
                    if (!reallyVisible(child))
                        continue;
                    // A painted text is read by its accessible name.
                    const QStringList texts = shownTexts(child) << child->accessibleName();
                    for (const QString& shown : texts) {
                        if (shown.startsWith(prefix)) {
                            found = shown;
                            return true;
                        }
                    }
                }
            }
            return false;
        },
        timeout);
    if (found.isEmpty())
        qWarning().noquote() << "Drive: no text starts with" << prefix;
    return found;
}

// Does nothing when no window is shown. If the window does not become active within two seconds,
// the key is sent all the same.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QList<QWidget*> shown = windows();
    if (shown.isEmpty())
        return;
    // The keyboard speaks to the window in front: it is made the active one first, as a person's click would.
    QWidget* window = shown.first();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
    }
    // A key goes to the widget that has the window's focus, and to the window itself when none
    // has, so that its own key handling can still answer.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

namespace {

// Scrolls every visible area inside the given widget, nested ones included, but not the widget
// itself if it is one. Unlike in the lookups, within must not be null here.
void scrollAll(QWidget* within, bool toTop)
{
    // Pending layouts are carried out first, because a bar's maximum is right only once the page
    // has its final height; the second call settles what the scrolling set off.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (auto* area : within->findChildren<QAbstractScrollArea*>()) {
        if (!reallyVisible(area))
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(toTop ? bar->minimum() : bar->maximum());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

void scrollToTop(QWidget* within)
{
    scrollAll(within, true);
}

void scrollToBottom(QWidget* within)
{
    scrollAll(within, false);
}

} // namespace Drive
