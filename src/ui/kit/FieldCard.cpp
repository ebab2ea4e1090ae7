/*
 * Both ways of making a card end in the private constructor, which lays the label first, so that
 * hold() puts its content below it.
 */
#include "FieldCard.h"

#include "kit/AccessibleNames.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

FieldCard::FieldCard(const QString& label, QWidget* content, QWidget* parent) : FieldCard(label, Bare(), parent)
{
    hold(content);
}

FieldCard* FieldCard::labelOnly(const QString& label, QWidget* parent)
{
    return new FieldCard(label, Bare(), parent);
}

FieldCard::FieldCard(const QString& label, Bare, QWidget* parent) : CardModifier(12, parent), m_label(label)
{
    contentLayout()->setSpacing(6);
    contentLayout()->addWidget(
        KitLabel::make(label.toUpper(), Fonts::font(10, Fonts::semibold), Theme::textMuted(), this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FieldCard::hold(QWidget* content)
{
    contentLayout()->addWidget(content);
    // Named with the label as given, since the capitals are for display alone.
    AccessibleNames::give(content, m_label);
}
