#pragma once

// Registers the charging windows with the main window's commands: "fPay" opens the payment window.
void installPaymentCommands();
