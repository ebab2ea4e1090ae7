/*
 * Drives a file zone and its rows the way a user would: dropping and picking files, then
 * revealing, dragging, exporting and deleting them. Apart from nameLines(), which only measures
 * text, each test opens its own FilesHarness, so no stored file or panel answer passes from one
 * test to the next. Buttons are found by object name and clicked; the outcome is read from the
 * zone's rows, its dialogs, the harness's recorded requests and the files on disk. settle() stands
 * between an action and its check where the outcome may need events or a deferred deletion.
 */
#include "FilesHarness.h"

#include "files/FileDropArea.h"
#include "files/FileNameText.h"
#include "files/FileRow.h"
#include "files/FileZone.h"
#include "kit/FileBadge.h"
#include "kit/IconButton.h"
#include "kit/Theme.h"
#include "library/FileError.h"
#include "model/PendingDeletion.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// A null row becomes a placeholder text, so a failed comparison shows where the hole is instead of
// crashing on it.
QStringList names(const QList<FileRow*>& rows)
{
    QStringList shown;
    for (const FileRow* row : rows)
        shown << (row ? row->file()->originalName() : QStringLiteral("(no row)"));
    return shown;
}

// Runs the pending events, then the deferred deletions. The second call is needed because
// processEvents() leaves deleteLater() requests alone, and a closed dialog would otherwise still
// be there for the next check.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses a button of an open message box by its text.
void answer(QMessageBox* box, const QString& text)
{
    // QVERIFY and QFAIL return from this helper only: they mark the test as failed, but the caller
    // goes on with its next line.
    QVERIFY(box);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

} // namespace

class TestFileZone : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The fonts are loaded before the style is installed and before a widget exists;
        // rowTexts() and nameLines() depend on them for their text widths.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // An empty zone invites a drop; its files replace the invitation, oldest first, and follow the store.
    void emptyThenListed()
    {
        FilesHarness h;
        // The zone lives on the stack and has the harness's window as parent. Declared after h, it
        // is destroyed first and leaves its parent; in the opposite order the window would delete
        // an object it does not own.
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::original, &h.window);
        h.window.show();
        auto* badge = zone.findChild<FileBadge*>(QStringLiteral("zoneBadge"));
        auto* area = zone.findChild<FileDropArea*>();
        QCOMPARE(zone.findChild<QLabel*>(QStringLiteral("zoneTitle"))->text(), QStringLiteral("Fichier d'origine"));
        QCOMPARE(zone.findChild<QLabel*>(QStringLiteral("zoneSubtitle"))->text(),
            QStringLiteral("Lecture brute du calculateur (stock)"));
        QVERIFY(area->isVisible());
        // Compared with a badge built on the spot, so the test follows the badge's own text: false
        // is the look without files, true the look with some.
        QCOMPARE(badge->look().text, FileBadge(FileKind::original, false).look().text);
        QVERIFY(zone.rows().isEmpty());

        // The last argument sets the order in the list: 10 comes before 30. Storing the later file
        // first makes a list kept in arrival order fail.
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("late.bin"), "late", 30);
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("early.bin"), "early", 10);
        // These two have the lowest numbers, 5 and 1, so they would head the list if the zone let
        // in another kind or another owner's files.
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("tuned.bin"), "tuned", 5);
        h.store(FileOwner(h.vehicle), FileKind::original, QStringLiteral("vehicle.bin"), "vehicle", 1);
        settle();
        QCOMPARE(names(zone.rows()), (QStringList{QStringLiteral("early.bin"), QStringLiteral("late.bin")}));
        QVERIFY(!area->isVisible());
        QCOMPARE(badge->look().text, FileBadge(FileKind::original, true).look().text);
    }

    // With the keyboard on it, the empty zone's area is outlined in the accent all along its edge; without, its
    // outline is dashed and muted.
    void focusedAreaIsMarked()
    {
        FilesHarness h;
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::original, &h.window);
        // The window has no layout here, so the zone has to be given a size before its area can be
        // drawn and sampled.
        zone.resize(zone.sizeHint());
        h.window.show();
        // A widget gets the keyboard focus only in an active window; without this wait, hasFocus()
        // below might not become true.
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        auto* area = zone.findChild<FileDropArea*>();
        QVERIFY(area && area->isVisible());
        // Samples the pixel column x = 1, near the left edge, leaving out 12 rows at each end for
        // the corners. A pixel counts when red, green and blue are each within 8 of the accent,
        // which allows for blending at the edge. For an image 100 high, rows 12 to 87 are read and
        // all 76 have to match, so a dashed line fails at its gaps.
        const auto outlined = [area] {
            const QImage shown = area->grab().toImage();
            const QColor accent = Theme::accent();
            int marked = 0;
            const int along = shown.height() - 24;
            for (int y = 12; y < shown.height() - 12; ++y) {
                const QColor at = shown.pixelColor(1, y);
                if (std::abs(at.red() - accent.red()) <= 8 && std::abs(at.green() - accent.green()) <= 8
                    && std::abs(at.blue() - accent.blue()) <= 8)
                    ++marked;
            }
            // Without along > 0, an area exactly 24 high would count as outlined, with 0 pixels
            // marked out of 0.
            return along > 0 && marked == along;
        };
        QVERIFY(!outlined());
        // The focus is given with the Tab reason, as if it had come from the keyboard.
        area->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(area->hasFocus());
        QVERIFY(outlined());
        area->clearFocus();
        QTRY_VERIFY(!area->hasFocus());
        QVERIFY(!outlined());
    }

    // A kind text that names no kind is listed among the other files, with the muted icon.
    void unknownKindIsOther()
    {
        FilesHarness h;
        const auto odd = h.store(FileOwner(h.job), FileKind::other, QStringLiteral("dump.hex"), "x", 1);
        // Set before the zones are built, so they sort the file by this text and not by the kind
        // it was stored with.
        odd->setKindRaw(QStringLiteral("firmware"));
        FileZone other(h.environment(), h.context(), FileOwner(h.job), FileKind::other);
        FileZone modified(h.environment(), h.context(), FileOwner(h.job), FileKind::modified);
        // Read without running events: a zone has its rows as soon as it is constructed.
        QCOMPARE(names(other.rows()), QStringList{QStringLiteral("dump.hex")});
        QVERIFY(modified.rows().isEmpty());
        QCOMPARE(FileZone::color(odd->kind()), Theme::textMuted());
        QCOMPARE(FileZone::color(FileKind::modified), Theme::accent());
        QCOMPARE(FileZone::title(FileKind::modified), QStringLiteral("Fichier tuned (modifié)"));
        QCOMPARE(FileZone::subtitle(FileKind::other), QStringLiteral("Logs, dyno, photos, factures…"));
    }

    // Three files dropped, the second a folder: the first is kept, the alert names the folder, the third is not
    // tried.
    void dropStopsAtFirstFailure()
    {
        FilesHarness h;
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::other, &h.window);
        h.window.show();
        const QString first = h.library.source(QStringLiteral("dyno.pdf"), "pdf");
        // A folder in place of a file makes the copy fail. It stands second, so that there is one
        // file before the failure and one after it.
        const QString folder = h.library.sources() + QStringLiteral("/logs");
        QVERIFY(QDir().mkpath(folder));
        const QString third = h.library.source(QStringLiteral("facture.pdf"), "invoice");
        std::unique_ptr<QMimeData> data(Drop::urls({first, folder, third}));

        QVERIFY(Drop::enter(&zone, data.get()));
        QVERIFY(zone.isTargeted());
        QVERIFY(zone.findChild<FileDropArea*>()->isTargeted());
        QVERIFY(Drop::drop(&zone, data.get()));
        QVERIFY(!zone.isTargeted());
        // Read straight after the drop, without settle(): the files are copied and the rows
        // rebuilt before the drop returns.
        QCOMPARE(names(zone.rows()), QStringList{QStringLiteral("dyno.pdf")});
        QVERIFY(zone.errorAlert());
        QCOMPARE(zone.errorAlert()->windowTitle(), QStringLiteral("Erreur fichier"));
        // The expected message is built with the folder's path, so an alert about one of the other
        // two files would not match.
        QCOMPARE(zone.errorAlert()->text(), (FileError{FileError::Code::cannotRead, folder}.message()));
        QCOMPARE(h.job->files().size(), 1);
        zone.errorAlert()->button(QMessageBox::Ok)->click();
        // The alert goes through a deferred deletion, so zone.errorAlert() is checked for null
        // only after settle().
        settle();
        QVERIFY(!zone.errorAlert());
    }

    // A drag without local files is refused; the highlight comes and goes with a drag of files.
    void dropsWithoutFilesRefused()
    {
        FilesHarness h;
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::original);
        // Text that looks like a path is still not a file: the drag has to carry URLs, and local
        // ones, which rules out the web address below as well.
        auto text = std::make_unique<QMimeData>();
        text->setText(QStringLiteral("/etc/hostname"));
        std::unique_ptr<QMimeData> web(Drop::urls({QStringLiteral("https://example.org/stock.bin")}));
        QVERIFY(!Drop::enter(&zone, text.get()));
        QVERIFY(!Drop::enter(&zone, web.get()));
        QVERIFY(!zone.isTargeted());
        // The drop is sent although the enter was refused, so the zone has to turn the data down
        // at the drop too, without an alert and without storing anything.
        QVERIFY(!Drop::drop(&zone, text.get()));
        QVERIFY(!Drop::drop(&zone, web.get()));
        QVERIFY(h.job->files().isEmpty());
        QVERIFY(!zone.errorAlert());

        std::unique_ptr<QMimeData> files(Drop::urls({h.library.source(QStringLiteral("a.bin"), "a")}));
        QVERIFY(Drop::enter(&zone, files.get()));
        QVERIFY(zone.isTargeted());
        Drop::leave(&zone);
        QVERIFY(!zone.isTargeted());
    }

    // "Ajouter" asks for several files; a cancelled panel changes nothing, a choice is copied in its order.
    void pickFiles()
    {
        FilesHarness h;
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::modified, &h.window);
        h.window.show();
        auto* add = zone.findChild<QPushButton*>(QStringLiteral("addFiles"));
        // No answer has been given to the panels yet, so this click plays the cancelled panel. The
        // request is recorded all the same, and its settings are checked from there.
        add->click();
        settle();
        QCOMPARE(h.panels.openRequests().size(), 1);
        QCOMPARE(h.panels.openRequests().first().confirmLabel, QStringLiteral("Ajouter"));
        QVERIFY(h.panels.openRequests().first().allowsMultiple);
        QVERIFY(!h.panels.openRequests().first().chooseFolders);
        QVERIFY(zone.rows().isEmpty());
        QVERIFY(!zone.errorAlert());

        h.panels.answerOpen(
            {h.library.source(QStringLiteral("stage1.bin"), "1"), h.library.source(QStringLiteral("stage2.bin"), "2")});
        // The still empty area is a second way to the same panel: a click on it takes the answer
        // just prepared.
        zone.findChild<FileDropArea*>()->click();
        settle();
        QCOMPARE(names(zone.rows()), (QStringList{QStringLiteral("stage1.bin"), QStringLiteral("stage2.bin")}));
        // The kind comes from the zone that took the file; nothing in the file's name or content
        // says it.
        QCOMPARE(zone.rows().first()->file()->kind(), FileKind::modified);
    }

    // The row's whole name, over as many lines as it needs; the detail line shows 8 characters of the digest, the help
    // all 64.
    void rowTexts()
    {
        FilesHarness h;
        // The run of 80 letters has no separator to break at and is wider than the 420-pixel
        // window, so the second line has to be cut.
        const QString longName = QStringLiteral("EDC17C64_03L906018JJ_stock_read_by_bench_") + QString(80, u'x')
            + QStringLiteral("_end.bin");
        // The 0 is the file's time on the harness's scale and reads as 1 April 2026, 10:00 in the
        // detail line below; the 1500 bytes read as 2 ko.
        const auto file = h.store(FileOwner(h.job), FileKind::original, longName, QByteArray(1500, 'a'), 0);
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::original, &h.window);
        h.window.resize(420, 300);
        auto* layout = new QVBoxLayout(&h.window);
        layout->addWidget(&zone);
        h.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));
        FileRow* row = zone.rows().first();
        auto* name = row->findChild<FileNameText*>(QStringLiteral("fileName"));
        const QStringList shown = name->shownLines();
        // Two lines at most, the first ending at a separator, the rest cut in the middle down to its extension.
        QCOMPARE(shown.size(), 2);
        // On failure both lines are printed, joined by a bar, since the break depends on the
        // measured font.
        QVERIFY2(longName.startsWith(shown.at(0)) && shown.at(0).endsWith(u'_'), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.at(1).contains(u'…') && shown.at(1).endsWith(QStringLiteral("_end.bin")),
            qPrintable(shown.join(u'|')));
        QCOMPARE(name->toolTip(), longName);
        QCOMPARE(name->accessibleName(), longName);
        // The label has to be at least as tall as its text needs at this width, or the second line
        // would be clipped.
        QVERIFY(name->height() >= name->heightForWidth(name->width()));
        auto* detail = row->findChild<QLabel*>(QStringLiteral("fileDetail"));
        // Broken between its parts only.
        QCOMPARE(detail->text(),
            QStringLiteral("2\u00A0ko · 1\u00A0avr.\u00A02026,\u00A010:00 · SHA\u00A0") + file->sha256().left(8));
        QCOMPARE(detail->toolTip(), QStringLiteral("SHA-256 : ") + file->sha256());
        // SHA-256 gives 32 bytes, hence 64 hexadecimal digits; the detail line shows the first 8
        // of them.
        QCOMPARE(file->sha256().size(), 64);
        QCOMPARE(row->findChild<IconButton*>(QStringLiteral("revealFile"))->toolTip(),
            QStringLiteral("Afficher dans le gestionnaire de fichiers"));
        // Takes the zone out of the layout and the window again, as it belongs to this function's
        // stack and not to the window.
        layout->removeWidget(&zone);
        zone.setParent(nullptr);
    }

    // A name breaks only at its separators, on two lines at most; what two lines cannot hold is cut in the middle.
    void nameLines_data()
    {
        QTest::addColumn<QString>("name");
        // Measuring a sample text gives a width in the font actually loaded, so the rows hold no
        // pixel counts tied to one font.
        QTest::addColumn<QString>("room"); // the text the width is measured on
        QTest::addColumn<QStringList>("lines"); // an empty line: cut in the middle, checked apart
        QTest::newRow("fits") << QStringLiteral("stock_read.bin") << QStringLiteral("stock_read.bin")
                              << QStringList{QStringLiteral("stock_read.bin")};
        // The whole name is wider than the room, but "stock_read" fits, so the dot moves to the
        // second line with its extension.
        QTest::newRow("before the extension") << QStringLiteral("stock_read.bin") << QStringLiteral("stock_read.b")
                                              << QStringList{QStringLiteral("stock_read"), QStringLiteral(".bin")};
        // An underscore stays at the end of the first line, where a dot would go to the next one.
        // The rest, "read.bin", still has to fit the width of "stock_re".
        QTest::newRow("after an underscore") << QStringLiteral("stock_read.bin") << QStringLiteral("stock_re")
                                             << QStringList{QStringLiteral("stock_"), QStringLiteral("read.bin")};
        // Both the hyphen and the space would fit; the break is taken at the last one that does,
        // and the space stays on the first line.
        QTest::newRow("after a space and a hyphen")
            << QStringLiteral("lecture-stock EDC17C50.bin") << QStringLiteral("lecture-stock EDC1")
            << QStringList{QStringLiteral("lecture-stock "), QStringLiteral("EDC17C50.bin")};
        QTest::newRow("the rest cut") << QStringLiteral("Sprinter_519_EDC17CP57_lecture_origine_OBD_2026-03-12.bin")
                                      << QStringLiteral("Sprinter_519_EDC17")
                                      << QStringList{QStringLiteral("Sprinter_519_"), QString()};
        // The only separator is the dot, and the text before it is already too wide. There is no
        // break to make, so the name stays on one line, cut in the middle.
        QTest::newRow("no separator fits")
            << QStringLiteral("EDC17CP57LECTUREORIGINE.bin") << QStringLiteral("EDC17CP57") << QStringList{QString()};
    }
    void nameLines()
    {
        QFETCH(QString, name);
        QFETCH(QString, room);
        QFETCH(QStringList, lines);
        const QFont font = Fonts::font(12, Fonts::semibold);
        const int width = QFontMetrics(font).horizontalAdvance(room);
        const QStringList shown = FileNameText::linesAt(name, font, width);
        // Checked before the loop, which reads shown at the indexes of lines and would run past
        // its end if it were shorter.
        QCOMPARE(shown.size(), lines.size());
        for (qsizetype at = 0; at < lines.size(); ++at) {
            // The width limit holds for cut lines as well: the ellipsis has to fit within the room
            // too.
            QVERIFY2(QFontMetrics(font).horizontalAdvance(shown.at(at)) <= width, qPrintable(shown.at(at)));
            // Where exactly the cut falls depends on the font, so for an empty expected line only
            // the ellipsis and the kept extension are checked.
            if (!lines.at(at).isEmpty()) {
                QCOMPARE(shown.at(at), lines.at(at));
                continue;
            }
            QVERIFY2(
                shown.at(at).contains(u'…') && shown.at(at).endsWith(QStringLiteral(".bin")), qPrintable(shown.at(at)));
        }
    }

    // Reveal and drag offer the stored copy; a missing copy shows nothing and drags nothing.
    void revealAndDragOut()
    {
        FilesHarness h;
        const auto file = h.store(FileOwner(h.job), FileKind::original, QStringLiteral("stock.bin"), "bytes", 0);
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::original);
        FileRow* row = zone.rows().first();
        // Taken while the copy still exists; the same path serves to check the reveal and the
        // drag, and then to remove the file.
        const QString stored = *FileStore::locate(*file);
        row->findChild<IconButton*>(QStringLiteral("revealFile"))->click();
        QCOMPARE(h.workspace.revealed, QStringList{stored});

        // The caller owns the returned data, and a null pointer means that there is nothing to
        // drag.
        std::unique_ptr<QMimeData> data(FileRow::dragData(*file));
        QVERIFY(data);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(stored)});

        QVERIFY(QFile::remove(stored));
        QVERIFY(!std::unique_ptr<QMimeData>(FileRow::dragData(*file)));
        // A stored path with steps up out of the folder yields no drag data either. The reveal()
        // that follows adds nothing, so the one entry from the first click remains.
        file->setStoredPath(QStringLiteral("../../etc/passwd"));
        QVERIFY(!std::unique_ptr<QMimeData>(FileRow::dragData(*file)));
        row->reveal();
        QCOMPARE(h.workspace.revealed.size(), 1);
    }

    // Two libraries open side by side, their files at the same stored path: each row reveals, drags and exports
    // the copy of its own library.
    void eachRowOpensItsOwnLibrarysFile()
    {
        FilesHarness first;
        FilesHarness second(LibraryID::account(5));
        const auto original
            = first.store(FileOwner(first.job), FileKind::original, QStringLiteral("stock.bin"), "first bytes", 0);
        QVERIFY(second.storeAs(FileOwner(second.job), *original, "second bytes", 0));

        for (auto [h, content] :
            {std::pair{&first, QByteArray("first bytes")}, std::pair{&second, QByteArray("second bytes")}}) {
            // The stored path is relative and the same in both libraries, so only the library's
            // own folder makes the two full paths differ.
            const QString stored = QDir(h->library.files()).filePath(original->storedPath());
            // Built inside the loop, so each zone is gone before the next harness gets its turn.
            FileZone zone(h->environment(), h->context(), FileOwner(h->job), FileKind::original, &h->window);
            h->window.show();
            FileRow* row = zone.rows().first();
            row->findChild<IconButton*>(QStringLiteral("revealFile"))->click();
            QCOMPARE(h->workspace.revealed, QStringList{stored});
            std::unique_ptr<QMimeData> data(FileRow::dragData(*row->file()));
            QVERIFY(data);
            QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(stored)});

            const QString target = h->library.sources() + QStringLiteral("/copie.bin");
            h->panels.answerSave(target);
            row->findChild<IconButton*>(QStringLiteral("exportFile"))->click();
            // Waits for the copy to appear, as the export may end after the click has returned.
            QTRY_VERIFY(QFile::exists(target));
            QFile copy(target);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            // The content tells the two libraries apart: a row that opened the other one's copy
            // would export the wrong text.
            QCOMPARE(copy.readAll(), content);
        }
    }

    // Export writes a copy where the panel says; a failed export shows the zone's alert; a cancelled one nothing.
    void exportCopy()
    {
        FilesHarness h;
        const auto file = h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("stage1.bin"), "tuned", 0);
        FileZone zone(h.environment(), h.context(), FileOwner(h.job), FileKind::modified, &h.window);
        h.window.show();
        auto* exporter = zone.rows().first()->findChild<IconButton*>(QStringLiteral("exportFile"));
        const QString target = h.library.sources() + QStringLiteral("/copie.bin");
        // An answer serves one request only and has to be given before the click that uses it.
        h.panels.answerSave(target);
        exporter->click();
        settle();
        QCOMPARE(h.panels.saveRequests().last().suggestedName, QStringLiteral("stage1.bin"));
        QCOMPARE(h.panels.saveRequests().last().confirmLabel, QStringLiteral("Exporter"));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("tuned"));

        // The earlier answer is used up, so this second click is the cancelled export: no alert
        // may appear.
        exporter->click();
        settle();
        QVERIFY(!zone.errorAlert());

        // Exporting onto the stored copy itself would make a file its own source, so it has to end
        // in the sameFile error and not in a write.
        h.panels.answerSave(*FileStore::locate(*file));
        exporter->click();
        settle();
        QVERIFY(zone.errorAlert());
        QCOMPARE(zone.errorAlert()->text(), (FileError{FileError::Code::sameFile, {}}.message()));
    }

    // Deletion asks first: cancelling keeps the file, confirming removes the row and the stored copy, and leaves a
    // tombstone in an account's library only.
    void deleteConfirmedOrCancelled_data()
    {
        QTest::addColumn<bool>("account");
        QTest::newRow("local library") << false;
        QTest::newRow("account library") << true;
    }

    void deleteConfirmedOrCancelled()
    {
        QFETCH(bool, account);
        FilesHarness h(account ? LibraryID::account(42) : LibraryID::local());
        const auto file = h.store(FileOwner(h.vehicle), FileKind::original, QStringLiteral("stock.bin"), "s", 0);
        // Worked out before the deletion, while the copy can still be located. The folder around
        // the copy, and not just the file, has to be gone afterwards.
        const QString folder = QFileInfo(*FileStore::locate(*file)).absolutePath();
        FileZone zone(h.environment(), h.context(), FileOwner(h.vehicle), FileKind::original, &h.window);
        h.window.show();
        // Looks the row up again on each call instead of keeping a pointer, as the rows may be
        // rebuilt in between. It needs at least one row to be left.
        const auto remove = [&] { zone.rows().first()->findChild<IconButton*>(QStringLiteral("deleteFile"))->click(); };

        // The click returns while the question is still open, so the dialog can be read and
        // answered from the lines that follow.
        remove();
        QVERIFY(zone.deletionDialog());
        QCOMPARE(zone.deletionDialog()->text(), QStringLiteral("Supprimer « stock.bin » ?"));
        QCOMPARE(zone.deletionDialog()->informativeText(),
            QStringLiteral("Le fichier sera retiré de la bibliothèque MERVALON."));
        // With "Annuler" as the default button, pressing Return in the dialog keeps the file.
        QCOMPARE(zone.deletionDialog()->defaultButton()->text(), QStringLiteral("Annuler"));
        answer(zone.deletionDialog(), QStringLiteral("Annuler"));
        settle();
        // Cancelling has to leave both sides untouched: the row in the zone and the folder on
        // disk.
        QCOMPARE(zone.rows().size(), 1);
        QVERIFY(QFileInfo::exists(folder));

        remove();
        answer(zone.deletionDialog(), QStringLiteral("Supprimer"));
        settle();
        QVERIFY(zone.rows().isEmpty());
        // The test's own handle outlives the deletion, so the removed file can still be asked for
        // its state here and for its uuid below.
        QVERIFY(file->isDeleted());
        QVERIFY(!QFileInfo::exists(folder));
        const auto tombstones = h.library.context().fetch<PendingDeletion>();
        QCOMPARE(tombstones.size(), account ? 1 : 0);
        if (account) {
            // The tombstone carries the kind and uuid of what was deleted, which still identify
            // the file once its record is gone.
            QCOMPARE(tombstones.first()->kind(), QStringLiteral("file"));
            QCOMPARE(tombstones.first()->uuid(), file->uuid());
        }
    }
};

// Creates the application object before the slots run; initTestCase() needs it for qApp.
QTEST_MAIN(TestFileZone)
#include "tst_FileZone.moc"
