#include "WorkOrderPrintCommands.h"

#include "WorkOrderPrint.h"
#include "desktop/Commands.h"
#include "fPaiGongDan.h"

#include <QPointer>

namespace {

bool printShownOrder(bool bShowSetup)
{
    fPaiGongDan *window = fPaiGongDan::instance();
    if (!window)
        return false;
    // The preview of a construction order keeps reading this window; once it is closed the page stays as it was.
    QPointer<fPaiGongDan> shown(window);
    return WorkOrderPrint::doPrint(window->currentValues(), bShowSetup, [shown]() -> std::optional<WorkOrderValues> {
        if (!shown)
            return std::nullopt;
        return shown->currentValues();
    });
}

} // namespace

void installWorkOrderPrintCommands()
{
    Commands::set(fPaiGongDan::printCommand(), [] { return printShownOrder(false); });
    Commands::set(fPaiGongDan::setupCommand(), [] { return printShownOrder(true); });
}
