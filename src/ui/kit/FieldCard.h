#pragma once

#include "kit/CardModifier.h"

// A card (padding 12) holding a small capital label over an input or other content.
class FieldCard : public CardModifier {
    Q_OBJECT

public:
    FieldCard(const QString& label, QWidget* content, QWidget* parent = nullptr);
    // The card with its label only, made in its parent, for content made in the card afterwards and given to hold: a
    // widget made apart and then moved into the card is styled again.
    static FieldCard* labelOnly(const QString& label, QWidget* parent);

    // Puts the content under the label, named after it.
    void hold(QWidget* content);

private:
    struct Bare { };
    FieldCard(const QString& label, Bare, QWidget* parent);

    QString m_label;
};
