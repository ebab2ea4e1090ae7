#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

// A short text in a capsule (a rounded rectangle whose radius is half its height), with a fill, a border or both.
// The colours are asked for at each paint so that those taken from the theme follow the branding.
class CapsuleLabel : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QColor text;
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
    };

    CapsuleLabel(const QFont& font, int horizontalPadding, int verticalPadding, QWidget* parent = nullptr);

    // The capsule of a text in that box, for rows that paint themselves rather than hold widgets.
    static void paint(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const Look& look);
    // The size of a capsule around the text.
    static QSizeF size(const QString& text, const QFont& font, int horizontalPadding, int verticalPadding);

    QString text() const { return m_text; }
    virtual Look look() const = 0;
    QSize sizeHint() const override;

protected:
    void setText(const QString& text);
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    int m_horizontalPadding;
    int m_verticalPadding;
};
