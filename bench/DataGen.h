#pragma once

#include <QString>

namespace bench {

// A delivered data file holding `subscribers` synthetic subscribers (numbers "0000001"..., all billed, rent 30 to
// 79, started in 2025) and `chargesPerSubscriber` charge records each. Files are made once per size and kept between
// runs in a folder outside the build (OSTRIVAN_BENCH_DATA, else $XDG_CACHE_HOME/ostrivan-bench, else
// /var/tmp/ostrivan-bench): making both sizes takes about half a minute.
QString dataFileWith(int subscribers, int chargesPerSubscriber = 2);

// A copy of that file for this run alone, for benchmarks that write: made once per size, removed at exit.
QString privateCopy(int subscribers);

// The sizes every table benchmark runs at.
inline constexpr int kSizes[] = { 100000, 1000000 };

} // namespace bench
