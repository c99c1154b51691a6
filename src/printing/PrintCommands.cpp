#include "PrintCommands.h"

#include "PrintOutput.h"
#include "desktop/Commands.h"
#include "core/Seams.h"

void installPrintCommands()
{
    Commands::set(QStringLiteral("PrintSetup"), [] {
        PrintOutput::PageSetup(Seams::parentWidget());
        return true;
    });
}
