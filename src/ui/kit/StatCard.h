#pragma once

#include "kit/CardModifier.h"

class FittedText;
class QLabel;

// A figure tile: the symbol in the accent colour, the value in 26 black italic (accent or white), shrinking to 0.6
// of its size before it is cut, and the title in small capitals.
class StatCard : public CardModifier {
    Q_OBJECT

public:
    StatCard(
        const QString& title, const QString& value, const QString& systemImage, bool accent, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setTitle(const QString& title);
    FittedText* valueText() const { return m_value; }

private:
    FittedText* m_value;
    QLabel* m_title;
};
