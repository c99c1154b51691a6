#pragma once

#include <Qt>

class QTreeWidget;

// How a list window's rows are sorted by clicks on the column headers: each click sorts by the clicked column, the
// other way round from the click before; the rows of a page loaded later are sorted the same way again.
struct ListSort
{
    bool sorted = false; // no header was clicked yet: rows stay in the recordset's order
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;

    // A click on the header of column; sorting the rows is the caller's.
    void click(int clickedColumn);
    // Sorts the rows of list as the last click chose; nothing before the first click.
    void reapply(QTreeWidget *list) const;
};
