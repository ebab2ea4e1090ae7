#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A rounded rectangle behind the widget's children, in a colour read at each paint so that it follows the theme,
// optionally bordered by a one-point line inside its edge. An invalid or fully transparent colour draws no fill.
class RoundedFill : public QWidget {
    Q_OBJECT

public:
    RoundedFill(double radius, std::function<QColor()> fill, QColor border = QColor(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    std::function<QColor()> m_fill;
    QColor m_border;
};
