#pragma once

#include <QStringList>

class QDropEvent;
class QMimeData;

// What a drop from the file manager brings: the paths of its local file addresses, in their order; any other
// address is left out.
namespace DroppedFiles {

QStringList localPaths(const QMimeData* data);

// Accepts a drag (entering or moving) as a copy when it carries local files, ignores it otherwise; true when
// accepted.
bool acceptDrag(QDropEvent* event);

// Takes a drop as a copy and gives its local files; one without any is ignored and gives none.
QStringList takeDrop(QDropEvent* event);

} // namespace DroppedFiles
