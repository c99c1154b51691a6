#pragma once

// Registers the charging windows with the main window's commands: "fPay" opens the payment window;
// the work-order window borrows its subscriber chooser.
void installPaymentCommands();
