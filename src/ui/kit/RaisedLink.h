#pragma once

#include <QWidget>

class QVBoxLayout;

// A row inside a card that opens something: its content padded by 10 on a rounded rectangle of radius 8 in the
// mood's raised tone, without a highlight of its own. A row that opens nothing takes no click.
class RaisedLink : public QWidget {
    Q_OBJECT

public:
    RaisedLink(QWidget* content, bool clickable, QWidget* parent = nullptr);

    bool isClickable() const { return m_clickable; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_clickable;
    bool m_pressed = false;
};
