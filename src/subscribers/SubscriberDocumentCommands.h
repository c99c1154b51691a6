#pragma once

// Registers the document buttons of the subscriber form (see desktop/Commands.h), each acting on the open form:
// "fNewUser.cmdPrint" (all fields, list printer preview), "fNewUser.cmdSetup" and "fNewUser.cmdPrintDJ" (the
// registration card in the preview window or at once), "fNewUser.cmdYJ" (the relocation menu at the mouse) and
// "fNewUser.cmdOthers" (the other-information dialog). Install before the form is first loaded: the form offers
// only the buttons whose commands it finds.
void installSubscriberDocumentCommands();
