#pragma once

#include "PageView.h"

#include "library/FileError.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <QCoroTask>

class Panels;
class QSaveFile;
class Workspace;

// The one PDF writer: page views drawn as vector content with embedded fonts, one view per page, every page's
// media box exactly the size given (the callers pass A4 portrait, 595 × 842 points). A file is written whole or not
// at all: a failure leaves no new file and an existing file as it was.
namespace PDFRenderer {

inline const QSizeF a4(595, 842);

FileResult<void> write(const PageView& page, const QSizeF& size, const QString& path);
FileResult<void> writePages(const QList<PageView>& pages, const QSizeF& size, const QString& path);
// Draws into a save file whose name is set and that is not open yet, and commits it after the last page.
FileResult<void> writePages(const QList<PageView>& pages, const QSizeF& size, QSaveFile& file);

// Asks for a destination with a save panel (PDF only, the suggested name made safe for a file name, the button
// "Exporter"), writes there and opens the written file. A cancelled panel writes and opens nothing and is no error;
// a failed write is returned and nothing is opened; a written file that nothing opens is the error writtenNotOpened,
// which says where it is.
QCoro::Task<FileResult<void>> exportPage(
    PageView page, QSizeF size, QString defaultName, Panels& panels, Workspace& workspace);
QCoro::Task<FileResult<void>> exportPages(
    QList<PageView> pages, QSizeF size, QString defaultName, Panels& panels, Workspace& workspace);

} // namespace PDFRenderer
