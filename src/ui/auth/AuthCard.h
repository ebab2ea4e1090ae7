#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// What every card of the sign-in screen starts with: its width, a column of its items and the header on top.
namespace AuthCard {

// Lays the card out as a column of that width and spacing, its header first; the card's items follow in the column.
QVBoxLayout* begin(QWidget* card, int width, int spacing, const QString& title, const QString& subtitle);

} // namespace AuthCard
