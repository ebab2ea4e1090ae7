#pragma once

#include <QLabel>

// The client link as the intake sheet shows it: monospaced 12, on one line cut in its middle when it does not fit,
// selectable, padded 8 on black at 0.35 in a rounded rectangle of radius 7. The whole link stays in link().
class IntakeLinkField : public QLabel {
    Q_OBJECT

public:
    explicit IntakeLinkField(QWidget* parent = nullptr);

    const QString& link() const { return m_link; }
    void setLink(const QString& link);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void elide();

    QString m_link;
};
