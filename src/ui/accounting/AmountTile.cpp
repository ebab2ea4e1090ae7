/*
 * Formats an amount in cents as money text and appends it to a row as a card with stretch 1, so
 * tiles share the width equally.
 */
#include "AmountTile.h"

#include "kit/StatCard.h"

#include "platform/Money.h"

#include <QHBoxLayout>

namespace AmountTile {

void add(QHBoxLayout* row, QWidget* parent, const char* name, const QString& caption, qint64 cents,
    const char16_t* icon, bool accent)
{
    auto* card = new StatCard(caption, Money::format(cents), QString::fromUtf16(icon), accent, parent);
    card->setObjectName(QString::fromLatin1(name));
    row->addWidget(card, 1);
}

} // namespace AmountTile
