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
    QString name; // the section's title, which also names the list for assistive technology

    // Puts the column in the screen's row with a divider after it, and gives the place of the detail beside them.
    QVBoxLayout* addDetail(QWidget* screen) const;

    // Puts the list in the rest of the column's height under a muted label that stands in its place while it has no
    // rows (shown by showList()); the label's object name and margin are the screen's own.
    QLabel* addList(QWidget* list, const QString& emptyName, int emptyMargin = 0) const;
    // The count of all the records, the label's text, and the list or the label, whichever has something to show.
    static void showList(
        QLabel* count, qsizetype all, QWidget* list, QLabel* empty, const QString& emptyText, bool listed);
    // Puts the next detail in the place of the shown one, which leaves once the call that asked is over.
    static void replaceDetail(QVBoxLayout* detail, QWidget*& shown, QWidget* next);

    // The column's and the count's object names are the screen's own; an empty count name leaves the count out.
    static ListColumn make(
        QWidget* screen, const QString& title, int width, const QString& columnName, const QString& countName);
};
