#pragma once

// Registers the base-data windows under their names with Commands (see desktop/Commands.h): "fQiYi" (areas),
// "fYHLX" (subscriber types), "fAZRY" (sales staff) and "fSFLX" (business fee types). Each shows its one
// window in the main window, loading it on its first showing.
void installDictionaryCommands();
