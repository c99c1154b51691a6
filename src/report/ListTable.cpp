/*
 * Takes what a tree list shows on screen as plain texts, formats single values for output and
 * derives file names from titles. The functions share no state and do not call one another; the
 * table read from a list holds its own texts and no longer depends on the widget.
 */
#include "ListTable.h"

#include <QDate>
#include <QDateTime>
#include <QTreeWidget>

#include "engine/Database.h"

namespace report {

ListTable readListView(const QTreeWidget *list)
{
    ListTable table;
    if (!list)
        return table;
    // Indexes of the columns taken, so that rows use the same columns as headers and types: with
    // column 1 of 3 hidden this is {0, 2}, and a row gets two cells.
    QList<int> shown;
    const QTreeWidgetItem *header = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        shown << c;
        table.headers << (header ? header->text(c) : QString());
        table.types << (header ? header->data(c, engine::FieldTypeRole).toInt() : 0);
    }
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = list->topLevelItem(r);
        if (item->isHidden())
            continue;
        QStringList row;
        row.reserve(shown.size());
        for (int c : shown)
            row << item->text(c);
        table.rows << row;
    }
    return table;
}

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 prints as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString fileNameFromTitle(const QString &title, const QString &fallback)
{
    QString name;
    for (const QChar c : title.trimmed()) {
        // Control characters and those Windows forbids in names are dropped, not replaced: "A/B:
        // 1" becomes "AB 1".
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            continue;
        name += c;
    }
    return name.isEmpty() ? fallback : name;
}

} // namespace report
