#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The list side of a list-and-detail screen: the screen laid out as a row on the page's tone, and a tinted column of
// fixed width opening with the section's title and the count of all its records in the accent colour. The screen
// adds its search, filter and list under the title, and its detail beside the column.
struct ListColumn {
    QHBoxLayout* row = nullptr; // the screen's own layout: the column, then the detail
    QWidget* column = nullptr;
    QVBoxLayout* stack = nullptr; // the column's content, the title row first
    QHBoxLayout* title = nullptr; // the title and the count, then a stretch: buttons go after it
    QLabel* count = nullptr; // none in a column made without its name

    // Puts the column in the screen's row with a divider after it, and gives the place of the detail beside them.
    QVBoxLayout* addDetail(QWidget* screen) const;

    // The column's and the count's object names are the screen's own; an empty count name leaves the count out.
    static ListColumn make(
        QWidget* screen, const QString& title, int width, const QString& columnName, const QString& countName);
};
