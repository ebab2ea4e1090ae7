/*
 * Opens seven kinds of dialog over the program's main window and checks where each one lands. Each
 * data row builds a fresh harness, a seeded library and a running app, then makes the dialog its
 * name calls for. The result is compared with placed(), which works from the dialog's real size
 * and frame, so it can be asked only once the dialog is exposed.
 */
#include "../clients/SeededLibrary.h"
#include "ProgramSheets.h"
#include "ShellHarness.h"

#include "kit/Fonts.h"
#include "shell/MervalonApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

// Where a window belongs: on the middle of its parent, moved no further than its frame needs to stay on the screen.
QPoint placed(const QWidget* shown, const QWidget* parent)
{
    const QRect room = shown->screen()->availableGeometry();
    const QRect inner = shown->geometry();
    const QRect outer = shown->frameGeometry();
    QRect middle(QPoint(0, 0), inner.size());
    middle.moveCenter(parent->geometry().center());
    // geometry() leaves the frame out and frameGeometry() includes it, so the difference is the
    // frame's thickness on that side, zero without a window manager.
    const int left = room.left() + inner.left() - outer.left();
    // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, a frameless
    // dialog 400 wide may start at 1520 at most.
    const int right = room.right() - (outer.right() - inner.right()) - inner.width() + 1;
    const int top = room.top() + inner.top() - outer.top();
    const int bottom = room.bottom() - (outer.bottom() - inner.bottom()) - inner.height() + 1;
    // std::clamp needs a low bound no greater than the high one. A dialog too big for the screen
    // makes right smaller than left, and the max then pins it to the left edge; the same goes for
    // the top.
    return {
        std::clamp(middle.left(), left, std::max(left, right)), std::clamp(middle.top(), top, std::max(top, bottom))};
}

} // namespace

// Sheets, question boxes and file dialogs over the program's window sit on its middle, on a desktop with a window
// manager's frames and on one without any (no window manager: nothing else places them).
class TestSheetPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Fonts::load()); }

    void centredOnTheWindow_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char* name :
            {"client editor", "vehicle editor", "comparison", "search", "vehicle picker", "question", "file dialog"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void centredOnTheWindow()
    {
        QFETCH(QString, sheet);
        ShellHarness s;
        const auto client = seedWorkshop(*s.context, s.h.clock.now());
        const AppServices environment = s.environment();
        MervalonApp app(*qobject_cast<QApplication*>(qApp), environment);
        app.show();
        QMainWindow* window = app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QPointer<QDialog> shown;
        if (sheet == u"question") {
            shown = new QMessageBox(QMessageBox::Question, QStringLiteral("Supprimer le client ?"),
                QStringLiteral("Supprimer le client ?"), QMessageBox::Yes | QMessageBox::No, window);
        } else if (sheet == u"file dialog") {
            auto* files = new QFileDialog(window);
            // A native dialog is drawn outside the widget, whose geometry would then say nothing
            // about it.
            files->setOption(QFileDialog::DontUseNativeDialog);
            shown = files;
        } else {
            ProgramSheets::Filling with;
            with.parent = window;
            with.store = s.context;
            with.environment = &environment;
            with.client = client;
            with.vehicle = client->vehicles().first();
            with.diff.sizeA = with.diff.sizeB = 4096;
            with.diff.regions.append({0x100, 16, 12, QByteArray(16, 'a'), QByteArray(16, 'b')});
            with.diff.regionCount = with.diff.regions.size();
            shown = ProgramSheets::open(sheet, with);
        }
        QVERIFY(shown);
        // open() returns at once, where exec() would hold the test in its own event loop.
        shown->open();
        QVERIFY(QTest::qWaitForWindowExposed(shown));

        // One pixel is allowed because centring halves whole numbers, and an odd difference can
        // round either way.
        const QPoint gap = shown->geometry().topLeft() - placed(shown, window);
        QVERIFY2(std::abs(gap.x()) <= 1 && std::abs(gap.y()) <= 1,
            qPrintable(QStringLiteral("%1 off its place by %2, %3").arg(sheet).arg(gap.x()).arg(gap.y())));
        QVERIFY(shown->screen()->availableGeometry().contains(shown->frameGeometry()));
        delete shown;
    }
};

QTEST_MAIN(TestSheetPlacement)
#include "tst_SheetPlacement.moc"
