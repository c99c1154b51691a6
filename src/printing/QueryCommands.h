#pragma once

// Registers "fQuery" (the saved queries, one window in the main window) with Commands (see desktop/Commands.h).
void installQueryCommands();
