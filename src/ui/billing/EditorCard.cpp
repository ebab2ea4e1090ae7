/*
 * Builds the editor's cards: a titled column on a plain widget, which card() then wraps, all three
 * returned so that the caller can go on filling the column.
 */
#include "EditorCard.h"

#include "kit/CardModifier.h"
#include "kit/SectionTitle.h"

#include <QVBoxLayout>

namespace EditorCard {

Parts make(const QString& title, const QString& systemImage, int spacing)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(new SectionTitle(title, systemImage, content));
    return {card(content, 16), content, column};
}

Parts fill(QWidget* owner, const QString& title, const QString& systemImage)
{
    // The owner must not have a layout yet, as a widget takes only one.
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    const Parts parts = make(title, systemImage, 10);
    outer->addWidget(parts.card);
    return parts;
}

} // namespace EditorCard
