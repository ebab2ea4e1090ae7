#pragma once

#include <QUrl>

#include <functional>

class AppUpdater;
class AuthStore;
class Settings;

// What the screens below the window take of the application's services, handed down from the window to each
// screen's constructor. The services outlive every screen.
struct AppEnvironment {
    AuthStore* auth = nullptr;
    Settings* settings = nullptr;
    // The user's check for a newer version; none where no update check is assembled.
    AppUpdater* updater = nullptr;
    // Hands an address to the desktop, which opens a web address in the browser.
    std::function<void(const QUrl&)> openUrl;
};
