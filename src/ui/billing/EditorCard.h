#pragma once

#include <QString>

class CardModifier;
class QVBoxLayout;
class QWidget;

// A card of the document editor: its section title, then its content in a column, inside the shared card with a
// padding of 16.
namespace EditorCard {

struct Parts {
    CardModifier* card;
    QWidget* content; // the parent of what the column holds
    QVBoxLayout* column; // already holds the title
};

Parts make(const QString& title, const QString& systemImage, int spacing);

// Makes the owner's whole content one such card, with 10 between the column's items.
Parts fill(QWidget* owner, const QString& title, const QString& systemImage);

} // namespace EditorCard
