#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/ScreenFit.h"
#include "kit/Sheet.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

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

    // Return in a field confirms the sheet with its own primary button, or does nothing in a sheet without one. A
    // button of the body is never pressed by it, even after the keyboard went through that button.
    void returnConfirmsOnlyItsOwnSheet_data()
    {
        QTest::addColumn<bool>("withPrimary");
        QTest::addColumn<bool>("throughTheButton");
        QTest::newRow("primary") << true << false;
        QTest::newRow("primary, keyboard went through the body's button") << true << true;
        QTest::newRow("no primary") << false << false;
        QTest::newRow("no primary, keyboard went through the body's button") << false << true;
    }
    void returnConfirmsOnlyItsOwnSheet()
    {
        QFETCH(bool, withPrimary);
        QFETCH(bool, throughTheButton);
        Sheet sheet(QSize(560, 680), {QStringLiteral("Facturation"), QString(), {}});
        QStringList clicks;
        if (withPrimary) {
            connect(sheet.addButton(QStringLiteral("Terminé"), Sheet::ButtonRole::primary), &QPushButton::clicked,
                &sheet, [&clicks] { clicks << QStringLiteral("Terminé"); });
        }
        auto* settings = new QPushButton(QStringLiteral("Réglages de facturation…"));
        connect(settings, &QPushButton::clicked, &sheet, [&clicks] { clicks << QStringLiteral("Réglages"); });
        sheet.addToBody(settings);
        auto* price = new QLineEdit;
        sheet.addSection(QStringLiteral("Lignes"))->addRow(QStringLiteral("PU HTVA"), price);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        if (throughTheButton) {
            settings->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(settings->hasFocus());
        }
        price->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(price->hasFocus());
        QTest::keyClicks(price, QStringLiteral("45"));
        QTest::keyClick(price, Qt::Key_Return);
        QCOMPARE(clicks, withPrimary ? QStringList{QStringLiteral("Terminé")} : QStringList());
    }

    // A sheet opens with the keyboard on its first field, not on its header's buttons nor on its scrolling body.
    void opensOnItsFirstField()
    {
        Sheet sheet(QSize(560, 680), {QStringLiteral("Client"), QString(), {}});
        sheet.addButton(QStringLiteral("Annuler"), Sheet::ButtonRole::cancel);
        sheet.addButton(QStringLiteral("Enregistrer"), Sheet::ButtonRole::primary);
        sheet.addToBody(new QLabel(QStringLiteral("Les champs marqués sont obligatoires.")));
        auto* first = new QLineEdit;
        QFormLayout* identity = sheet.addSection(QStringLiteral("Identité"));
        identity->addRow(QStringLiteral("Prénom"), first);
        identity->addRow(QStringLiteral("Nom"), new QLineEdit);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_COMPARE(QApplication::focusWidget(), first);
    }

    // Tab goes through the controls line by line, each line from left to right, whatever order they were made in,
    // however far the body is scrolled; Shift+Tab goes back the same way. The scrolling body is no stop.
    void tabReadsLineByLine_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }
    void tabReadsLineByLine()
    {
        QFETCH(bool, forward);
        Sheet sheet(QSize(420, 300), {QStringLiteral("Devis"), QString(), {}});
        QList<QWidget*> expected{sheet.addButton(QStringLiteral("Fermer"), Sheet::ButtonRole::cancel)};
        auto* grid = new QWidget;
        auto* cells = new QGridLayout(grid);
        constexpr int rows = 12;
        // Made column by column, as two cards side by side are.
        QList<QLineEdit*> made;
        for (int column = 0; column < 2; ++column) {
            for (int row = 0; row < rows; ++row) {
                auto* field = new QLineEdit(QStringLiteral("%1%2").arg(QChar(u'A' + column)).arg(row));
                cells->addWidget(field, row, column);
                made << field;
            }
        }
        for (int row = 0; row < rows; ++row)
            expected << made.at(row) << made.at(rows + row);
        sheet.addToBody(grid);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_COMPARE(QApplication::focusWidget(), expected.at(1));
        expected.first()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(expected.first()->hasFocus());

        QList<QWidget*> visited{QApplication::focusWidget()};
        for (int step = 0; step < int(expected.size()); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            visited << QApplication::focusWidget();
        }
        QList<QWidget*> order = expected;
        order << expected.first();
        if (!forward)
            std::reverse(order.begin() + 1, order.end() - 1);
        QCOMPARE(visited, order);
        QVERIFY(!qobject_cast<QScrollArea*>(QApplication::focusWidget()));
        // The last fields lie below the sheet's bottom: going to them scrolled the body.
        QVERIFY(sheet.findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestSheet)
#include "tst_Sheet.moc"
