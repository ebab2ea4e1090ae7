/*
 * Takes file drags, lights up while they hover and hands the dropped paths on through a signal
 * without opening the files. The one state is m_targeted: an accepted drag raises it, leaving or
 * dropping lowers it, and the colours follow from it.
 */
#include "ExpenseDropZone.h"

#include "kit/DroppedFiles.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

ExpenseDropZone::ExpenseDropZone(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("expenseDropZone"));
    setAcceptDrops(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    // The symbol receives a function for its colour but the label a plain value, so setTargeted
    // has to recolour the label itself.
    row->addWidget(new SymbolView(
        QStringLiteral("square.and.arrow.down"), [this] { return ink(); }, 18, this));
    m_text = KitLabel::make(invitation, Fonts::font(12), ink(), this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    Theme::repaintOnChange(this);
    KitLabel::followAccent(m_text, [this] { return ink(); });
}

QColor ExpenseDropZone::ink() const
{
    return m_targeted ? Theme::accent() : Theme::textMuted();
}

void ExpenseDropZone::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    KitLabel::setColor(m_text, ink());
    update();
}

void ExpenseDropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A line of 1.5 stroked inside the edge, dashes of 6 separated by gaps of 4 (Qt counts dashes in line widths).
    QPen pen(m_targeted ? Theme::accent() : Theme::withOpacity(Theme::textMuted(), 0.5), 1.5);
    pen.setDashPattern({6.0 / 1.5, 4.0 / 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width is 0.75: without this inset the outer half of the stroke would fall
    // outside the widget and be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
}

void ExpenseDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFiles::acceptDrag(event))
        setTargeted(true);
}

void ExpenseDropZone::dragMoveEvent(QDragMoveEvent* event)
{
    DroppedFiles::acceptDrag(event);
}

void ExpenseDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void ExpenseDropZone::dropEvent(QDropEvent* event)
{
    // Qt sends no drag leave after a drop, so the highlight is lowered here, whether or not the
    // drop yields any path.
    setTargeted(false);
    if (const QStringList paths = DroppedFiles::takeDrop(event); !paths.isEmpty())
        emit filesDropped(paths);
}
