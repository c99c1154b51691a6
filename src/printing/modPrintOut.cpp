/*
 * Runs every print job through one shared printer in a fixed order: header and footer, settings,
 * data, then page setup and printing if the load succeeded. The printer and the header lists
 * outlive a single job and are dropped together by ResetForNewRun. Exporting bypasses that state
 * and works on its own exporter. Exceptions from either path end at modGlobe::ReportError and do
 * not reach the caller.
 */
#include "modPrintOut.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Seams.h"
#include "core/modGlobe.h"
#include "engine/Recordset.h"
#include "report/ReportComponents.h"

namespace modPrintOut {

namespace {

QVariantList cHeader;
QVariantList cFooter;
bool bHeaderDone = false;

// Builds the header once per run: nothing on the left, the date in the centre, empty text on the
// right. The date therefore stays that of the first print call until ResetForNewRun. The flag is
// set last, so a throw before it leaves the header to be rebuilt next time.
void InitPrintHeader()
{
    if (bHeaderDone)
        return;
    cFooter = QVariantList();
    cHeader = QVariantList();
    cHeader << QVariant() << QVariant(Seams::today()) << QVariant(QString());
    cFooter << QVariant();
    bHeaderDone = true;
}

report::AbstractListPrinter &printer()
{
    if (!pListPrinter)
        CreateListPrinter();
    return *pListPrinter;
}

// A list or a record: the layout, preview or print, the title with no extra text, and the header and footer.
void describe(report::AbstractListPrinter &p, int kind, bool bShow, const QString &title)
{
    p.SetLayoutKind(kind);
    p.SetPreview(bShow);
    p.SetTitle(title);
    p.SetExtraText(QString());
    p.SetHeaderFooter(cHeader, cFooter);
    p.SetOption(true);
}

// Page setup and, when printing, one copy; only after something was loaded.
void finish(report::AbstractListPrinter &p, bool loaded, bool bShow, const QString &title)
{
    if (!loaded)
        return;
    p.PageSetup(bPageSetup, rPrintSetup, title);
    // In preview mode PageSetup has already opened the window, so only direct printing goes on to
    // PrintOut.
    if (!bShow)
        p.PrintOut(1);
}

} // namespace

void CreateListPrinter()
{
    pListPrinter = report::createListPrinter();
}

void PrintList(bool bShow, QTreeWidget *list, const QString &title)
{
    try {
        InitPrintHeader();
        report::AbstractListPrinter &p = printer();
        p.SetListView(list);
        describe(p, report::AbstractListPrinter::ListOrTable, bShow, title);
        const bool loaded = p.LoadList();
        finish(p, loaded, bShow, title);
    } catch (...) {
        modGlobe::ReportError();
    }
}

void PrintRecord(bool bShow, engine::Recordset *rs, const QString &title)
{
    try {
        InitPrintHeader();
        // Leaving here keeps the shared printer untouched when there is no row to read.
        if (!rs || rs->bof() || rs->eof())
            return;
        QVariantList cValues;
        QVariantList cNames;
        const int count = rs->fieldCount();
        // iFieldNo counts from 1 but the recordset's fields from 0. Names and values are appended
        // in step because LoadTable pairs them by position; a null value still adds an empty text,
        // so later values stay beside their own names.
        for (int iFieldNo = 1; iFieldNo <= count; ++iFieldNo) {
            const QVariant v = rs->value(iFieldNo - 1);
            cValues << (v.isNull() ? QVariant(QString()) : v);
            cNames << rs->fieldName(iFieldNo - 1);
        }
        report::AbstractListPrinter &p = printer();
        describe(p, report::AbstractListPrinter::RecordForm, bShow, title);
        const bool loaded = p.LoadTable(cNames, cValues);
        finish(p, loaded, bShow, title);
    } catch (...) {
        modGlobe::ReportError();
    }
}

void PrintCollections(
    bool bShow, const QVariantList &headers, const QVariantList &cells, const QString &title, int kind)
{
    try {
        InitPrintHeader();
        report::AbstractListPrinter &p = printer();
        p.SetLayoutKind(kind == 0 ? report::AbstractListPrinter::ListOrTable : kind);
        p.SetOption(true);
        p.SetPreview(bShow);
        p.SetTitle(title);
        p.SetHeaderFooter(cHeader, cFooter);
        const bool loaded = p.LoadTable(headers, cells);
        finish(p, loaded, bShow, title);
    } catch (...) {
        modGlobe::ReportError();
    }
}

void ExportList(QTreeWidget *list, const QString &title)
{
    // The exporter tells its own failures; anything it throws besides is shown like every other error.
    try {
        std::unique_ptr<report::AbstractListExporter> exporter = report::createListExporter();
        exporter->SetListView(list);
        exporter->SetErrorText(QStringLiteral("如有问题，请与程序开发商联系!"));
        int result = 0;
        // The folder is remembered only after a real export; when cancelled or failed, LastPath is
        // empty and the earlier folder stays.
        if (exporter->Export(report::kExportCode, exportFolder(), title, result)
            == report::AbstractListExporter::Exported)
            rememberExportFolder(exporter->LastPath());
    } catch (...) {
        modGlobe::ReportError();
    }
}

void ResetForNewRun()
{
    cHeader.clear();
    cFooter.clear();
    // Clearing the flag makes the next print take today's date afresh.
    bHeaderDone = false;
    pListPrinter.reset();
}

} // namespace modPrintOut
