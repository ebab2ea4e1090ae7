#pragma once

#include <QAbstractButton>

// The empty zone's invitation: the drop symbol and two lines inside a dashed outline, all of it one button that
// opens the panel. It turns to the accent colour while files hover over its zone, and its outline turns solid while
// it has the keyboard.
class FileDropArea : public QAbstractButton {
    Q_OBJECT

public:
    explicit FileDropArea(QWidget* parent = nullptr);

    // Named after what it takes (a zone's title), so that the areas of a page are told apart when heard.
    void setSubject(const QString& subject);

    bool isTargeted() const { return m_targeted; }
    void setTargeted(bool targeted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_targeted = false;
};
