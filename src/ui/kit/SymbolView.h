#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// One symbol drawn at a pixel size in a colour that is asked for at each paint, so that a colour taken from the
// theme follows the branding.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& systemImage, std::function<QColor()> color, double size, QWidget* parent = nullptr);

    const QString& systemImage() const { return m_systemImage; }
    QColor color() const { return m_color(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemImage;
    std::function<QColor()> m_color;
    double m_size;
};
