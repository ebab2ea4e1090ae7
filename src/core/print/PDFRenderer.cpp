/*
 * Draws page views into a PDF through a QSaveFile, so that the target path changes only at a
 * successful commit. The export functions wait for a path from the save panel, then go through the
 * same writePages that the direct calls use, and open the result afterwards. In writePages the
 * bytes run from QPainter through QPdfWriter and CheckedDevice into the save file. The commit
 * comes last, once painter and writer have ended and the device reports no refused write.
 */
#include "PDFRenderer.h"

#include "platform/Panels.h"
#include "platform/SafeName.h"
#include "platform/Workspace.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace PDFRenderer {

namespace {

// A PDF without a page, which the PDF writer cannot make: a catalogue and an empty page tree.
QByteArray emptyDocument()
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position of each object, so it is noted before
        // the object is appended. The header is 9 bytes long, so object 1 gets the entry
        // "0000000009 00000 n ".
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Passes the PDF writer's bytes on to the file and remembers a refused write, which the writer itself ignores.
class CheckedDevice final : public QIODevice {
public:
    explicit CheckedDevice(QIODevice& target) : m_target(target) { open(QIODevice::WriteOnly); }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // A short write counts as a failure too. Once set, the flag stays set and later bytes are
        // refused, so a gap in the file cannot be followed by more output.
        if (m_failed || m_target.write(data, length) != length) {
            m_failed = true;
            return -1;
        }
        return length;
    }

private:
    QIODevice& m_target;
    bool m_failed = false;
};

// The pages, size and name are taken by value because they must survive the wait for the panel.
// The panels and workspace are only referenced and have to outlive the task.
QCoro::Task<FileResult<void>> exportWith(
    QList<PageView> pages, QSizeF size, QString defaultName, Panels& panels, Workspace& workspace)
{
    Panels::SaveRequest request;
    request.suggestedName = SafeName::clean(defaultName);
    request.confirmLabel = QStringLiteral("Exporter");
    request.fileTypes = {Panels::FileType::pdf};
    const std::optional<QString> path = co_await panels.save(request);
    if (!path || path->isEmpty())
        co_return FileResult<void>();
    FileResult<void> written = writePages(pages, size, *path);
    // The file is opened only after a successful write, since written is false when it holds an
    // error.
    if (written && !workspace.openFile(*path))
        co_return FileError{FileError::Code::writtenNotOpened, *path};
    co_return written;
}

} // namespace

FileResult<void> write(const PageView& page, const QSizeF& size, const QString& path)
{
    return writePages({page}, size, path);
}

FileResult<void> writePages(const QList<PageView>& pages, const QSizeF& size, const QString& path)
{
    QSaveFile file(path);
    return writePages(pages, size, file);
}

FileResult<void> writePages(const QList<PageView>& pages, const QSizeF& size, QSaveFile& file)
{
    const FileError failure{FileError::Code::cannotWrite, file.fileName()};
    if (!file.open(QIODevice::WriteOnly))
        return failure;
    if (pages.isEmpty()) {
        const QByteArray bytes = emptyDocument();
        if (file.write(bytes) != bytes.size() || !file.commit())
            return failure;
        return {};
    }
    // Declared outside the block so that it outlives the writer, which still sends bytes while it
    // finishes the document.
    CheckedDevice device(file);
    {
        QPdfWriter writer(&device);
        // At 72 dots per inch one painter unit is one point, so layout coordinates need no
        // scaling.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Mervalon"));
        writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            return failure;
        painter.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The writer starts with its first page already there; a new one is needed only from
            // the second view on.
            if (i > 0 && !writer.newPage())
                return failure;
            const DisplayList list = pages[i].layout(size);
            // The page is white whatever the view draws.
            painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
            list.paint(painter);
        }
        if (!painter.end())
            return failure;
    }
    // Checked after the block, when the writer has sent its last bytes. The early returns above
    // need no cancel: a QSaveFile destroyed without a commit discards what was written.
    if (device.failed()) {
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return failure;
    return {};
}

QCoro::Task<FileResult<void>> exportPage(
    PageView page, QSizeF size, QString defaultName, Panels& panels, Workspace& workspace)
{
    return exportWith({std::move(page)}, size, std::move(defaultName), panels, workspace);
}

QCoro::Task<FileResult<void>> exportPages(
    QList<PageView> pages, QSizeF size, QString defaultName, Panels& panels, Workspace& workspace)
{
    return exportWith(std::move(pages), size, std::move(defaultName), panels, workspace);
}

} // namespace PDFRenderer
