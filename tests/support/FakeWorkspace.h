#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A desktop that opens nothing and remembers what it was asked to open, show or copy. It answers that links and
// files were opened, or, with opens off, that nothing could open them.
class FakeWorkspace final : public Workspace {
public:
    bool opens = true;
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    QStringList revealed;
    QStringList clipboard; // every text copied, the last one on top

    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return opens;
    }
    bool openFile(const QString& path) override
    {
        openedFiles.append(path);
        return opens;
    }
    void reveal(const QString& path) override { revealed.append(path); }
    void copyToClipboard(const QString& text) override { clipboard.append(text); }
};
