#pragma once

#include <QWidget>

// A heading: the symbol when one is given, then the title in capitals, 11 heavy italic, in the accent colour.
class SectionTitle : public QWidget {
    Q_OBJECT

public:
    explicit SectionTitle(const QString& title, const QString& systemImage = QString(), QWidget* parent = nullptr);

    QString text() const { return m_title.toUpper(); }
    const QString& systemImage() const { return m_systemImage; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolWidth() const;

    QString m_title;
    QString m_systemImage;
    QFont m_font;
};
