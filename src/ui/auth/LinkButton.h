#pragma once

#include <QAbstractButton>

// A button drawn as a link: its text alone, 12 semibold, in the accent colour (dimmed while pressed).
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
