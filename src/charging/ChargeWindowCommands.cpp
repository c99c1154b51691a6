#include "ChargeWindowCommands.h"

#include "fRPDangBanToravex.h"
#include "fViewMoney.h"

#include "desktop/Commands.h"

void installChargeWindowCommands()
{
    Commands::set(QStringLiteral("fViewMoney"), [] { return fViewMoney::Open() != nullptr; });
    Commands::set(QStringLiteral("fRPDangBanToravex"), [] {
        fRPDangBanToravex::Run();
        return true;
    });
}
