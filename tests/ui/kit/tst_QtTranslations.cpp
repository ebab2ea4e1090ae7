#include "kit/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

namespace {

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
        QVERIFY2(
            labels.filter(QStringLiteral("Nom de fichier")).size() == 1, qPrintable(labels.join(QLatin1Char('|'))));
    }

    // The colour dialog and the standard buttons of every message box come from the same translations.
    void otherDialogs()
    {
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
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
