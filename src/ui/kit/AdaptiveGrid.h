#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

// Items in as many equal columns as fit the width, each column at least a minimum wide, filled row by row.
class AdaptiveGrid : public QWidget {
    Q_OBJECT

public:
    AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);

    void addItem(QWidget* item);
    int columnCount() const { return m_columns; }
    // The number of columns a width holds.
    int columnsFor(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    int m_minimumColumnWidth;
    int m_spacing;
    int m_columns = 0;
    QGridLayout* m_grid;
    QList<QWidget*> m_items;
};
