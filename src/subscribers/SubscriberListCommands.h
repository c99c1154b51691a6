#pragma once

// Registers the subscriber list window, the search and the status lists with Commands (see desktop/Commands.h):
// "fUser" (the subscriber list, loaded on its first showing), "fFindUser" (the search, maximised), the lists
// "mnuNoStop", "mnuStopCalc", "mnuUserT", "mnuUserW", "mnuUserY" (shown in the general list window with their
// subtotal row) and the statistics "mnuUserTongJI". Also makes the subscriber list the column chooser's "User".
void installSubscriberListCommands();
