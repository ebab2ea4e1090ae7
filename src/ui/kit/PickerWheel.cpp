#include "PickerWheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>

namespace PickerWheel {

namespace {

const QString filterName = QStringLiteral("pickerWheel");

bool isPicker(const QObject* object)
{
    if (qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object))
        return true;
    return qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object);
}

class Filter final : public QObject {
public:
    explicit Filter(QObject* parent) : QObject(parent) { setObjectName(filterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Wheel && type != QEvent::Polish) || !isPicker(watched))
            return false;
        auto* picker = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            // The application gives the focus to a widget of wheel focus before the widget sees the wheel.
            if (picker->focusPolicy() == Qt::WheelFocus)
                picker->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (picker->hasFocus())
            return false;
        // Ignored and filtered: the application offers the wheel to the picker's parents, up to the scroll area.
        event->ignore();
        return true;
    }
};

} // namespace

void install(QApplication& application)
{
    if (application.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new Filter(&application));
}

} // namespace PickerWheel
