#include "ListCommands.h"

#include "fPView.h"
#include "fToList.h"
#include "modPrintOut.h"

#include "core/Commands.h"
#include "core/ListWindow.h"
#include "core/Seams.h"
#include "report/ListPrinter.h"

void installListCommands()
{
    ListWindow::setProvider(
        [](bool load) -> AbstractListWindow * { return load ? fPView::Load() : fPView::instance(); });
    // Without a printer a list goes to a PDF file named in the program's own save dialog.
    report::ListPrinter::setDefaultFileChooser([](const QString &caption, const QString &proposed,
                                                   const QString &filter) {
        return Seams::GetSaveFileName(caption, proposed, filter);
    });
    ListOutput::setHooks(
        { modPrintOut::PrintList, modPrintOut::PrintRecord, modPrintOut::PrintCollections, modPrintOut::ExportList });
    Commands::set(QStringLiteral("ViewLog"),
        [] { return ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")); });
    Commands::set(QStringLiteral("CreateListPrinter"), [] {
        modPrintOut::CreateListPrinter();
        return true;
    });
    Commands::set(QStringLiteral("fToList"), [] {
        fToList::Open();
        return true;
    });
}
