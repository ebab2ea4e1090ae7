#include "ScreenFit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// What a desktop's title bar takes above a window that has not been shown yet.
constexpr int titleBar = 32;

const char* const wantedProperty = "screenFitWanted";

// Fits the window again each time it is shown, and places it over the window it belongs to. The place is set here,
// before the dialog's own show handling: a window moved there is no longer centred by Qt, and without a window
// manager nothing else would place it.
class Refit final : public QObject {
public:
    explicit Refit(QWidget* window) : QObject(window), m_window(window) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->setFixedSize(ScreenFit::fitted(ScreenFit::wantedSize(m_window), m_window));
            ScreenFit::centreOnParent(m_window);
        }
        return false;
    }

private:
    QWidget* m_window;
};

// Qt places a dialog it shows against a frame it guesses, which is not there without a window manager; this places it
// first, which stops Qt's own placing.
class DialogPlacer final : public QObject {
public:
    explicit DialogPlacer(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("dialogPlacer")); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && !ScreenFit::wantedSize(dialog).isValid())
                ScreenFit::centreOnParent(dialog);
        }
        return false;
    }
};

// The window manager tells of the frame it drew by moving the window into it, or by activating the window; only then
// does the window's frame geometry hold it.
class FrameWatch final : public QObject {
public:
    FrameWatch(QWidget* window, std::function<void()> refit)
        : QObject(window), m_window(window), m_refit(std::move(refit))
    {
        if (window->isVisible())
            m_seen = ScreenFit::frame(window);
    }

    // Not on Show: the window is fitted as it is shown, and its layout has not run yet.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            if (watched == m_window && m_window->isVisible())
                check();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void check()
    {
        const QMargins now = ScreenFit::frame(m_window);
        if (m_seen && *m_seen == now)
            return;
        m_seen = now;
        m_refit();
    }

    QWidget* m_window;
    std::function<void()> m_refit;
    std::optional<QMargins> m_seen;
};

const QWidget* placedWindow(const QWidget* widget)
{
    for (const QWidget* at = widget ? widget->window() : nullptr; at;
         at = at->parentWidget() ? at->parentWidget()->window() : nullptr) {
        if (at->isVisible())
            return at;
    }
    return widget ? widget->window() : nullptr;
}

} // namespace

namespace ScreenFit {

QRect availableArea(const QWidget* widget)
{
    const QWidget* window = placedWindow(widget);
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frame(const QWidget* widget)
{
    for (const QWidget* at = widget ? widget->window() : nullptr; at;
         at = at->parentWidget() ? at->parentWidget()->window() : nullptr) {
        if (!at->isVisible())
            continue;
        const QRect outer = at->frameGeometry();
        const QRect inner = at->geometry();
        if (outer != inner)
            return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom());
        // On the screen without a frame: the desktop draws none (no window manager), and a title bar guessed
        // there would push the windows placed against it off the middle of their parents.
        if (const QWindow* handle = at->windowHandle(); handle && handle->isExposed())
            return {};
    }
    return QMargins(0, titleBar, 0, 0);
}

QSize fitted(QSize wanted, const QRect& area, const QMargins& frame)
{
    if (area.isEmpty())
        return wanted;
    return wanted.boundedTo(area.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
}

QSize fitted(QSize wanted, const QWidget* widget)
{
    return fitted(wanted, availableArea(widget), frame(widget));
}

QPoint inside(const QRect& outer, const QRect& area)
{
    QPoint at = outer.topLeft();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    return at;
}

void fixSize(QWidget* window, QSize wanted)
{
    if (!wantedSize(window).isValid()) {
        window->installEventFilter(new Refit(window));
        onFrameChange(window, [window] {
            window->setFixedSize(fitted(wantedSize(window), window));
            keepInside(window);
        });
    }
    window->setProperty(wantedProperty, wanted);
    window->setFixedSize(fitted(wanted, window));
}

QSize wantedSize(const QWidget* window)
{
    return window->property(wantedProperty).toSize();
}

void centreOnParent(QWidget* window)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && parent->isVisible() && window->isWindow()) {
        QRect placed(QPoint(0, 0), window->size());
        placed.moveCenter(parent->geometry().center());
        // A window's position is that of its frame, taken as wide as the parent's: the desktop draws both alike.
        window->move(placed.topLeft() - (parent->geometry().topLeft() - parent->frameGeometry().topLeft()));
    }
    keepInside(window);
}

void keepInside(QWidget* window)
{
    const QRect area = availableArea(window);
    if (area.isEmpty() || !window->isWindow())
        return;
    const QRect outer = window->geometry().marginsAdded(frame(window));
    const QPoint at = inside(outer, area);
    // A window's position is that of its frame.
    if (at != outer.topLeft())
        window->move(at);
}

void onFrameChange(QWidget* window, std::function<void()> refit)
{
    window->installEventFilter(new FrameWatch(window, std::move(refit)));
}

void centreDialogs(QCoreApplication& application)
{
    if (!application.findChild<QObject*>(QStringLiteral("dialogPlacer"), Qt::FindDirectChildrenOnly))
        application.installEventFilter(new DialogPlacer(&application));
}

} // namespace ScreenFit
