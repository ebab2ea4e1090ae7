#include "KeyboardFocus.h"

#include "kit/FocusAnnouncement.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>

namespace KeyboardFocus {

namespace {

const QString filterName = QStringLiteral("keyboardFocus");

void polish(QObject* widget)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setTabChangesFocus(true);
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        rich->setTabChangesFocus(true);
    else if (auto* area = qobject_cast<QScrollArea*>(widget))
        area->setFocusPolicy(Qt::NoFocus);
}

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
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                opened(dialog);
            break;
        case QEvent::Hide:
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                closed(dialog);
            break;
        case QEvent::WindowActivate:
            if (const QPointer<QWidget> opener = m_returning.take(watched))
                giveBack(opener);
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
        if (!focused && dialog->parentWidget())
            focused = dialog->parentWidget()->window();
        if (focused && focused->window() != dialog)
            m_openers.insert(dialog, focused);
    }

    void closed(QDialog* dialog)
    {
        const QPointer<QWidget> opener = m_openers.take(dialog);
        if (!opener || !opener->isVisible())
            return;
        QWidget* window = opener->window();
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
    static void giveBack(QWidget* opener)
    {
        if (!opener->isVisible() || !opener->isEnabled() || opener->focusPolicy() == Qt::NoFocus)
            return;
        if (!opener->hasFocus())
            opener->setFocus(Qt::ActiveWindowFocusReason);
        if (opener->hasFocus())
            FocusAnnouncement::widget(QApplication::focusWidget());
    }

    QHash<QObject*, QPointer<QWidget>> m_openers;
    QHash<QObject*, QPointer<QWidget>> m_returning;
};

} // namespace

void install(QApplication& application)
{
    if (application.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new Filter(&application));
}

} // namespace KeyboardFocus
