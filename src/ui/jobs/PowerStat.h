#pragma once

#include "kit/CardModifier.h"

#include <QString>

#include <optional>

class QLabel;

// The panel of one power figure: its title, the stock figure, an arrow, the tuned figure and the unit, and the gain
// when both figures are there and the stock is at least 1.
class PowerStat : public CardModifier {
    Q_OBJECT

public:
    PowerStat(const QString& title, const QString& unit, std::optional<qint64> stock, std::optional<qint64> tuned,
        QWidget* parent = nullptr);

    void setFigures(std::optional<qint64> stock, std::optional<qint64> tuned);
    QString stockText() const;
    QString tunedText() const;
    // Empty when no gain is shown.
    QString gainText() const;

private:
    QString m_unit;
    QLabel* m_stock;
    QLabel* m_tuned;
    QLabel* m_gain;
};
