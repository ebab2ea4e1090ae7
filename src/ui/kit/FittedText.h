#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

// One line of text that shrinks down to a share of its font size before it is cut short with "…".
class FittedText : public QWidget {
    Q_OBJECT

public:
    FittedText(const QString& text, const QFont& font, double minimumScale, std::function<QColor()> color,
        QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QColor color() const { return m_color(); }

    // The font the text is drawn in at the current width, and the text as drawn.
    QFont fittedFont() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    double m_minimumScale;
    std::function<QColor()> m_color;
};
