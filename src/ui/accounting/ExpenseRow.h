#pragma once

#include <QRectF>

class QPainter;
struct ExpenseRowContent;

// One line of the expenses list, painted by the list's delegate: the date block, the supplier with the category,
// invoice number and description, the receipt badge, the amount with VAT and its deductible VAT, and the payment
// badge, on a raised rounded rectangle.
namespace ExpenseRow {

// The height of a line, its padding included.
constexpr int height = 56;

void paint(QPainter& painter, const QRectF& rect, const ExpenseRowContent& content);

} // namespace ExpenseRow
