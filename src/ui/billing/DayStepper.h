#pragma once

#include "kit/Binding.h"

#include <QWidget>

class QLabel;
class QToolButton;

// A number of days with a minus and a plus button: the label always shows the stored value, a step lands inside
// the bounds, and nothing is written until the user steps (a value stored out of the bounds stays as it is).
class DayStepper : public QWidget {
    Q_OBJECT

public:
    struct Range {
        qint64 minimum;
        qint64 maximum;
        qint64 step;
    };

    DayStepper(const QString& prefix, Binding<qint64> value, Range range, QWidget* parent = nullptr);

    QString labelText() const;
    QToolButton* downButton() const { return m_down; }
    QToolButton* upButton() const { return m_up; }
    void refresh();

signals:
    void stepped();

private:
    void step(int direction);

    QString m_prefix;
    Binding<qint64> m_value;
    Range m_range;
    QLabel* m_label;
    QToolButton* m_down;
    QToolButton* m_up;
};
