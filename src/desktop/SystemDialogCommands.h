#pragma once

// Registers the system dialogs the main window opens: the options "fSetting", the operators "fSysUser", the change
// of operator "sCngCZY" and the About box "fAbout".
void installSystemDialogCommands();
