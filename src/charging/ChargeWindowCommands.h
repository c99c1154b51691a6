#pragma once

// Registers "fViewMoney" (the charge-record browser, not modal, owned by the main window) and
// "fRPDangBanToravex" (the charge statistics, modal) with Commands (see desktop/Commands.h).
void installChargeWindowCommands();
