#pragma once

// Registers the work-order window's print buttons under the names the window runs: "fPaiGongDan.Print" prints the
// order shown, "fPaiGongDan.Setup" opens the preview and layout window on it. Both answer false (and do nothing)
// while the window is not open or the right 打印权限 was refused.
void installWorkOrderPrintCommands();
