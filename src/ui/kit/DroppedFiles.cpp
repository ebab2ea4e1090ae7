/*
 * Filters the URLs of a drag or a drop down to local paths; both handlers share that filter, so
 * they agree on what can be taken.
 */
#include "DroppedFiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace DroppedFiles {

QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool acceptDrag(QDropEvent* event)
{
    if (localPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    // The action is set before accepting: the source may propose a move, after which it could
    // remove its own files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

QStringList takeDrop(QDropEvent* event)
{
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return paths;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return paths;
}

} // namespace DroppedFiles
