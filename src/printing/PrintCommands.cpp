#include "PrintCommands.h"

#include "PrintOutput.h"
#include "core/Seams.h"
#include "desktop/Commands.h"
#include "desktop/SeamDialogs.h"

void installPrintCommands()
{
    Commands::set(QStringLiteral("PrintSetup"), [] {
        PrintOutput::PageSetup(Seams::parentWidget());
        return true;
    });
}
