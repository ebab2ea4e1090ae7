#pragma once

#include <QWidget>

// Initials on a round accent gradient, in the accent's ink. The caller gives the initials.
class Avatar : public QWidget {
    Q_OBJECT

public:
    Avatar(const QString& initials, double size, QWidget* parent = nullptr);

    const QString& initials() const { return m_initials; }
    void setInitials(const QString& initials);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    double m_size;
};
