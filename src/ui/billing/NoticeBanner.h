#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A notice of the document editor: a symbol and a text, 12 semibold in the tint, on the tint at 0.1 in a rounded
// rectangle of radius 8 outlined by the tint at 0.3, across the whole column.
class NoticeBanner : public QWidget {
    Q_OBJECT

public:
    explicit NoticeBanner(QWidget* parent = nullptr);

    // Outside text is shown as it is, never as rich text.
    void setNotice(const QString& text, const QString& systemImage, const QColor& tint);
    QString text() const;
    const QString& systemImage() const { return m_systemImage; }
    const QColor& tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_symbol;
    QLabel* m_text;
    QString m_systemImage;
    QColor m_tint;
};
