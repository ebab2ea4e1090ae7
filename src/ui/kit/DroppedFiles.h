#pragma once

#include <QStringList>

class QMimeData;

// What a drop from the file manager brings: the paths of its local file addresses, in their order; any other
// address is left out.
namespace DroppedFiles {

QStringList localPaths(const QMimeData* data);

} // namespace DroppedFiles
