#include "KeyboardFocus.h"

#include "kit/FocusAnnouncement.h"
#include "kit/ReadingOrder.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

namespace KeyboardFocus {

namespace {

const QString filterName = QStringLiteral("keyboardFocus");
const char* const placedByCallerProperty = "keyboardPlacedByCaller";

void polish(QObject* widget)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setTabChangesFocus(true);
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        rich->setTabChangesFocus(true);
    else if (auto* area = qobject_cast<QScrollArea*>(widget))
        area->setFocusPolicy(Qt::NoFocus);
}

// Tab brings the page to the control it lands on, however it came there: from outside the page, or to a control
// the page made again after the others, which comes last in Qt's own order of Tab.
void scrollTo(QObject* watched, const QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return;
    for (QWidget* part = widget->parentWidget(); part; part = part->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(part))
            area->ensureWidgetVisible(widget);
    }
}

bool takesKeyboard(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// Where the keyboard was when a dialog opened: the widget, and what held it up to its window, so that a widget gone
// meanwhile is replaced by the nearest control still shown around its place.
struct Place {
    QPointer<QWidget> widget;
    QList<QPointer<QWidget>> around;
    // The dialog's caller puts the keyboard where it wants it: nothing is given back.
    bool leftToCaller = false;

    static Place of(QWidget* widget)
    {
        Place place;
        place.widget = widget;
        for (QWidget* part = widget; part; part = part->isWindow() ? nullptr : part->parentWidget())
            place.around.append(part);
        return place;
    }

    QWidget* window() const
    {
        for (const QPointer<QWidget>& part : around) {
            if (part)
                return part->window();
        }
        return nullptr;
    }

    // The widget itself, or else the first control, in reading order, of the nearest part still shown around it.
    QWidget* target() const
    {
        if (takesKeyboard(widget))
            return widget;
        for (const QPointer<QWidget>& part : around) {
            if (!part || !part->isVisible())
                continue;
            if (takesKeyboard(part))
                return part;
            if (QWidget* first = ReadingOrder::stops(part).value(0))
                return first;
        }
        return nullptr;
    }
};

class Filter final : public QObject {
public:
    explicit Filter(QObject* parent) : QObject(parent) { setObjectName(filterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            polish(watched);
            break;
        case QEvent::FocusIn:
            scrollTo(watched, static_cast<QFocusEvent*>(event));
            break;
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                opened(dialog);
            break;
        case QEvent::Hide:
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                closed(dialog);
            break;
        case QEvent::WindowActivate:
            if (m_returning.contains(watched))
                giveBack(m_returning.take(watched));
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            // The person goes on in the window: what happens next is no longer the dialog's doing.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == m_watched.window())
                stopWatching();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void opened(QDialog* dialog)
    {
        QWidget* focused = QApplication::focusWidget();
        // The window it opens over may not be active yet (no window manager, or one still at work): the keyboard is
        // then where that window will give it on its activation.
        if ((!focused || focused->window() == dialog) && dialog->parentWidget()) {
            QWidget* window = dialog->parentWidget()->window();
            focused = window->focusWidget() ? window->focusWidget() : dialog->parentWidget();
        }
        if (focused && focused->window() != dialog)
            m_openers.insert(dialog, Place::of(focused));
    }

    void closed(QDialog* dialog)
    {
        Place opener = m_openers.take(dialog);
        opener.leftToCaller = dialog->property(placedByCallerProperty).toBool();
        QWidget* window = opener.window();
        if (!window || !window->isVisible())
            return;
        // A popup still open can only be the dialog's (a file name's completions): it would keep the keys, and keep the
        // window from being activated again.
        for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open)
            QApplication::activePopupWidget()->close();
        QWidget* active = QApplication::activeWindow();
        if (active && active != dialog && active != window)
            return;
        if (active == window) {
            giveBack(opener);
            return;
        }
        // A window manager activates the window at its own pace; the keyboard goes back once it has.
        m_returning.insert(window, opener);
        window->activateWindow();
    }

    // Qt announces a new focus widget, not the one the window kept while the dialog was open: a screen reader would
    // stay silent until another window opened and closed.
    void giveBack(const Place& opener)
    {
        if (opener.leftToCaller)
            return;
        if (takesKeyboard(opener.widget)) {
            giveTo(opener.widget);
            return;
        }
        // Looked for once the closing is over: what was around the opener may be going with the dialog.
        QTimer::singleShot(0, this, [this, opener] {
            QWidget* window = opener.window();
            if (window && QApplication::activeWindow() == window) {
                if (QWidget* target = opener.target())
                    giveTo(target);
            }
        });
    }

    void giveTo(QWidget* target)
    {
        place(target);
        // What closing the dialog does may still remove the widget (a button replaced by the file it added).
        stopWatching();
        m_watched = Place::of(target);
        m_watching
            = connect(target, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &Filter::replaceLost); });
    }

    void stopWatching()
    {
        disconnect(m_watching);
        m_watched = {};
    }

    void replaceLost()
    {
        QWidget* window = m_watched.window();
        const QWidget* focused = QApplication::focusWidget();
        if (!window || QApplication::activeWindow() != window || (focused && focused->isVisible()))
            return;
        if (QWidget* target = m_watched.target())
            place(target);
        stopWatching();
    }

    static void place(QWidget* target)
    {
        if (!target->hasFocus())
            target->setFocus(Qt::ActiveWindowFocusReason);
        if (target->hasFocus())
            FocusAnnouncement::widget(QApplication::focusWidget());
    }

    QHash<QObject*, Place> m_openers;
    QHash<QObject*, Place> m_returning;
    Place m_watched;
    QMetaObject::Connection m_watching;
};

} // namespace

void install(QApplication& application)
{
    if (application.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new Filter(&application));
}

void placedByCaller(QDialog& dialog)
{
    dialog.setProperty(placedByCallerProperty, true);
}

} // namespace KeyboardFocus
