#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

class QTreeWidget;

namespace report {

// A list as it is printed or exported: the texts of the shown columns, row by row in the order the list shows them.
struct ListTable
{
    QStringList headers;
    QVector<QStringList> rows;
    // The field type of each column (engine::FieldType) where the list keeps it; 0 (or missing) for text.
    QVector<int> types;
};

// Reads the shown columns and the shown rows (top-level entries) of a list view; an empty table for no list.
ListTable readListView(const QTreeWidget *list);

// A value as printed: Null as the empty text, Booleans as 是/否, dates as yyyy-MM-dd (date-times with the time),
// numbers in the C locale.
QString displayText(const QVariant &value);

// A title turned into something every file system accepts as a name; fallback when nothing of it is left.
QString fileNameFromTitle(const QString &title, const QString &fallback);

} // namespace report
