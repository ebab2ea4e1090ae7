/*
 * Installs Qt's French texts on the shared application object, then checks them where Qt uses
 * them: in the widgets of a live file dialog, in the type column of its file model and in direct
 * lookups. The tests all rely on the install done in initTestCase, and the last one repeats it to
 * check that the application still owns a single translator.
 */
#include "kit/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// Drops every ampersand, so "&Annuler" compares as "Annuler" wherever the translation puts its
// shortcut letter.
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QtTranslations::install(*qApp)); }

    // Qt's own save panel, as the window shows it, speaks French.
    void theSavePanel()
    {
        QWidget window;
        window.show();
        QFileDialog panel(&window);
        // A native panel would not hold the Qt child widgets that findChild looks up below.
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        auto* buttons = panel.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(withoutMnemonic(buttons->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Annuler"));
        QStringList texts;
        for (QAbstractButton* button : buttons->buttons())
            texts << withoutMnemonic(button->text());
        QVERIFY2(texts.contains(QStringLiteral("Enregistrer")), qPrintable(texts.join(QLatin1Char('|'))));
        QStringList labels;
        for (QLabel* label : panel.findChildren<QLabel*>())
            labels << withoutMnemonic(label->text());
        // Matches by substring, so punctuation after the words does not matter, but a second
        // matching label fails.
        QVERIFY2(
            labels.filter(QStringLiteral("Nom de fichier")).size() == 1, qPrintable(labels.join(QLatin1Char('|'))));
    }

    // A folder's type in the panel's detailed list is French too, although Qt's own file leaves it out.
    void aFoldersType()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Clients")));
        QWidget window;
        window.show();
        QFileDialog panel(&window, QString(), home.path());
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setViewMode(QFileDialog::Detail);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* files = panel.findChild<QFileSystemModel*>();
        QVERIFY(files);
        const QString folder = home.path() + QStringLiteral("/Clients");
        // The file model reads folders in the background, so the row, and then its type text, are
        // polled for.
        QTRY_VERIFY(files->index(folder).isValid());
        const QModelIndex type = files->index(folder).siblingAtColumn(2);
        QTRY_COMPARE(type.data().toString(), QStringLiteral("Dossier"));
    }

    // The colour dialog and the standard buttons of every message box come from the same translations.
    void otherDialogs()
    {
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
        // translate() hands back the source text when it finds no translation, so a difference is
        // enough here.
        QVERIFY(QCoreApplication::translate("QColorDialog", "Select Color") != QStringLiteral("Select Color"));
    }

    void installingTwiceChangesNothing()
    {
        QVERIFY(QtTranslations::install(*qApp));
        QCOMPARE(qApp->findChildren<QTranslator*>().size(), 1);
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_QtTranslations.moc"
