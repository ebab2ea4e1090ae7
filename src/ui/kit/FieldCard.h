#pragma once

#include "kit/CardModifier.h"

// A card (padding 12) holding a small capital label over an input or other content.
class FieldCard : public CardModifier {
    Q_OBJECT

public:
    FieldCard(const QString& label, QWidget* content, QWidget* parent = nullptr);
};
