#pragma once

#include <QString>

namespace bench {

// A delivered data file in a temporary folder holding `subscribers` synthetic subscribers (numbers "0000001"...,
// all billed, rent 30 to 79, started in 2025) and `chargesPerSubscriber` charge records each. Files are made once
// per size and kept for the run.
QString dataFileWith(int subscribers, int chargesPerSubscriber = 2);

} // namespace bench
