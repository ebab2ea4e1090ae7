/*
 * Paints a colour chip with its label, opens a colour dialog on a click and passes the accepted
 * colour on through picked(). The button stores no colour: it calls its owner's function when it
 * paints and when it opens the dialog, so the owner has to call update() when that colour changes.
 */
#include "ColorWell.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int labelGap = 6;

} // namespace

ColorWell::ColorWell(const QString& label, std::function<QColor()> colour, QWidget* parent)
    : QAbstractButton(parent), m_colour(std::move(colour))
{
    setObjectName(QStringLiteral("accentWell"));
    setText(label);
    setFont(Fonts::font(12));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

QSize ColorWell::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(
        chipSize.width() + labelGap + metrics.horizontalAdvance(text()), std::max(chipSize.height(), metrics.height()));
}

void ColorWell::openDialog()
{
    // One dialog at a time. WA_DeleteOnClose deletes it once closed, which turns the QPointer
    // null, and the next click can open a new one.
    if (m_dialog)
        return;
    m_dialog = new QColorDialog(m_colour(), this);
    m_dialog->setObjectName(QStringLiteral("accentDialog"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QColorDialog::colorSelected, this, &ColorWell::picked);
    m_dialog->open();
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the stroke inside the chip: its path runs from 0.5 to 37.5, so
    // the line covers 0 to 38.
    const QRectF chip(0.5, (height() - chipSize.height()) / 2.0 + 0.5, chipSize.width() - 1, chipSize.height() - 1);
    QPainterPath shape;
    shape.addRoundedRect(chip, 5, 5);
    painter.fillPath(shape, m_colour());
    painter.strokePath(shape, QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 1));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(chipSize.width() + labelGap, 0, width() - chipSize.width() - labelGap, height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}
