/*
 * Drives the file panels of DialogPanels as a user would and checks what they offer, what they
 * return and where the keyboard ends up. Opening a panel gives a task that QCoro::waitFor runs in
 * a nested event loop, so a test stands still until the panel closes. The tests therefore queue a
 * zero-delay timer first; it fires inside that loop, finds the panel under the window by its
 * object name and confirms or cancels it. What the timer notes goes into locals of the test, which
 * are compared after the wait has returned. The last test needs no panel and checks the matching
 * of file names to types.
 */
#include "ScreenReader.h"

#include "environment/DialogPanels.h"
#include "kit/KeyboardFocus.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace {

// Reads the open panel's filters and suffix, then cancels it.
struct PanelSeen {
    QStringList filters;
    QString suffix;
};

// Call this before the panel is opened: the timer fires once the wait runs the event loop. It
// writes through a reference, so the caller's record must outlive the wait.
void cancelWhenShown(QWidget& window, PanelSeen& seen)
{
    QTimer::singleShot(0, &window, [&window, &seen] {
        auto* panel = window.findChild<QFileDialog*>(DialogPanels::panelObjectName);
        QVERIFY(panel);
        seen.filters = panel->nameFilters();
        seen.suffix = panel->defaultSuffix();
        panel->reject();
    });
}

} // namespace

// Qt Test runs the private slots as tests; one whose name ends in _data supplies the rows of its
// namesake.
class TestDialogPanels : public QObject {
    Q_OBJECT

private slots:
    void typedPanels_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QList<Panels::FileType>>("types");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("suffix");

        using T = Panels::FileType;
        QTest::newRow("save PDF") << true << QList<T>{T::pdf} << QStringList{"PDF (*.pdf)"} << "pdf";
        QTest::newRow("save ZIP") << true << QList<T>{T::zip} << QStringList{"ZIP (*.zip)"} << "zip";
        QTest::newRow("open XML") << false << QList<T>{T::xml} << QStringList{"XML (*.xml)"} << "";
        // With several types, a first filter joins their extensions in the order of the list, then
        // one filter follows for each type: three types give four filters. The single-type rows
        // above get no joined filter. The rows that open files expect no default suffix.
        QTest::newRow("open receipts") << false << QList<T>{T::pdf, T::images, T::xml}
                                       << QStringList{"Fichiers pris en charge (*.pdf *.jpg *.jpeg *.png *.gif *.bmp "
                                                      "*.webp *.tif *.tiff *.heic *.heif *.xml)",
                                              "PDF (*.pdf)",
                                              "Images (*.jpg *.jpeg *.png *.gif *.bmp *.webp *.tif *.tiff *.heic "
                                              "*.heif)",
                                              "XML (*.xml)"}
                                       << "";
    }

    void typedPanels()
    {
        QFETCH(bool, save);
        QFETCH(QList<Panels::FileType>, types);
        QFETCH(QStringList, filters);
        QFETCH(QString, suffix);

        QWidget window;
        window.show();
        DialogPanels panels(&window);
        PanelSeen seen;
        cancelWhenShown(window, seen);
        if (save) {
            Panels::SaveRequest request;
            request.suggestedName = "a";
            request.confirmLabel = "Exporter";
            request.fileTypes = types;
            // A cancelled save gives no value at all, while a cancelled open gives an empty list.
            const std::optional<QString> chosen = QCoro::waitFor(panels.save(request));
            QVERIFY(!chosen);
        } else {
            Panels::OpenRequest request;
            request.confirmLabel = "Ajouter";
            request.allowsMultiple = true;
            request.fileTypes = types;
            const QStringList chosen = QCoro::waitFor(panels.open(request));
            QVERIFY(chosen.isEmpty());
        }
        QCOMPARE(seen.filters, filters);
        QCOMPARE(seen.suffix, suffix);
    }

    // The first panel opens in the user's documents folder, not in the program's working folder; a confirmed
    // panel leaves its folder to the next one, a cancelled one does not.
    void panelsOpenWhereTheUserWorks()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        // If both folders were the same, the first panel's starting folder would not tell which of
        // them was used.
        QVERIFY(QDir(documents) != QDir::current());
        QTemporaryDir chosen;
        QTemporaryDir browsed;
        QWidget window;
        window.show();
        DialogPanels panels(&window);
        QStringList openedIn;
        // Queues the answer to the next panel, so it is called once before each one. Folder and
        // choice are captured by value because the parameters are gone when the timer fires.
        const auto answer = [&](const QString& folder, bool confirm) {
            QTimer::singleShot(0, &window, [&window, &openedIn, folder, confirm] {
                auto* panel = window.findChild<QFileDialog*>(DialogPanels::panelObjectName);
                QVERIFY(panel);
                // The starting folder is noted before the panel is moved elsewhere.
                openedIn << panel->directory().absolutePath();
                // A panel about to be cancelled is moved too, otherwise it would have no other
                // folder to leave behind.
                panel->setDirectory(folder);
                if (!confirm) {
                    panel->reject();
                    return;
                }
                // QFileDialog keeps accept protected; called through QDialog, where it is public,
                // the virtual call still reaches the file dialog's own version.
                panel->selectFile(QStringLiteral("facture.pdf"));
                // The panel's own confirmation, as its button runs it.
                static_cast<QDialog*>(panel)->accept();
            });
        };

        Panels::SaveRequest save;
        save.suggestedName = QStringLiteral("facture.pdf");
        save.confirmLabel = QStringLiteral("Exporter");
        answer(chosen.path(), true);
        QCOMPARE(QCoro::waitFor(panels.save(save)), std::optional(QDir(chosen.path()).filePath("facture.pdf")));

        Panels::OpenRequest open;
        open.confirmLabel = QStringLiteral("Ajouter");
        answer(browsed.path(), false);
        QVERIFY(QCoro::waitFor(panels.open(open)).isEmpty());
        answer(browsed.path(), false);
        QVERIFY(!QCoro::waitFor(panels.save(save)));

        // The save confirmed in the chosen folder moves the second panel there, though that one
        // opens files: both kinds share the folder. The third starts there too, as the second was
        // cancelled while in the browsed folder.
        QCOMPARE(openedIn, QStringList({documents, chosen.path(), chosen.path()}));
    }

    // A file chosen with the keyboard alone (its path typed in the panel, then Return), or the panel left with
    // Escape: the keyboard comes back to the button that opened it, read there as that button.
    void theKeyboardComesBackToTheOpener_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("path typed, Return") << true;
        QTest::newRow("Escape") << false;
    }
    void theKeyboardComesBackToTheOpener()
    {
        QFETCH(bool, confirm);
        KeyboardFocus::install(*qApp);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("origine.bin"));
        // The file is created so that the typed path names one that exists.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ECU");
        file.close();

        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Another button stands before the opener, so focus falling back to the window's first
        // button would be noticed.
        column->addWidget(new QPushButton(QStringLiteral("Retirer")));
        auto* opener = new QPushButton(QStringLiteral("Ajouter"));
        column->addWidget(opener);
        window.show();
        // A widget has the keyboard focus only while its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(opener->hasFocus());

        DialogPanels panels(&window);
        QTimer::singleShot(0, &window, [&window, path, confirm] {
            auto* panel = window.findChild<QFileDialog*>(DialogPanels::panelObjectName);
            QVERIFY(panel);
            // Keys are sent once the focus is inside the panel; until then they could reach the
            // window behind it.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == panel);
            QWidget* typing = QApplication::focusWidget();
            if (confirm) {
                QTest::keyClicks(typing, path);
                // The focus is looked up again, since typing may have moved it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else {
                QTest::keyClick(typing, Qt::Key_Escape);
            }
        });
        Panels::OpenRequest request;
        request.confirmLabel = QStringLiteral("Ajouter");
        const QStringList chosen = QCoro::waitFor(panels.open(request));
        QCOMPARE(chosen, confirm ? QStringList{path} : QStringList());
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        const ScreenReader::Read read = ScreenReader::read(QApplication::focusWidget());
        QCOMPARE(read.role, QAccessible::Button);
        QCOMPARE(read.name, QStringLiteral("Ajouter"));
    }

    void typesMatchExtensionsAsideCase()
    {
        // Only the name is judged, as no such file is created here: case is ignored, the last
        // extension decides, and a name without one does not match.
        QVERIFY(Panels::matches(Panels::FileType::images, "/tmp/Photo.JPG"));
        QVERIFY(Panels::matches(Panels::FileType::pdf, "facture.pdf"));
        QVERIFY(!Panels::matches(Panels::FileType::pdf, "facture.pdf.xml"));
        QVERIFY(!Panels::matches(Panels::FileType::zip, "archive"));
    }
};

QTEST_MAIN(TestDialogPanels)
#include "tst_DialogPanels.moc"
