#pragma once

#include "core/Globals.h"

class QLabel;
class QLineEdit;

// The payment window and the work-order window meet here: the payment window's "派 工 &G" starts a new order
// for the subscriber it shows, and the work-order window picks subscribers with the payment window's chooser.
namespace PayWorkOrder {

// Starts a new order in the work-order window for the subscriber the payment window shows: the number and name its
// boxes hold once that window is open, the phone, type and address of rUser's current row. Each failing step is
// skipped.
void NewOrder(const QLineEdit *number, const QLabel *name, const RecordsetPtr &rUser);
// Lends the subscriber chooser fPayFind to the work-order window's subscriber lookup.
void installChooser();

} // namespace PayWorkOrder
