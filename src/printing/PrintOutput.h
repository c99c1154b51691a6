#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QWidget;
class RecordingSurface;

// Where a printed document goes: the printer chosen in the system's printer setup or, on a machine without any
// printer, a PDF file the operator names.
namespace PrintOutput {

bool HasPrinter();
// The page of the output (the printer's, or the one chosen in the page setup; A4 for PDF files at first).
QPageLayout PageLayout();
void SetPageLayout(const QPageLayout &layout);
// Full page size in twips.
QSizeF PageSizeTwips();
// The part of the page a document is drawn on (the page less the printer's unprintable margins), in twips.
QSizeF PaintSizeTwips();

// Sends a document that has been drawn whole to the output, as one page. Returns false when the operator cancelled
// the choice of the PDF file. Raises a PrintError when the output cannot take it; a job that fails on the way is
// aborted (the printer drops it, a half-written PDF file is removed).
bool Send(const RecordingSurface &document);

// The page setup dialog of the output. Returns true when the operator confirmed a page.
bool PageSetup(QWidget *parent);

} // namespace PrintOutput
