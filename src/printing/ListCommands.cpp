#include "ListCommands.h"

#include "fPView.h"
#include "fToList.h"
#include "modPrintOut.h"

#include "core/Commands.h"
#include "core/ListWindow.h"

void installListCommands()
{
    ListWindow::setProvider(
        [](bool load) -> AbstractListWindow * { return load ? fPView::Load() : fPView::instance(); });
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
