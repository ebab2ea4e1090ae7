#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

namespace BillingService {
struct NumberingServer;
}
class AppUpdater;
class AuthStore;
class Clock;
class Panels;
class SecretStore;
class Settings;
class SyncEngine;
class UpdateCheck;
class Workspace;

// The application's services that the screens below the window take, made once by the assembly and handed down from
// the window to each screen's constructor. The services outlive every screen. Fields are set by name: the
// constructor keeps them from being filled in by position, where a trailing "{}" would silently blank the timer.
struct AppServices {
    AppServices() = default;

    // Runs the action once after the delay, unless the context object is gone by then.
    using Delay = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> action)>;

    // The delay of a real timer.
    static Delay timerDelay()
    {
        return [](std::chrono::milliseconds wait, QObject* context, std::function<void()> action) {
            QTimer::singleShot(wait, context, std::move(action));
        };
    }

    AuthStore* auth = nullptr;
    Settings* settings = nullptr;
    // The application folder, which holds a folder per library; each scope opens its own library there. Empty where
    // no library is assembled.
    QString applicationFolder = {};
    // The user's check for a newer version; none where no update check is assembled.
    AppUpdater* updater = nullptr;
    // Hands an address to the desktop, which opens a web address in the browser or a folder in the file manager.
    std::function<void(const QUrl&)> openUrl = {};
    // Where the session token is kept; none where no session is assembled.
    SecretStore* secrets = nullptr;
    // The periodic check for a newer version; none where no update check is assembled.
    UpdateCheck* updateCheck = nullptr;
    // The timers of the main window; a real timer unless a test gives its own. The window puts the real timer back
    // where this was emptied.
    Delay delay = timerDelay();
    // The file panels, the desktop and the clock; the window's own dialogs, the desktop's handlers and the system
    // clock when none is given.
    Panels* panels = nullptr;
    Workspace* workspace = nullptr;
    const Clock* clock = nullptr;
    // The window's alert "Opération impossible" with a failure's message; none where no window is assembled.
    std::function<void(const QString& message)> alert = {};
    // The account's synchronisation; none in the local mode.
    SyncEngine* sync = nullptr;
    // How long a second of the synchronisation's plan (its pauses after refusals, its checks of the server) lasts, in
    // seconds; the whole-application tests compress it.
    double syncTimeScale = 1.0;

    // The account server as a validation reaches it with the session's token: a credit note waits there for the
    // account's synchronisation to bring the library up to date, when there is one and it still runs then.
    BillingService::NumberingServer numberingServer(const QString& token) const;
};
