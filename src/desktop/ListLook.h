#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QTreeWidget;

// The look of a list as the list popup menu changes it: colours, font, view mode, grid lines and the selection
// modes. It lives in the list widget only (dynamic properties and the widget's own settings) and is lost with it.
namespace ListLook {

// The four view modes of a list, numbered as counter staff's lists always numbered them.
enum View : int { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

// The text a list is printed and previewed under.
QString tag(const QTreeWidget *list);
void setTag(QTreeWidget *list, const QString &tag);

QColor backColor(const QTreeWidget *list);
void setBackColor(QTreeWidget *list, const QColor &color);
QColor foreColor(const QTreeWidget *list);
void setForeColor(QTreeWidget *list, const QColor &color);

// Copies name, bold, size, italic and underline of font onto the list's font, in that order; nothing else.
void setFontFrom(QTreeWidget *list, const QFont &font);

// Report shows the column headers and every column the list shows in that mode; the other modes show only the
// first column without headers, large icons at 32 pixels and the rest at 16.
View view(const QTreeWidget *list);
void setView(QTreeWidget *list, View view);

bool gridLines(const QTreeWidget *list);
void setGridLines(QTreeWidget *list, bool on);
// A click selects the whole row.
bool fullRowSelect(const QTreeWidget *list);
void setFullRowSelect(QTreeWidget *list, bool on);
// Several rows can be selected (with Ctrl and Shift).
bool multiSelect(const QTreeWidget *list);
void setMultiSelect(QTreeWidget *list, bool on);
// The selection disappears while the list does not have the focus.
bool hideSelection(const QTreeWidget *list);
void setHideSelection(QTreeWidget *list, bool on);

// Widens or narrows every column to its header and the values listed, so that numbers and times read whole;
// a column of long texts (addresses, remarks) stops at kMaxFittedColumnWidth and can still be dragged wider.
constexpr int kMaxFittedColumnWidth = 320;
void fitColumns(QTreeWidget *list);

} // namespace ListLook
