/*
 * Shows a symbol beside a wrapping text, over a background it paints itself. setNotice() passes
 * one tint to the text and the symbol and stores it for paintEvent(), so the three change
 * together.
 */
#include "NoticeBanner.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

NoticeBanner::NoticeBanner(QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)),
      m_text(KitLabel::make(QString(), Fonts::font(12, Fonts::semibold), Qt::white, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    // Aligned to the top, the symbol stays beside the first line when the text wraps.
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NoticeBanner::setNotice(const QString& text, const QString& systemImage, const QColor& tint)
{
    m_systemImage = systemImage;
    m_tint = tint;
    m_text->setText(text);
    // Read by its text when it is announced.
    setAccessibleName(text);
    KitLabel::setColor(m_text, tint);
    // The tint is drawn into the pixmap, so a new tint needs a new pixmap.
    m_symbol->setPixmap(Icons::pixmap(systemImage, tint, 12, devicePixelRatioF()));
    update();
}

QString NoticeBanner::text() const
{
    return m_text->text();
}

void NoticeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen of 1 is centred on its path. In a width of 100 the path runs from 0.5 to 99.5, so
    // the outline covers 0 to 100 and is not cut at the edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::withOpacity(m_tint, 0.3), 1));
    painter.setBrush(Theme::withOpacity(m_tint, 0.1));
    painter.drawRoundedRect(shape, 8, 8);
}
