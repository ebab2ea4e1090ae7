#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

#include <functional>

// A free colour choice: a chip of the colour in use beside its label; a click opens the colour dialog (without
// opacity) on that colour, and the colour chosen there is handed to the owner.
class ColorWell : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize chipSize{38, 22};

    ColorWell(const QString& label, std::function<QColor()> colour, QWidget* parent = nullptr);

    // The dialog while it is open.
    QColorDialog* dialog() const { return m_dialog; }
    QSize sizeHint() const override;

signals:
    void picked(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    std::function<QColor()> m_colour;
    QPointer<QColorDialog> m_dialog;
};
