#pragma once

// Registers the monthly deduction "fCalc.Calc": shows the progress window owned by the main window and runs it.
void installDeductionCommands();
