#pragma once

// Registers the backup dialog ("sBeiFen"), the compaction ("mnuCompar") and the login dialog's maintenance options
// ("fEnter.Option1" repair, "fEnter.Option2" restore, "fEnter.Option3" compaction).
void installBackupCommands();

// The backup when the main window closes after a login, once the data file is closed: asks first, and only when
// the setting AutoBackUp is on. True when a backup was written.
bool ExitBackup();
