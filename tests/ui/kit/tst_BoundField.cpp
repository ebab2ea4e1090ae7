#include "kit/BoundField.h"
#include "kit/EditingFocus.h"
#include "kit/FieldNote.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A stored text that someone else may change, and the control bound to it beside another field to move the focus to.
struct Form {
    QWidget window;
    QWidget* control = nullptr;
    QLineEdit* elsewhere = new QLineEdit;
    BoundField* field = nullptr;
    FieldNote* note = nullptr;
    QString stored;
    QStringList writes;

    explicit Form(bool multiLine, const QString& initial = QStringLiteral("Vidange")) : stored(initial)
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
        note = new FieldNote(field);
        layout->addWidget(control);
        layout->addWidget(note);
        layout->addWidget(elsewhere);
    }

    // The control's own characters.
    QString held() const
    {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
            return edit->document()->toRawText();
        return static_cast<QLineEdit*>(control)->text();
    }

    void select(int from, int to)
    {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        } else {
            static_cast<QLineEdit*>(control)->setSelection(from, to - from);
        }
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

    // Text typed through the input method, as letters with accents come.
    void compose(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(control, &event);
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

    // A keystroke writes the user's own change into the stored text: the characters the control shows otherwise (a
    // no-break space, a CR LF, a line or paragraph separator) stay as they are stored.
    void keepsTheStoredCharacters_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("text");
        const QString spaces = QStringLiteral("12\u202F000\u00A0€. Pression\u00A0: 2,5 bar");
        for (const bool multiLine : {false, true}) {
            const QByteArray control = multiLine ? "multi-line text, " : "line, ";
            QTest::newRow(control + "no-break spaces") << multiLine << spaces;
            QTest::newRow(control + "CR LF") << multiLine << QStringLiteral("Vidange\r\nPneus\r\n");
            QTest::newRow(control + "line separator") << multiLine << QStringLiteral("Vidange\u2028Pneus");
            QTest::newRow(control + "paragraph separator") << multiLine << QStringLiteral("Vidange\u2029Pneus");
            QTest::newRow(control + "every kind of line end")
                << multiLine << QStringLiteral("a\rb\nc\r\nd\u2029e\u2028f\u00A0g\r\n\n");
        }
    }

    void keepsTheStoredCharacters()
    {
        QFETCH(bool, multiLine);
        QFETCH(QString, text);
        Form form(multiLine, text);
        QVERIFY(showAndFocus(form, form.control));
        form.typeAtEnd(QStringLiteral("."));
        QCOMPARE(form.stored, text + u'.');
        form.select(1, 2);
        QTest::keyClicks(form.control, QStringLiteral("xy"));
        QCOMPARE(form.stored, text.left(1) + QStringLiteral("xy") + text.mid(2) + u'.');
        QTest::keyClick(form.control, Qt::Key_Backspace);
        QCOMPARE(form.stored, text.left(1) + u'x' + text.mid(2) + u'.');
        form.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.stored, text.left(1) + u'x' + text.mid(2) + u'.');
    }

    // Return in a multi-line text writes a line feed, wherever it is typed.
    void aTypedLineEndIsALineFeed()
    {
        Form form(true, QStringLiteral("Vidange\r\nPneus"));
        QVERIFY(showAndFocus(form, form.control));
        form.typeAtEnd(QString());
        QTest::keyClick(form.control, Qt::Key_Return);
        QTest::keyClicks(form.control, QStringLiteral("AV"));
        QCOMPARE(form.stored, QStringLiteral("Vidange\r\nPneus\nAV"));
    }

    // Return typed after a lone carriage return is a line end of its own: the stored text reads as the two breaks
    // the user sees.
    void aLineEndTypedAfterALoneCarriageReturn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("between the lines") << "a\rb" << 2 << "a\r\r\nb"
                                           << "a\n\nb";
        QTest::newRow("at the end") << "a\r" << 2 << "a\r\r\n"
                                    << "a\n\n";
        QTest::newRow("after a whole CR LF") << "a\r\nb" << 2 << "a\r\n\nb"
                                             << "a\n\nb";
    }

    void aLineEndTypedAfterALoneCarriageReturn()
    {
        QFETCH(QString, text);
        QFETCH(int, place);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Form form(true, text);
        QVERIFY(showAndFocus(form, form.control));
        form.select(place, place);
        QTest::keyClick(form.control, Qt::Key_Return);
        QCOMPARE(form.stored, stored);
        QCOMPARE(form.shown(), shown);
        form.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.shown(), shown);
    }

    // A pull that keeps the words the user typed and adds others around them: the user's next words land among his
    // own, and nothing tells him his text was lost.
    void typingAgainAfterAPullThatKeptTheText_data() { controls(); }
    void typingAgainAfterAPullThatKeptTheText()
    {
        QFETCH(bool, multiLine);
        Form form(multiLine, QStringLiteral("Embrayage usé."));
        QVERIFY(showAndFocus(form, form.control));
        form.select(10, 10);
        form.compose(QStringLiteral("très "));
        QCOMPARE(form.stored, QStringLiteral("Embrayage très usé."));
        form.changeElsewhere(QStringLiteral("Gros Embrayage très usé. Disque ok."));
        QVERIFY(!form.field->lostEdit());
        form.select(10, 10);
        form.compose(QStringLiteral("très "));
        QCOMPARE(form.stored, QStringLiteral("Gros Embrayage très très usé. Disque ok."));
        QVERIFY(!form.field->lostEdit());
        QVERIFY(!form.note->isVisible());
        form.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.shown(), QStringLiteral("Gros Embrayage très très usé. Disque ok."));
    }

    // A stored text longer than a line can hold is shown read-only: no key writes back the part it shows.
    void aTextTooLongForTheLineIsNeverWrittenCut()
    {
        const QString pulled = QString(40003, u'x');
        Form form(false, pulled);
        auto* line = static_cast<QLineEdit*>(form.control);
        QVERIFY(line->isReadOnly());
        QVERIFY(showAndFocus(form, form.control));
        line->end(false);
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, QStringLiteral("ab"));
        QTest::keyClick(line, Qt::Key_Delete);
        form.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.stored.size(), 40003);
        QVERIFY(form.writes.isEmpty());

        // A text it holds makes it a field to type in again.
        form.changeElsewhere(QStringLiteral("Vidange"));
        QVERIFY(!line->isReadOnly());
        QVERIFY(showAndFocus(form, form.control));
        form.typeAtEnd(QStringLiteral(" faite"));
        QCOMPARE(form.stored, QStringLiteral("Vidange faite"));
    }

    // The user selects a word and types another over it while someone else changed that word: every typed letter is
    // in the stored text, after the other writer's word.
    void retypingASelectionKeepsEveryLetter_data() { controls(); }
    void retypingASelectionKeepsEveryLetter()
    {
        QFETCH(bool, multiLine);
        Form form(multiLine, QStringLiteral("Embrayage usé."));
        QVERIFY(showAndFocus(form, form.control));
        form.changeElsewhere(QStringLiteral("Embrayage neuf."));
        form.select(10, 13);
        QTest::keyClicks(form.control, QStringLiteral("usage"));
        QCOMPARE(form.stored, QStringLiteral("Embrayage neufusage."));
        QCOMPARE(form.shown(), QStringLiteral("Embrayage usage."));
    }

    // Someone else's text replaced the user's while he typed: the field says so, keeps the user's text on screen while
    // he types, writes only his new keystrokes, and shows the stored text once he leaves; the note stays until he
    // comes back to the field. A text built on the user's, or a change while he typed nothing, says nothing.
    void tellsWhenTheUsersTextWasNotKept_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("lost");
        for (const bool multiLine : {false, true}) {
            const QByteArray control = multiLine ? "multi-line text, " : "line, ";
            QTest::newRow(control + "replaced") << multiLine << true << QStringLiteral("Texte de A") << true;
            QTest::newRow(control + "built on the user's text")
                << multiLine << true << QStringLiteral("Texte de B. Pneus") << false;
            QTest::newRow(control + "a word put into the user's text")
                << multiLine << true << QStringLiteral("Texte de la B") << false;
            QTest::newRow(control + "nothing typed") << multiLine << false << QStringLiteral("Texte de A") << false;
        }
    }

    void tellsWhenTheUsersTextWasNotKept()
    {
        QFETCH(bool, multiLine);
        QFETCH(bool, typed);
        QFETCH(QString, other);
        QFETCH(bool, lost);
        Form form(multiLine, typed ? QString() : QStringLiteral("Texte de B"));
        QVERIFY(showAndFocus(form, form.control));
        if (typed)
            form.typeAtEnd(QStringLiteral("Texte de B"));
        QVERIFY(!form.note->isVisible());

        form.changeElsewhere(other);
        QCOMPARE(form.field->lostEdit(), lost);
        QCOMPARE(form.note->isVisible(), lost);
        QCOMPARE(form.note->label()->text(), FieldNote::lostEditText);
        QCOMPARE(form.shown(), QStringLiteral("Texte de B"));
        form.writes.clear();
        form.typeAtEnd(QStringLiteral("!"));
        QCOMPARE(form.stored, other + u'!');
        QCOMPARE(form.writes, QStringList{other + u'!'});

        form.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.shown(), other + u'!');
        QCOMPARE(form.note->isVisible(), lost);
        form.control->setFocus(Qt::MouseFocusReason);
        QVERIFY(!form.note->isVisible());
        QCOMPARE(form.stored, other + u'!');
    }

    // The page shows another record in the same control, the user still in it: his text stays with the record he
    // typed it for, and the note told of that record is not left under the next one.
    void anotherRecordLeavesNoNote_data() { controls(); }
    void anotherRecordLeavesNoNote()
    {
        QFETCH(bool, multiLine);
        Form form(multiLine, QString());
        QVERIFY(showAndFocus(form, form.control));
        form.typeAtEnd(QStringLiteral("Texte de B"));
        form.changeElsewhere(QStringLiteral("Texte de A"));
        QVERIFY(form.note->isVisible());

        EditingFocus::endWithin(form.window);
        QVERIFY(!form.field->isEditing());
        QVERIFY(!form.field->lostEdit());
        QVERIFY(!form.note->isVisible());
        form.changeElsewhere(QStringLiteral("Courroie"));
        QCOMPARE(form.shown(), QStringLiteral("Courroie"));
    }
};

QTEST_MAIN(TestBoundField)
#include "tst_BoundField.moc"
