#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/KeyboardFocus.h"
#include "kit/ReadingOrder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

QWidget* makeBox(const QString& kind)
{
    if (kind == u"plain")
        return new QPlainTextEdit;
    return new QTextEdit;
}

QString textOf(const QWidget* box)
{
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    return static_cast<const QTextEdit*>(box)->toPlainText();
}

// Shows the window with the keyboard on the control, as Tab leaves it.
bool shownWithKeyboardOn(QWidget& window, QWidget* control)
{
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    control->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([control] { return control->hasFocus(); });
}

// Opens the dialog window-modal over its window, with the keyboard in the one field it is given; Return there accepts.
QLineEdit* openedWithAField(QDialog* dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
    auto* field = new QLineEdit(dialog);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    dialog->open();
    const bool ready = QTest::qWaitForWindowActive(dialog)
        && QTest::qWaitFor([field] { return QApplication::focusWidget() == field; });
    return ready ? field : nullptr;
}

} // namespace

class TestKeyboardFocus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // In a multi-line text box Tab goes to the next control and Shift+Tab to the one before; the box keeps no tab.
    void tabLeavesATextBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("forward");
        QTest::newRow("plain text, Tab") << "plain" << true;
        QTest::newRow("plain text, Shift+Tab") << "plain" << false;
        QTest::newRow("rich text, Tab") << "rich" << true;
        QTest::newRow("rich text, Shift+Tab") << "rich" << false;
    }
    void tabLeavesATextBox()
    {
        QFETCH(QString, kind);
        QFETCH(bool, forward);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        QWidget* box = makeBox(kind);
        auto* after = new QLineEdit;
        column->addWidget(before);
        column->addWidget(box);
        column->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("Notes"));
        QTest::keyClick(box, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), forward ? after : before);
        QCOMPARE(textOf(box), QStringLiteral("Notes"));
    }

    // A scrolling page is no stop of Tab: from the field before it the keyboard goes to the first field it holds.
    void aScrollAreaIsNoStop()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        column->addWidget(before);
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* inside = new QLineEdit(page);
        new QVBoxLayout(page);
        page->layout()->addWidget(inside);
        area->setWidget(page);
        column->addWidget(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), inside);
    }

    // A control squeezed to no height still takes its place in the reading order, and the order is found at all.
    void aControlOfNoHeightIsStillAStop()
    {
        QWidget window;
        auto* first = new QLineEdit(&window);
        first->setGeometry(10, 10, 100, 20);
        auto* flat = new QLineEdit(&window);
        flat->setGeometry(10, 40, 100, 0);
        auto* last = new QLineEdit(&window);
        last->setGeometry(10, 60, 100, 20);
        window.resize(200, 100);
        window.show();
        QCOMPARE(ReadingOrder::stops(&window), (QList<QWidget*>{first, flat, last}));
        QCOMPARE(ReadingOrder::next(&window, flat, true), last);
    }

    // However a dialog closes, the keyboard goes back to the window and the field that had it when the dialog
    // opened, with no window manager to activate that window again.
    void theKeyboardGoesBackToTheOpener_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("accepted") << "accept";
        QTest::newRow("rejected") << "reject";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("hidden") << "hide";
        QTest::newRow("deleted on close") << "delete";
        QTest::newRow("accepted with its completions shown") << "completions";
    }
    void theKeyboardGoesBackToTheOpener()
    {
        QFETCH(QString, closing);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLineEdit);
        auto* opener = new QLineEdit;
        column->addWidget(opener);
        QVERIFY(shownWithKeyboardOn(window, opener));

        QPointer<QDialog> dialog = new QDialog(&window);
        QLineEdit* field = openedWithAField(dialog);
        QVERIFY(field);
        if (closing == u"completions") {
            field->setCompleter(new QCompleter(QStringList{"origine.bin", "origine-lue.bin"}, field));
            QTest::keyClicks(field, QStringLiteral("ori"));
            QTRY_VERIFY(field->completer()->popup()->isVisible());
        }
        if (closing == u"accept" || closing == u"completions")
            dialog->accept();
        else if (closing == u"reject")
            dialog->reject();
        else if (closing == u"escape")
            QTest::keyClick(field, Qt::Key_Escape);
        else if (closing == u"hide")
            dialog->hide();
        else
            delete dialog;
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        delete dialog;
    }

    // The control that opened the dialog is gone or hidden when the keyboard goes back, or goes as the dialog closes
    // (a button replaced by the row of what it added): the keyboard goes to the first control of the part that held
    // it, never nowhere.
    void aLostOpenerIsReplacedInItsPlace_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::newRow("deleted while open") << "deleted";
        QTest::newRow("hidden while open") << "hidden";
        QTest::newRow("deleted once closed") << "closing";
    }
    void aLostOpenerIsReplacedInItsPlace()
    {
        QFETCH(QString, loss);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLineEdit);
        auto* zone = new QWidget;
        auto* inZone = new QVBoxLayout(zone);
        QPointer<QPushButton> opener = new QPushButton(QStringLiteral("Ajouter"));
        inZone->addWidget(opener);
        column->addWidget(zone);
        column->addWidget(new QLineEdit);
        QVERIFY(shownWithKeyboardOn(window, opener));

        auto* row = new QPushButton(QStringLiteral("Exporter"));
        const auto replace = [&] {
            inZone->addWidget(row);
            if (loss == u"hidden")
                opener->hide();
            else
                opener->deleteLater();
        };
        auto* dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (loss == u"closing")
            connect(dialog, &QDialog::finished, zone, replace);
        QLineEdit* field = openedWithAField(dialog);
        QVERIFY(field);
        if (loss != u"closing")
            replace();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_VERIFY(loss == u"hidden" || !opener);
        QTRY_COMPARE(QApplication::focusWidget(), row);
    }

    // A dialog whose caller places the keyboard itself (the search, on the record it opened) gives nothing back: the
    // window is activated again with the keyboard where the caller put it.
    void aCallerPlacesTheKeyboardItself()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* opener = new QLineEdit;
        auto* opened = new QLineEdit;
        column->addWidget(opener);
        column->addWidget(opened);
        QVERIFY(shownWithKeyboardOn(window, opener));

        QPointer<QDialog> dialog = new QDialog(&window);
        connect(dialog, &QDialog::accepted, opened, [opened] { opened->setFocus(Qt::OtherFocusReason); });
        KeyboardFocus::placedByCaller(*dialog);
        QLineEdit* field = openedWithAField(dialog);
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_COMPARE(QApplication::focusWidget(), opened);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), opened);
        delete dialog;
    }
};

QTEST_MAIN(TestKeyboardFocus)
#include "tst_KeyboardFocus.moc"
