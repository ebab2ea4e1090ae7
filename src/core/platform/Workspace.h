#pragma once

#include <QString>
#include <QUrl>

// What the system's desktop does for the application: opening links and files in their applications, showing a
// file in the file manager and the clipboard. Behind an interface so that tests capture what would be opened.
class Workspace {
public:
    virtual ~Workspace() = default;

    // A link in the application of its scheme (web browser, mail, telephone); false when nothing can open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // A file in the application that opens its type; false when nothing can open it.
    virtual bool openFile(const QString& path) = 0;
    // Shows the file or folder selected in the file manager, or at least opens the folder that holds it.
    virtual void reveal(const QString& path) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
};
