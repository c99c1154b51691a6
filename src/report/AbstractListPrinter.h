#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

class QTreeWidget;

namespace engine {
class Recordset;
}

namespace report {

// Prints or previews a list view, a table of headers and cells, or one record as names and values. The callers
// call the operations in this order: SetListView (lists only), SetLayoutKind, SetPreview, SetTitle, SetExtraText,
// SetHeaderFooter, SetOption, LoadList or LoadTable, then - only when something was loaded - PageSetup, and when
// printing PrintOut. The fixed arguments that carry nothing (zeros, no picture, ignored results) are left out.
// Every error is thrown to the caller as report::ComponentError or engine::EngineError.
class AbstractListPrinter
{
public:
    enum LayoutKind : int { ListOrTable = 1, RecordForm = 5 };

    virtual ~AbstractListPrinter() = default;

    virtual void SetListView(QTreeWidget *list) = 0;
    virtual void SetLayoutKind(int kind) = 0; // 1 = list or table, 5 = form of one record
    virtual void SetPreview(bool preview) = 0; // true = preview window, false = print at once
    virtual void SetTitle(const QString &title) = 0;
    virtual void SetExtraText(const QString &text) = 0;
    // Header entries stand left, centre and right at the top of every page; the footer entries at the bottom left.
    // Null entries print as nothing, dates as yyyy-MM-dd.
    virtual void SetHeaderFooter(const QVariantList &header, const QVariantList &footer) = 0;
    virtual void SetOption(bool gridLines) = 0; // true = cells drawn with grid lines
    // Takes the shown columns and rows of the list view. False when there is no list view or it has no columns.
    virtual bool LoadList() = 0;
    // Kind 1: names are the column headers and values the cells, row by row, as many per row as there are
    // headers (a short last row is filled with empty cells). Kind 5: names and values pair up in order.
    // False when there are no names.
    virtual bool LoadTable(const QVariantList &names, const QVariantList &values) = 0;
    // With usePageSetups the page setup kept under title in setups (a dynaset on PrintSetup) is applied; in preview
    // mode it then opens the preview window, which returns at once and, when it closes, keeps a page setup the
    // operator changed in it under that title.
    virtual void PageSetup(bool usePageSetups, const std::shared_ptr<engine::Recordset> &setups, const QString &title)
        = 0;
    // Prints the loaded document on the printer, copies times.
    virtual void PrintOut(int copies = 1) = 0;
};

} // namespace report
