#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

// One line of plain text cut in its middle with "…" when the width is too short for it, so that the start and the
// end of a file name both stay readable.
class ElidedText : public QWidget {
    Q_OBJECT

public:
    ElidedText(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    std::function<QColor()> m_color;
};
