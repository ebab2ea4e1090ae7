#include "kit/AppStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

namespace {

// A pane taller than its scroll area, a text field with the focus, then the picker under test near the top.
struct Pane {
    QScrollArea area;
    QLineEdit* field = new QLineEdit;
    QWidget* picker;

    explicit Pane(QWidget* shown) : picker(shown)
    {
        auto* content = new QWidget;
        content->setMinimumHeight(2000);
        auto* column = new QVBoxLayout(content);
        column->addWidget(field);
        column->addWidget(picker);
        column->addStretch();
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(320, 240);
        area.show();
        area.activateWindow();
    }

    int scrolled() const { return area.verticalScrollBar()->value(); }
};

// One notch of a mouse wheel turned towards the user over the middle of the widget, delivered as the window
// system delivers it: to the deepest widget under the pointer, from where an ignored wheel climbs to the parents.
void turnWheel(QWidget* over)
{
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    QWidget* receiver = window->childAt(inWindow);
    QVERIFY(receiver);
    const QPoint local = receiver->mapFrom(window, inWindow);
    QWheelEvent wheel(QPointF(local), QPointF(receiver->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(receiver, &wheel);
}

// The picker of each kind, showing a value that the wheel can move either way.
QWidget* makePicker(const QString& kind)
{
    if (kind == QLatin1String("combo")) {
        auto* combo = new QComboBox;
        combo->addItems({"Flash", "Boot", "Bench", "OBD"});
        combo->setCurrentIndex(1);
        return combo;
    }
    if (kind == QLatin1String("spin")) {
        auto* spin = new QSpinBox;
        spin->setValue(50);
        return spin;
    }
    if (kind == QLatin1String("date"))
        return new QDateTimeEdit(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(50);
    return slider;
}

QVariant valueOf(QWidget* picker)
{
    if (auto* combo = qobject_cast<QComboBox*>(picker))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<QSpinBox*>(picker))
        return spin->value();
    if (auto* date = qobject_cast<QDateTimeEdit*>(picker))
        return date->dateTime();
    return static_cast<QSlider*>(picker)->value();
}

} // namespace

class TestPickerWheel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppStyle::install(*qApp); }

    void pickers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("combo box") << "combo";
        QTest::newRow("spin box") << "spin";
        QTest::newRow("date and time") << "date";
        QTest::newRow("slider") << "slider";
    }

    // The wheel over a picker that the user has not clicked scrolls the pane and leaves the value and the focus as
    // they were; once the picker has the focus, the wheel changes its value and the pane stays.
    void pickers()
    {
        QFETCH(QString, kind);
        Pane pane(makePicker(kind));
        QVERIFY(QTest::qWaitForWindowActive(&pane.area));
        pane.field->setFocus();
        QVERIFY(pane.field->hasFocus());
        const QVariant before = valueOf(pane.picker);
        QCOMPARE(pane.scrolled(), 0);

        turnWheel(pane.picker);
        QCOMPARE(valueOf(pane.picker), before);
        QVERIFY(pane.field->hasFocus());
        QVERIFY(pane.scrolled() > 0);

        pane.area.verticalScrollBar()->setValue(0);
        pane.picker->setFocus();
        QVERIFY(pane.picker->hasFocus());
        turnWheel(pane.picker);
        QVERIFY(valueOf(pane.picker) != before);
        QCOMPARE(pane.scrolled(), 0);
    }

    // The scroll bars are sliders of the application too, and keep the wheel.
    void scrollBarsKeepTheWheel()
    {
        Pane pane(new QLabel(QStringLiteral("—")));
        QVERIFY(QTest::qWaitForWindowActive(&pane.area));
        turnWheel(pane.area.verticalScrollBar());
        QVERIFY(pane.scrolled() > 0);
    }
};

QTEST_MAIN(TestPickerWheel)
#include "tst_PickerWheel.moc"
