#pragma once

#include "core/Money.h"

#include <QString>

// The number a box holds: read from the start of its text, blanks skipped, stopping at the first character that
// cannot continue the number; a text that does not begin with a number is 0 ("1.2.3" is 1.2, "12abc" is 12).
Money boxValue(const QString &text);
