#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/ScreenFit.h"
#include "kit/Sheet.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class TestSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Each size is kept as given, however much the body holds, and the header reads the title again on demand.
    void theSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("editor") << QSize(560, 680);
        QTest::newRow("job") << QSize(640, 760);
        QTest::newRow("document") << QSize(1040, 780);
        QTest::newRow("small") << QSize(420, 300);
    }
    void theSizes()
    {
        QFETCH(QSize, size);
        QString name = QStringLiteral("<b>Golf</b> gti");
        Sheet sheet(size, {QStringLiteral("Véhicule"), QString(), [&name] { return name; }});
        for (int i = 0; i < 40; ++i)
            sheet.addSection(QStringLiteral("Section %1").arg(i))->addRow(QStringLiteral("Champ"), new QLineEdit);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.size(), size);
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        QCOMPARE(sheet.headerTitle(), QStringLiteral("<B>GOLF</B> GTI"));
        QCOMPARE(sheet.findChild<QLabel*>(QStringLiteral("editorTitle"))->textFormat(), Qt::PlainText);
        name = QStringLiteral("Polo");
        QCOMPARE(sheet.headerTitle(), QStringLiteral("<B>GOLF</B> GTI"));
        sheet.refreshTitle();
        QCOMPARE(sheet.headerTitle(), QStringLiteral("POLO"));
    }

    // Return presses the primary button, Escape the cancel button; a disabled button ignores its key. Without a
    // cancel button Escape closes the sheet.
    void theKeys_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("closed");
        QTest::newRow("return") << true << true << int(Qt::Key_Return) << "Enregistrer" << false;
        QTest::newRow("escape") << true << true << int(Qt::Key_Escape) << "Annuler" << false;
        QTest::newRow("return, disabled") << true << false << int(Qt::Key_Return) << "" << false;
        QTest::newRow("escape, disabled") << true << false << int(Qt::Key_Escape) << "" << false;
        QTest::newRow("escape without cancel") << false << true << int(Qt::Key_Escape) << "" << true;
    }
    void theKeys()
    {
        QFETCH(bool, withCancel);
        QFETCH(bool, enabled);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        QFETCH(bool, closed);
        Sheet sheet(QSize(560, 680), {QStringLiteral("Dépense"), QStringLiteral("building.columns.fill"), {}});
        QStringList clicks;
        const auto add = [&](const QString& text, Sheet::ButtonRole role) {
            QPushButton* button = sheet.addButton(text, role);
            button->setEnabled(enabled);
            connect(button, &QPushButton::clicked, &sheet, [&clicks, text] { clicks << text; });
        };
        if (withCancel)
            add(QStringLiteral("Annuler"), Sheet::ButtonRole::cancel);
        add(QStringLiteral("Enregistrer"), Sheet::ButtonRole::primary);
        auto* field = new QLineEdit;
        sheet.addSection(QStringLiteral("Fournisseur"))->addRow(QStringLiteral("Nom"), field);
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
        QCOMPARE(finished.count(), closed ? 1 : 0);
    }

    // Opened over its window, wherever that window is, a sheet has the same middle; where the screen's room stops it,
    // it lies against that edge of the room. No window manager places it: the tests run with none.
    void opensCentredOnItsWindow_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("centredAcross");
        QTest::addColumn<bool>("centredDown");
        QTest::newRow("in the middle") << QRect(300, 200, 900, 700) << true << true;
        QTest::newRow("left") << QRect(0, 40, 700, 800) << true << true;
        QTest::newRow("past the right edge") << QRect(1600, 300, 600, 600) << false << true;
        QTest::newRow("bottom") << QRect(400, 900, 800, 300) << true << false;
    }
    void opensCentredOnItsWindow()
    {
        QFETCH(QRect, window);
        QFETCH(bool, centredAcross);
        QFETCH(bool, centredDown);
        QWidget main;
        main.setGeometry(window);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Shown a second time, it is placed again.
        for (int time = 0; time < 2; ++time) {
            Sheet sheet(QSize(560, 680), {QStringLiteral("Client"), QString(), {}}, &main);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            const QRect room = sheet.screen()->availableGeometry();
            const QRect outer = sheet.geometry().marginsAdded(ScreenFit::frame(&sheet));
            QVERIFY(room.contains(outer));
            if (centredAcross)
                QCOMPARE(sheet.geometry().center().x(), main.geometry().center().x());
            else
                QCOMPARE(outer.right(), room.right());
            if (centredDown)
                QCOMPARE(sheet.geometry().center().y(), main.geometry().center().y());
            else
                QCOMPARE(outer.bottom(), room.bottom());
        }
    }

    // The labels of every section share the width of the widest one.
    void labelsLineUp()
    {
        Sheet sheet(QSize(560, 680), {QStringLiteral("Client"), QString(), [] { return QStringLiteral("Dupont"); }});
        sheet.addSection(QStringLiteral("Identité"))->addRow(QStringLiteral("Nom"), new QLineEdit);
        sheet.addSection(QStringLiteral("Adresse"))->addRow(QStringLiteral("Rue et numéro"), new QLineEdit);
        QFormLayout* last = sheet.addSection(QStringLiteral("Société"));
        last->addRow(QStringLiteral("N° TVA"), new QLineEdit);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QList<int> lefts;
        for (const QLineEdit* edit : sheet.findChildren<QLineEdit*>())
            lefts << edit->mapTo(&sheet, QPoint()).x();
        QCOMPARE(lefts.size(), 3);
        QCOMPARE(lefts.at(1), lefts.at(0));
        QCOMPARE(lefts.at(2), lefts.at(0));
    }
};

QTEST_MAIN(TestSheet)
#include "tst_Sheet.moc"
