/*
 * Writes small PDF files into temporary folders and checks the returned results together with what
 * is left on disk. Some tests hand the renderer a path or a save file directly and read the output
 * back, partly with command-line PDF tools that may be absent. The export tests go through a fake
 * save panel and a fake workspace instead: the panel's answer has to be queued before the export
 * starts, and the two fakes record what was asked and opened. Failures are expected as error
 * values carrying a code.
 */
#include "Await.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"

#include "print/Layout.h"
#include "print/PDFRenderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a page with one word at a fixed place. The lambda captures the word by value, so the view
// stays valid after the argument is gone.
PageView pageSaying(const QString& word)
{
    return PageView([word](const QSizeF& size) {
        DisplayList list;
        list.size = size;
        Layout::text(word, {.size = 30})->place(QRectF(100, 100, 300, 60), list);
        return list;
    });
}

// Only standard output comes back, after at most 60 seconds. A program that cannot start yields an
// empty string, which then fails the caller's check on the text.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A save file whose disk fails after some bytes, as a full disk would.
class FailingSaveFile final : public QSaveFile {
public:
    FailingSaveFile(const QString& name, qint64 bytesBeforeFailure) : QSaveFile(name), m_left(bytesBeforeFailure) { }

protected:
    // A block larger than the remaining budget is refused whole with -1, QIODevice's sign of a
    // write error, and never reaches QSaveFile. With 200 bytes left, a block of 150 passes and
    // leaves 50, then one of 60 fails.
    qint64 writeData(const char* data, qint64 length) override
    {
        if (length > m_left)
            return -1;
        m_left -= length;
        return QSaveFile::writeData(data, length);
    }

private:
    // Bytes still accepted; it shrinks only on blocks that are let through.
    qint64 m_left;
};

} // namespace

class TestPDFRenderer : public QObject {
    Q_OBJECT

private slots:
    void pagesInOrder()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("trois.pdf"));
        QVERIFY(PDFRenderer::writePages({pageSaying(QStringLiteral("Premier")), pageSaying(QStringLiteral("Deuxième")),
                                            pageSaying(QStringLiteral("Troisième"))},
            PDFRenderer::a4, path)
                    .ok());
        // Given a page range, pdfinfo prints one box line per page. The range runs past the third
        // page and is cut to the real page count.
        const QString info = run(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9"),
                QStringLiteral("-box"), path});
        // The runs of spaces reproduce pdfinfo's column layout, so they must stay exactly as they
        // are.
        QVERIFY(info.contains(QStringLiteral("Pages:           3")));
        for (int page = 1; page <= 3; ++page)
            QVERIFY(
                info.contains(QStringLiteral("Page    %1 MediaBox:      0.00     0.00   595.00   842.00").arg(page)));
        QStringList words;
        // Extracting one page at a time ties each word to its page number. Trimming removes the
        // line ends and the form feed that pdftotext puts after a page.
        for (int page = 1; page <= 3; ++page)
            words.append(run(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
                    QStringLiteral("-")})
                             .trimmed());
        QCOMPARE(
            words, (QStringList{QStringLiteral("Premier"), QStringLiteral("Deuxième"), QStringLiteral("Troisième")}));
    }

    void missingFolder()
    {
        QTemporaryDir folder;
        // The folder "absent" is never created, and the renderer is expected to report that rather
        // than create it.
        const QString path = folder.filePath(QStringLiteral("absent/doc.pdf"));
        const FileResult<void> result = PDFRenderer::write(pageSaying(QStringLiteral("x")), PDFRenderer::a4, path);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, FileError::Code::cannotWrite);
        QVERIFY(!QFile::exists(path));
    }

    // A device that fails in the middle of the document leaves the file that was there untouched.
    void failingDevice_data()
    {
        QTest::addColumn<qint64>("bytes");
        // With a budget of 0 the first non-empty write fails. In the other rows the block that
        // fails depends on how the PDF output is split into writes.
        QTest::newRow("at once") << qint64(0);
        QTest::newRow("after the header") << qint64(200);
        QTest::newRow("mid-document") << qint64(4000);
    }

    void failingDevice()
    {
        QFETCH(qint64, bytes);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("doc.pdf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        // QSaveFile writes to a temporary file beside the target and replaces the target only on
        // commit, so the old content survives as long as a failed document is not committed.
        FailingSaveFile file(path, bytes);
        const FileResult<void> result = PDFRenderer::writePages(
            {pageSaying(QStringLiteral("un")), pageSaying(QStringLiteral("deux"))}, PDFRenderer::a4, file);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, FileError::Code::cannotWrite);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
        // The save file object is still alive here, so its destructor cannot have tidied up: the
        // temporary file must already be gone when writePages() returns.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.pdf")});
    }

    void noPage()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("vide.pdf"));
        // An empty list is not an error; it gives a document of zero pages. This is checked before
        // the skip, so it is tested even without qpdf.
        QVERIFY(PDFRenderer::writePages({}, PDFRenderer::a4, path).ok());
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QSKIP("qpdf is not installed");
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}).trimmed(), QStringLiteral("0"));
    }

    // No answer is queued in the panels, which stands for a user who cancels. That counts as
    // success: one request was made, and nothing is opened.
    void exportCancelled()
    {
        FakePanels panels;
        FakeWorkspace workspace;
        const FileResult<void> result = Await::result(PDFRenderer::exportPage(
            pageSaying(QStringLiteral("x")), PDFRenderer::a4, QStringLiteral("F2026/1 — A.pdf"), panels, workspace));
        QVERIFY(result.ok());
        QCOMPARE(panels.saveRequests().size(), 1);
        const Panels::SaveRequest& request = panels.saveRequests().first();
        // A "/" of the suggested name would make a folder of it.
        QCOMPARE(request.suggestedName, QStringLiteral("F2026-1 — A.pdf"));
        QCOMPARE(request.confirmLabel, QStringLiteral("Exporter"));
        QCOMPARE(request.fileTypes, QList<Panels::FileType>{Panels::FileType::pdf});
        QVERIFY(workspace.openedFiles.isEmpty());
    }

    void exportWritesThenOpens()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("export.pdf"));
        FakePanels panels;
        FakeWorkspace workspace;
        panels.answerSave(path);
        const FileResult<void> result
            = Await::result(PDFRenderer::exportPages({pageSaying(QStringLiteral("a")), pageSaying(QStringLiteral("b"))},
                PDFRenderer::a4, QStringLiteral("doc.pdf"), panels, workspace));
        QVERIFY(result.ok());
        QVERIFY(QFileInfo(path).size() > 0);
        // The file opened is the one at the path chosen in the panel, not the suggested "doc.pdf".
        QCOMPARE(workspace.openedFiles, QStringList{path});
    }

    // Without a program for PDF files the export is kept, and the user is told where it was written.
    void aWrittenFileThatNothingOpensSaysWhereItIs_data()
    {
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 1;
        QTest::newRow("two pages") << 2;
    }
    void aWrittenFileThatNothingOpensSaysWhereItIs()
    {
        QFETCH(int, pages);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("F2026-0001 — Lambert.pdf"));
        FakePanels panels;
        FakeWorkspace workspace;
        // The workspace still records the attempt but reports failure, so openedFiles holds the
        // path below even though nothing opened.
        workspace.opens = false;
        panels.answerSave(path);
        // Fills the list with as many copies of one view as the row asks for.
        const QList<PageView> views(pages, pageSaying(QStringLiteral("a")));
        const FileResult<void> result = Await::result(
            PDFRenderer::exportPages(views, PDFRenderer::a4, QStringLiteral("doc.pdf"), panels, workspace));
        QVERIFY(!result.ok());
        // The error carries the path as well as the code, because the message shown to the user is
        // built from it.
        QCOMPARE(result.error(), (FileError{FileError::Code::writtenNotOpened, path}));
        QCOMPARE(result.error().message(),
            QStringLiteral("Le fichier est enregistré dans «\u00A0%1\u00A0», mais aucune application n'a pu l'ouvrir.")
                .arg(path));
        QCOMPARE(workspace.openedFiles, QStringList{path});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The PDF signature at the start shows that the written file was kept rather than removed
        // after the failed opening.
        QVERIFY(written.readAll().startsWith("%PDF-"));
    }

    void exportFailureOpensNothing()
    {
        QTemporaryDir folder;
        FakePanels panels;
        FakeWorkspace workspace;
        // The panel accepts this path, but its folder does not exist, so the failure comes at the
        // writing step and the workspace must not be reached.
        panels.answerSave(folder.filePath(QStringLiteral("absent/export.pdf")));
        const FileResult<void> result = Await::result(PDFRenderer::exportPage(
            pageSaying(QStringLiteral("a")), PDFRenderer::a4, QStringLiteral("doc.pdf"), panels, workspace));
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, FileError::Code::cannotWrite);
        QVERIFY(workspace.openedFiles.isEmpty());
    }
};

// The application object is created before the tests because their pages lay out text, and it
// outlives them.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestPDFRenderer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PDFRenderer.moc"
