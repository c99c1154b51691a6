#include "PrintCommands.h"

#include "PrintOutput.h"
#include "core/Commands.h"
#include "core/Seams.h"

void installPrintCommands()
{
    Commands::set(QStringLiteral("PrintSetup"), [] {
        PrintOutput::PageSetup(Seams::parentWidget());
        return true;
    });
}
