#include "FieldCard.h"

#include "kit/AccessibleNames.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

FieldCard::FieldCard(const QString& label, QWidget* content, QWidget* parent) : CardModifier(12, parent)
{
    contentLayout()->setSpacing(6);
    contentLayout()->addWidget(
        KitLabel::make(label.toUpper(), Fonts::font(10, Fonts::semibold), Theme::textMuted(), this));
    contentLayout()->addWidget(content);
    AccessibleNames::give(content, label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
