#pragma once

// Registers the printing commands the main window runs by name: "PrintSetup", the page setup of the printer (or of
// the PDF file where the machine has no printer).
void installPrintCommands();
