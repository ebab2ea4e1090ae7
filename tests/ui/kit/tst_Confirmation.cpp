/*
 * Checks the message box behind a confirmation: its texts, modality and button roles, and which
 * button a key press ends up clicking. One test body runs over the data rows, so a row's first
 * flag decides both the action's role and its label. The box is opened without blocking, then
 * answered by a simulated key, and its result is caught through the finished signal.
 */
#include "kit/Confirmation.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestConfirmation : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");

        QTest::newRow("Return before a deletion") << true << int(Qt::Key_Return) << "Annuler";
        QTest::newRow("Enter before a deletion") << true << int(Qt::Key_Enter) << "Annuler";
        QTest::newRow("Escape before a deletion") << true << int(Qt::Key_Escape) << "Annuler";
        QTest::newRow("Return before a new link") << false << int(Qt::Key_Return) << "Nouveau lien";
        QTest::newRow("Escape before a new link") << false << int(Qt::Key_Escape) << "Annuler";
    }

    // Return never confirms a destructive action: "Annuler" is the default button there. Before an action that
    // loses nothing, Return confirms it. Escape always cancels.
    void keys()
    {
        QFETCH(bool, destructive);
        QFETCH(int, key);
        QFETCH(QString, pressed);

        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QMessageBox::ButtonRole role = destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole;
        const QString action = destructive ? QStringLiteral("Supprimer") : QStringLiteral("Nouveau lien");
        // The QPointer turns null once the box is deleted, which is what the last check waits for;
        // a plain pointer would dangle there.
        QPointer<QMessageBox> dialog
            = Confirmation::dialog(&window, QStringLiteral("Supprimer ce véhicule ?"), QStringLiteral("<b>Tout</b>"));
        QPushButton* confirm = Confirmation::addChoices(dialog, action, role);
        QCOMPARE(confirm->text(), action);
        QCOMPARE(dialog->buttonRole(confirm), role);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer ce véhicule ?"));
        QCOMPARE(dialog->textFormat(), Qt::PlainText);
        QString clicked;
        // The label is copied while the box still exists, since the clicked button goes away with
        // it. The key click is delivered synchronously, so the text can be compared on the next
        // line without waiting.
        connect(dialog, &QDialog::finished, this, [&] { clicked = dialog->clickedButton()->text(); });
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        QTest::keyClick(dialog, Qt::Key(key));
        QCOMPARE(clicked, pressed);
        // Closed dialogs go away by themselves.
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(TestConfirmation)
#include "tst_Confirmation.moc"
