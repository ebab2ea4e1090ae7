#pragma once

#include <QString>
#include <QtGlobal>

class QHBoxLayout;
class QWidget;

// The figure tiles of the accounting tabs: an amount with its caption and symbol, one of a row of four.
namespace AmountTile {

// Adds the tile, named name, to the row with an equal share of its width.
void add(QHBoxLayout* row, QWidget* parent, const char* name, const QString& caption, qint64 cents,
    const char16_t* icon, bool accent);

} // namespace AmountTile
