/*
 * Keeps widgets in a grid whose column count follows the width. Items are remembered in the order
 * they were added, and that order alone gives each its cell, so a resize that changes the count
 * can lay them all out again.
 */
#include "AdaptiveGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

AdaptiveGrid::AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent)
    : QWidget(parent), m_minimumColumnWidth(minimumColumnWidth), m_spacing(spacing), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
    setMinimumWidth(minimumColumnWidth);
}

void AdaptiveGrid::addItem(QWidget* item)
{
    item->setParent(this);
    m_items.append(item);
    // No layout has been made yet: one column serves until a resize gives the real count.
    if (m_columns == 0) {
        arrange(1);
        return;
    }
    // The items before keep their places: only the new one is put in.
    const qsizetype index = m_items.size() - 1;
    m_grid->addWidget(item, int(index / m_columns), int(index % m_columns));
}

int AdaptiveGrid::columnsFor(int width) const
{
    // The last column needs no gap after it, so one spacing is added to the width. With a minimum
    // of 200 and a spacing of 10, 620 holds 630 / 210 = 3 columns and 619 holds 2.
    return qMax(1, (width + m_spacing) / (m_minimumColumnWidth + m_spacing));
}

void AdaptiveGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_columns)
        arrange(columns);
}

void AdaptiveGrid::arrange(int columns)
{
    for (QWidget* item : m_items)
        m_grid->removeWidget(item);
    // The grid layout doesn't forget columns it once had; a stretch left on them would keep width
    // for empty columns.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
    m_columns = columns;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_grid->addWidget(m_items.at(i), int(i / columns), int(i % columns));
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, 1);
}
