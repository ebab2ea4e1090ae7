#pragma once

#include <QWidget>

class QPainter;

// Initials on a round accent gradient, in the accent's ink. The caller gives the initials.
class Avatar : public QWidget {
    Q_OBJECT

public:
    Avatar(const QString& initials, double size, QWidget* parent = nullptr);

    const QString& initials() const { return m_initials; }
    void setInitials(const QString& initials);
    QSize sizeHint() const override;
    // Draws the avatar in the circle, for lists that paint their rows.
    static void paint(QPainter& painter, const QRectF& circle, const QString& initials);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    double m_size;
};
