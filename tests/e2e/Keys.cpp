/*
 * Works the program through the keyboard alone, so that a test reaches each control by Tab and
 * uses it with Space, Return, the arrows or typed characters. The text, button and field helpers
 * look widgets up through Drive, then go to them with the tabTo overloads, which all end in the
 * one taking a predicate. What passes from one step to the next is Qt's own focus, read afresh
 * rather than kept here. Apart from that, MouseWatch counts the mouse events delivered while it
 * lives.
 */
#include "Keys.h"

#include "Drive.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace Keys {

namespace {

// More stops than any window of the program has: past it, Tab has gone round without finding the control.
constexpr int mostStops = 250;

// The focused widget comes first, then the modal window, which blocks the active window behind it.
// Null when the application has none of them, so callers check it.
QWidget* keyTarget()
{
    if (QWidget* widget = QApplication::focusWidget())
        return widget;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString where()
{
    QWidget* widget = focused();
    if (!widget)
        return QStringLiteral("nowhere");
    return QStringLiteral("%1 \"%2\" in \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), Drive::shownTexts(widget).join(u'/'),
            widget->window()->windowTitle());
}

} // namespace

// Installed on the application, the filter sees events for every widget, and sees one again when
// an ignored event is passed on to the parent. The count is thus of deliveries, not of clicks.
MouseWatch::MouseWatch()
{
    qApp->installEventFilter(this);
}

MouseWatch::~MouseWatch()
{
    qApp->removeEventFilter(this);
}

bool MouseWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        ++m_count;
        m_last = QString::fromLatin1(watched->metaObject()->className()) + u' ' + watched->objectName();
        break;
    default:
        break;
    }
    // False lets the event go on to its receiver, so watching changes nothing.
    return false;
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget* target = keyTarget())
        QTest::keyClick(target, key, modifiers);
}

void typeOver(const QString& text)
{
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    // Looked up once, after the clearing keys: the whole text goes to this widget even if the
    // focus moves meanwhile.
    QWidget* target = keyTarget();
    if (!target)
        return;
    // Qt's keystrokes stop at ASCII: other characters are typed as a keyboard layout gives them, as text.
    for (const QChar character : text) {
        // An "e" (0x65) goes as a key click, an "é" (0xE9) as an event that carries the text
        // without a known key.
        if (character.unicode() < 0x80)
            QTest::keyClick(target, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

bool isOn(const QWidget* widget)
{
    // A composite control counts as reached when the focus is on a child, such as the line edit
    // inside an editable combo box.
    const QWidget* now = focused();
    return widget && now && (now == widget || widget->isAncestorOf(now));
}

// The wait's result is ignored: Tab is tried even if nothing matched in time. The focus is tested
// before each Tab, so a control that already has it is returned without a keystroke.
QWidget* tabTo(const std::function<bool(QWidget*)>& wanted, bool forward)
{
    // As a person waits for the control to show before going to it.
    (void)QTest::qWaitFor(
        [&wanted] {
            QWidget* window = keyTarget() ? keyTarget()->window() : nullptr;
            if (!window)
                return false;
            const QList<QWidget*> all = window->findChildren<QWidget*>();
            return std::any_of(all.begin(), all.end(),
                [&wanted](QWidget* widget) { return widget->isVisible() && widget->isEnabled() && wanted(widget); });
        },
        Drive::patience);
    QStringList visited;
    for (int step = 0; step < mostStops; ++step) {
        QCoreApplication::processEvents();
        // Only the first 40 stops go into the warning; the search itself goes on to mostStops.
        if (step < 40)
            visited << where();
        if (QWidget* now = focused()) {
            // Climbs from the focused widget to just below its window, so the widget returned may
            // be an ancestor of the one that has the focus.
            for (QWidget* part = now; part && !part->isWindow(); part = part->parentWidget()) {
                if (wanted(part))
                    return part;
            }
        }
        press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    }
    qWarning().noquote() << "Keys: Tab went round without reaching the control; it went through"
                         << visited.join(QStringLiteral(" > "));
    return nullptr;
}

QWidget* tabTo(const QString& text, bool forward)
{
    QWidget* found = tabTo([&text](QWidget* widget) { return Drive::shows(widget, text); }, forward);
    if (!found)
        qWarning().noquote() << "Keys: no stop shows" << text;
    return found;
}

bool tabTo(const QWidget* widget, bool forward)
{
    return widget && tabTo([widget](QWidget* part) { return part == widget; }, forward);
}

bool press(const QString& button)
{
    auto* wanted = Drive::find<QAbstractButton>(button);
    if (!wanted)
        return false;
    // Of an exclusive group (segments, radio buttons) only the checked button is a stop; the arrows go through the
    // group, and choose as they go.
    QButtonGroup* group = wanted->group() && wanted->group()->exclusive() ? wanted->group() : nullptr;
    // Any button of the exclusive group will do as a stop, since Tab may land on a sibling of the
    // wanted one.
    QWidget* found = tabTo([wanted, group](QWidget* widget) {
        const auto* other = qobject_cast<QAbstractButton*>(widget);
        return widget == wanted || (other && group && other->group() == group);
    });
    if (!found)
        return false;
    // With three buttons and the first one focused, two presses reach the third; the group's size
    // bounds the loop if the arrows never get there.
    for (int step = 0; group && !isOn(wanted) && step < int(group->buttons().size()); ++step)
        press(Qt::Key_Right);
    if (!isOn(wanted))
        return false;
    // A button outside such a group always needs Space. Within one, an arrow has normally checked
    // the button already, and a checked button is left as it is.
    if (!group || !wanted->isChecked())
        press(Qt::Key_Space);
    return true;
}

bool fill(const QString& field, const QString& text, QWidget* within)
{
    // A short first look, for a field that shows the text itself. When the text turns out to be on
    // a button or on something that takes no focus, such as a label, the field beside it is looked
    // up instead.
    QWidget* target = Drive::find(field, within, 2000);
    if (!target || qobject_cast<QAbstractButton*>(target) || target->focusPolicy() == Qt::NoFocus)
        target = Drive::field(field, within);
    if (!tabTo(target))
        return false;
    typeOver(text);
    return true;
}

bool choose(QWidget* comboBox, const QString& item)
{
    auto* combo = qobject_cast<QComboBox*>(comboBox);
    if (!combo || !tabTo(combo))
        return false;
    const int wanted = combo->findText(item);
    if (wanted < 0)
        return false;
    // From index 1 to index 4 this takes three Downs. The index is read again after each key, and
    // the item count bounds the loop.
    for (int step = 0; combo->currentIndex() != wanted && step < combo->count(); ++step)
        press(combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    return combo->currentIndex() == wanted;
}

bool pick(const QString& action)
{
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) && menu->isVisible(); },
            Drive::patience))
        return false;
    for (int step = 0; step <= menu->actions().size(); ++step) {
        QTest::keyClick(menu, Qt::Key_Down);
        // The mnemonic's ampersand is dropped before comparing, so "&Open" matches "Open"; the
        // match is otherwise exact.
        if (const QAction* active = menu->activeAction(); active && active->text().remove(u'&') == action) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    return false;
}

bool pressAndPick(const QString& button, const QString& action)
{
    QWidget* opener = tabTo(
        [&button](QWidget* widget) { return qobject_cast<QAbstractButton*>(widget) && Drive::shows(widget, button); });
    if (!opener)
        return false;
    // The menu may hold the key until it closes: the action is picked from inside it.
    const auto picked = std::make_shared<std::optional<bool>>();
    // Queued before the key is pressed, so it runs in the menu's own event loop if the press
    // blocks, or in the wait below if it does not. The shared result stays valid even if the wait
    // ends first, and is empty until pick has returned.
    QTimer::singleShot(0, opener, [picked, action] { *picked = pick(action); });
    press(Qt::Key_Space);
    return QTest::qWaitFor([picked] { return picked->has_value(); }, Drive::patience) && picked->value();
}

bool activateRow(const QString& text)
{
    // The view must already have the focus; nothing here goes to it.
    auto* view = qobject_cast<QAbstractItemView*>(focused());
    if (!view || !view->model())
        return false;
    const QModelIndexList hits = view->model()->match(
        view->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchContains | Qt::MatchRecursive);
    if (hits.isEmpty())
        return false;
    const int wanted = hits.first().row();
    // Without a current index the row is -1, so the first key is Down.
    for (int step = 0; view->currentIndex().row() != wanted && step < view->model()->rowCount(); ++step)
        press(view->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
    if (view->currentIndex().row() != wanted)
        return false;
    // The keyboard's first row is current without being chosen.
    if (!view->selectionModel()->isSelected(view->currentIndex()))
        press(Qt::Key_Space);
    press(Qt::Key_Return);
    return true;
}

QDialog* waitForDialog(const QDialog* other)
{
    QDialog* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The focus must already be inside the dialog, or the next keys would go elsewhere.
            // Passing the dialog already open as other makes this wait for a different one; null
            // when none comes in time.
            if (!modal || modal == other || !modal->isVisible() || !QApplication::focusWidget()
                || QApplication::focusWidget()->window() != modal)
                return false;
            found = modal;
            return true;
        },
        Drive::patience);
    return found;
}

} // namespace Keys
