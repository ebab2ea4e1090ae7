#pragma once

#include "Workspace.h"

// The desktop's own handlers (xdg-open through Qt), the file manager's D-Bus interface to show an item selected
// (org.freedesktop.FileManager1), and the application's clipboard. Needs a QGuiApplication.
class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    // Asks the file manager to show the item; when no file manager answers, opens the folder that holds it.
    void reveal(const QString& path) override;
    void copyToClipboard(const QString& text) override;
};
