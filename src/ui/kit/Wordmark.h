#pragma once

#include "print/WordmarkDrawing.h"

#include <QColor>
#include <QWidget>

// The product name in black italic, its last character in the accent colour.
class Wordmark : public QWidget {
    Q_OBJECT

public:
    Wordmark(double size, const QColor& color, QWidget* parent = nullptr);

    static QString name() { return WordmarkDrawing::productName; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_color;
};
