#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/ReadingOrder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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
    }
    void theKeyboardGoesBackToTheOpener()
    {
        QFETCH(QString, closing);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLineEdit);
        auto* opener = new QLineEdit;
        column->addWidget(opener);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(opener->hasFocus());

        QPointer<QDialog> dialog = new QDialog(&window);
        dialog->setWindowModality(Qt::WindowModal);
        auto* field = new QLineEdit(dialog);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_COMPARE(QApplication::focusWidget(), field);
        if (closing == u"accept")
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
};

QTEST_MAIN(TestKeyboardFocus)
#include "tst_KeyboardFocus.moc"
