#pragma once

#include <QAbstractButton>

// A switch without a label that shows the value it is given and nothing else: a click only asks for the other value
// (valueRequested), and the switch keeps showing the old one until its owner sets the new one.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);

    QSize sizeHint() const override;

signals:
    void valueRequested(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_value = false;
};
