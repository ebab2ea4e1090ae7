#include "kit/BoundField.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A stored text that someone else may change, and the control bound to it beside another field to move the focus to.
struct Form {
    QWidget window;
    QWidget* control = nullptr;
    QLineEdit* elsewhere = new QLineEdit;
    BoundField* field = nullptr;
    QString stored = QStringLiteral("Vidange");
    QStringList writes;

    explicit Form(bool multiLine)
    {
        const Binding<QString> binding{[this] { return stored; },
            [this](const QString& text) {
                stored = text;
                writes << text;
                field->follow(); // the record tells of the change at once, as the context does
            }};
        auto* layout = new QVBoxLayout(&window);
        if (multiLine) {
            auto* edit = new QPlainTextEdit;
            control = edit;
            field = BoundField::text(edit, binding);
        } else {
            auto* edit = new QLineEdit;
            control = edit;
            field = BoundField::text(edit, binding);
        }
        layout->addWidget(control);
        layout->addWidget(elsewhere);
    }

    QString shown() const
    {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
            return edit->toPlainText();
        return static_cast<QLineEdit*>(control)->text();
    }

    // Someone else writes the field (a pull): the owner hears of it and asks the control to follow.
    void changeElsewhere(const QString& text)
    {
        stored = text;
        field->follow();
    }

    void typeAtEnd(const QString& text)
    {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
            edit->moveCursor(QTextCursor::End);
        else
            static_cast<QLineEdit*>(control)->end(false);
        QTest::keyClicks(control, text);
    }
};

bool showAndFocus(Form& form, QWidget* widget)
{
    form.window.show();
    form.window.activateWindow();
    if (!QTest::qWaitForWindowActive(&form.window))
        return false;
    widget->setFocus(Qt::MouseFocusReason);
    return widget->hasFocus();
}

} // namespace

class TestBoundField : public QObject {
    Q_OBJECT

    static void controls()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("line") << false;
        QTest::newRow("multi-line text") << true;
    }

private slots:
    // A control nobody is typing in shows the stored text at once and writes nothing back.
    void followsWhenNotEdited_data() { controls(); }
    void followsWhenNotEdited()
    {
        QFETCH(bool, multiLine);
        Form form(multiLine);
        QCOMPARE(form.shown(), QStringLiteral("Vidange"));
        QVERIFY(showAndFocus(form, form.elsewhere));
        form.changeElsewhere(QStringLiteral("Pneus usés"));
        QCOMPARE(form.shown(), QStringLiteral("Pneus usés"));
        QVERIFY(form.writes.isEmpty());
        form.typeAtEnd(QStringLiteral(" AV"));
        QCOMPARE(form.stored, QStringLiteral("Pneus usés AV"));
    }

    // The control being typed in keeps the user's text when the stored text changes; a keystroke then writes the
    // user's own change to the stored text, never the older text as shown; leaving the control shows what is stored.
    void theEditedControlKeepsTheUsersText_data() { controls(); }
    void theEditedControlKeepsTheUsersText()
    {
        QFETCH(bool, multiLine);
        Form form(multiLine);
        QVERIFY(showAndFocus(form, form.control));
        form.typeAtEnd(QStringLiteral(" faite"));
        QCOMPARE(form.stored, QStringLiteral("Vidange faite"));

        form.changeElsewhere(QStringLiteral("Pneus usés"));
        QCOMPARE(form.shown(), QStringLiteral("Vidange faite"));
        // Another window taking the focus, or the control's own menu, does not end the editing.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(form.control, &away);
        form.field->follow();
        QCOMPARE(form.shown(), QStringLiteral("Vidange faite"));

        form.typeAtEnd(QStringLiteral("."));
        QCOMPARE(form.shown(), QStringLiteral("Vidange faite."));
        QCOMPARE(form.stored, QStringLiteral("Pneus usés."));
        QVERIFY(!form.writes.contains(QStringLiteral("Vidange faite.")));

        form.elsewhere->setFocus(Qt::TabFocusReason);
        QVERIFY(form.elsewhere->hasFocus());
        QCOMPARE(form.shown(), QStringLiteral("Pneus usés."));
        form.changeElsewhere(QStringLiteral("Pneus usés AV"));
        QCOMPARE(form.shown(), QStringLiteral("Pneus usés AV"));
    }

    // Without a change of the user's since the stored text moved, leaving the control shows the stored text and
    // writes nothing; a read-only control follows even with the focus.
    void leavingWithoutTyping()
    {
        Form form(true);
        QVERIFY(showAndFocus(form, form.control));
        form.changeElsewhere(QStringLiteral("Pneus usés"));
        QCOMPARE(form.shown(), QStringLiteral("Vidange"));
        form.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.shown(), QStringLiteral("Pneus usés"));
        QVERIFY(form.writes.isEmpty());

        form.control->setFocus(Qt::MouseFocusReason);
        static_cast<QPlainTextEdit*>(form.control)->setReadOnly(true);
        form.changeElsewhere(QStringLiteral("Freins"));
        QCOMPARE(form.shown(), QStringLiteral("Freins"));
        QVERIFY(form.writes.isEmpty());
    }
};

QTEST_MAIN(TestBoundField)
#include "tst_BoundField.moc"
