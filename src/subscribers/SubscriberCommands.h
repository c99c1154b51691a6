#pragma once

// Registers the windows of the subscriber side under their names with Commands (see desktop/Commands.h).
// "fNewUser": shows the one subscriber form, loading it on its first showing, maximised in the main window.
// "fPaiGongDan": shows the one work-order window; the subscriber form offers it after a registration.
void installSubscriberCommands();
