#pragma once

#include "core/Globals.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class QTreeWidget;
class QWidget;

// The general list window (fPView) and its column chooser live with the printing side, above every library that
// hands them records. This is how the libraries below reach them: the process-wide column flags, the query viewer
// and the window's public operations. installListCommands() (printing) installs the window; without it the query
// viewer opens nothing.

// Hidden-column flags: one per field index of the recordset being listed, indexed 0 to its field count (so one
// more entry than fields); true = the field is not shown.
inline QList<bool> bHideField;
// The window that opened the column chooser: "fPView", "User" or "IsQuery".
inline QString sListMode;

// bHideField := 0 .. fieldCount, all false.
void ResetHideField(int fieldCount);
// True when the field at index is hidden (an index beyond the flags counts as shown).
bool IsFieldHidden(int index);

// The general list window as callers outside printing use it.
class AbstractListWindow
{
public:
    virtual ~AbstractListWindow() = default;

    // Sets both title labels and sTitle; the count line and the list's tag stay.
    virtual void setStitle(const QString &NewTitle) = 0;
    // Shows R; the count line takes the title set before this call. Engine errors reach the caller.
    virtual void doFill(bool bR, const RecordsetPtr &R) = 0;
    // Rebuilds the columns from bHideField and loads the first page.
    virtual void doListFill() = 0;
    // Appends the subtotal row "小计:" to the loaded page.
    virtual void TongJi() = 0;
    // The recordset shown (rFill).
    virtual RecordsetPtr recordset() const = 0;
    // The list view with the rows of the loaded page.
    virtual QTreeWidget *listView() const = 0;
    virtual QString title() const = 0; // sTitle
    // Shows the window (maximised) among the main window's children and gives it the focus.
    virtual void showAndFocus() = 0;
    virtual QWidget *widget() = 0;
};

namespace ListWindow {

// Installed by the printing side: returns the loaded window, loading it first when load is true.
using Provider = std::function<AbstractListWindow *(bool load)>;
void setProvider(Provider provider);
bool installed();
// The one list window, loaded when missing; nullptr when no window is installed.
AbstractListWindow *Load();
// The list window when it is loaded, else nullptr.
AbstractListWindow *Loaded();

// A window whose fields the column chooser lists, in mode "User" (the subscriber list) or "IsQuery" (the saved
// queries). The list window itself ("fPView") needs no registration.
struct ColumnChooserTarget
{
    std::function<RecordsetPtr()> recordset; // the recordset whose fields are listed
    std::function<void()> doListFill; // "User": rebuild the columns from bHideField
    std::function<void(const QString &sToOut)> doBuildQurey; // "IsQuery": save "SELECT f1, f2" as a query
};
void SetColumnChooserTarget(const QString &mode, ColumnChooserTarget target);
ColumnChooserTarget ColumnChooserTargetFor(const QString &mode);
// Opens the column chooser for sListMode: modeless for "fPView", modal (returns after it closed) otherwise.
// Runs the command "fToList"; false when it is not installed.
bool OpenColumnChooser();

} // namespace ListWindow

namespace ModSql {

// The query viewer: opens source (a table name or an SQL text; values bound to its ? marks from params) as a
// paged snapshot (over one table only the row keys are held), resets bHideField and shows it in the list window
// titled title. Errors go to the error reporter and end the listing (the window keeps what it showed); false then,
// or when no list window is installed.
bool ShowRecords(const QString &source, const QString &title, const QVariantList &params = {});

} // namespace ModSql

// The list print module as the libraries below printing reach it (modPrintOut in printing does the work; these
// do nothing until installListCommands() ran). The preview flag true means a preview window.
namespace ListOutput {

struct Hooks
{
    std::function<void(bool, QTreeWidget *, const QString &)> printList;
    std::function<void(bool, engine::Recordset *, const QString &)> printRecord;
    std::function<void(bool, const QVariantList &, const QVariantList &, const QString &, int)> printCollections;
    std::function<void(QTreeWidget *, const QString &)> exportList;
};
void setHooks(Hooks hooks);

void PrintList(bool bShow, QTreeWidget *list, const QString &title);
void PrintRecord(bool bShow, engine::Recordset *rs, const QString &title);
void PrintCollections(
    bool bShow, const QVariantList &headers, const QVariantList &cells, const QString &title, int kind);
void ExportList(QTreeWidget *list, const QString &title);

} // namespace ListOutput
