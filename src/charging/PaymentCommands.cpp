/*
 * Registers the command that opens the payment window and installs the subscriber chooser.
 */
#include "PaymentCommands.h"

#include "PayWorkOrder.h"
#include "fPay.h"

#include "desktop/Commands.h"

void installPaymentCommands()
{
    Commands::set(QStringLiteral("fPay"), [] { return fPay::Open() != nullptr; });
    PayWorkOrder::installChooser();
}
