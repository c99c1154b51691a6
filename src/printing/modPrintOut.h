#pragma once

#include "report/AbstractListPrinter.h"

#include <QString>
#include <QVariantList>
#include <memory>

class QTreeWidget;

namespace engine {
class Recordset;
}

// The program's one way to put lists on paper or into a file, over the report components. The preview flag true
// means a preview window, false printing at once. Errors of the three print procedures go to the error reporter.
namespace modPrintOut {

// The one list printer of the run; created by the start-up (CreateListPrinter) or on its first use here.
inline std::unique_ptr<report::AbstractListPrinter> pListPrinter;
void CreateListPrinter();

// A list view as a list, titled title.
void PrintList(bool bShow, QTreeWidget *list, const QString &title);
// The current row of rs as a form of field names and values; a recordset without a current row gives nothing.
void PrintRecord(bool bShow, engine::Recordset *rs, const QString &title);
// A table: headers, then the cells row by row, as many per row as there are headers. kind 0 prints as kind 1.
void PrintCollections(
    bool bShow, const QVariantList &headers, const QVariantList &cells, const QString &title, int kind);
// Writes the shown rows of the list view to a file the operator chooses, through a fresh exporter.
void ExportList(QTreeWidget *list, const QString &title);

// Forgets the header and the printer, as at the start of a run.
void ResetForNewRun();

} // namespace modPrintOut
