/*
 * Fixes the card's width and gives it a column without margins, the header first, which the caller
 * gets back to fill.
 */
#include "AuthCard.h"

#include "auth/CardHeader.h"

#include <QVBoxLayout>

namespace AuthCard {

QVBoxLayout* begin(QWidget* card, int width, int spacing, const QString& title, const QString& subtitle)
{
    card->setFixedWidth(width);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(new CardHeader(title, subtitle, card));
    return layout;
}

} // namespace AuthCard
