#pragma once

class fPay;

// The payment window and the work-order window meet here: the payment window's "派 工 &G" starts a new order
// for the subscriber it shows, and the work-order window picks subscribers with the payment window's chooser.
namespace PayWorkOrder {

// Starts a new order in the work-order window for the subscriber pay shows; each failing step is skipped.
void NewOrder(fPay &pay);
// Lends the subscriber chooser fPayFind to the work-order window's subscriber lookup.
void installChooser();

} // namespace PayWorkOrder
