/*
 * Remembers the last header click for sorting again; as order starts ascending, the first click
 * sorts descending.
 */
#include "ListSort.h"

#include <QTreeWidget>

void ListSort::click(int clickedColumn)
{
    sorted = true;
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    column = clickedColumn;
}

void ListSort::reapply(QTreeWidget *list) const
{
    if (sorted)
        list->sortItems(column, order);
}
