#include "ListCommands.h"

#include "fPView.h"
#include "fToList.h"
#include "modPrintOut.h"

#include "core/Paths.h"
#include "desktop/Commands.h"
#include "desktop/ListWindow.h"
#include "core/Seams.h"
#include "report/ListExporter.h"
#include "report/ListPrinter.h"

#include <QFileInfo>

void installListCommands()
{
    ListWindow::setProvider(
        [](bool load) -> AbstractListWindow * { return load ? fPView::Load() : fPView::instance(); });
    // The report components ask and tell through the same dialogs as every other window: the file of an export,
    // the PDF file a list goes to without a printer, and what went wrong.
    // A list's PDF is proposed where every save is, as an export is.
    report::ListPrinter::setDefaultFileChooser(
        [](const QString &caption, const QString &proposed, const QString &filter) {
            const QString path
                = Seams::GetSaveFileName(caption, joinPath(exportFolder(), QFileInfo(proposed).fileName()), filter);
            if (!path.isEmpty())
                rememberExportFolder(path);
            return path;
        });
    report::ListExporter::setDefaultFileChooser(
        [](const QString &caption, const QString &proposed, const QString &filter, QString *selectedFilter) {
            return Seams::GetSaveFileName(caption, proposed, filter, selectedFilter);
        });
    report::ListExporter::setDefaultMessageSink(
        [](const QString &message) { Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation); });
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
