#pragma once

#include <QLabel>

// A link of the account server as the link sheets show it: monospaced 12, on one line cut in its middle when it does
// not fit, selectable, padded 8 on black at 0.35 in a rounded rectangle of radius 7. The whole link stays in link(),
// the tool tip and the accessible name.
class LinkField : public QLabel {
    Q_OBJECT

public:
    explicit LinkField(QWidget* parent = nullptr);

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
