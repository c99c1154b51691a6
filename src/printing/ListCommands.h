#pragma once

// Installs the general list window behind the query viewer and the list print module behind the other libraries'
// list output, and registers "ViewLog" (the whole operation log), "CreateListPrinter" (start-up) and "fToList"
// (the column chooser for sListMode).
void installListCommands();
