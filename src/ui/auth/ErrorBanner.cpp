/*
 * Lays a warning symbol beside a wrapping message and paints the tinted frame behind them. The
 * banner does not show or hide itself according to its message: the card that owns it sets both
 * the visibility and the text.
 */
#include "ErrorBanner.h"

#include "auth/AuthColors.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

ErrorBanner::ErrorBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    auto* symbol = new SymbolView(
        QStringLiteral("exclamationmark.triangle.fill"), [] { return AuthColors::bannerText(); }, 13, this);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    m_message = KitLabel::make(QString(), Fonts::font(12, Fonts::semibold), AuthColors::bannerText(), this);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setWordWrap(true);
    // The stretch gives the message the width left by the symbol, and the text wraps within it.
    layout->addWidget(m_message, 1);
}

QString ErrorBanner::message() const
{
    return m_message->text();
}

void ErrorBanner::setMessage(const QString& message)
{
    m_message->setText(message);
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = AuthColors::red();
    painter.setPen(QPen(Theme::withOpacity(red, 0.35), 1));
    painter.setBrush(Theme::withOpacity(red, 0.10));
    // A 1-pixel pen is centred on the outline, so the half-pixel inset keeps the border inside the
    // widget: at a width of 100 the outline runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
