#include "Probe.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The rows of the scale table: each operation beside its floor, SQLCipher alone doing the same work on the same file.
struct Row
{
    const char *label;
    const char *state;
    const char *op;
    const char *floor;
};
const Row kRows[] = {
    { "start-up: open + login", "cold", "BM_StartUp", "BM_StartUpRaw" },
    { "subscriber list window, first page", "cold", "BM_SubscriberListFirstPage", "BM_SubscriberListFirstPageRaw" },
    { "billed subscribers list, first page", "cold", "BM_ListWindowFirstPage", "BM_ListWindowFirstPageRaw" },
    { "monthly deduction from its window", "cold", "BM_MonthlyDeductionWindow", "BM_MonthlyDeductionRaw" },
    { "monthly deduction, engine alone", "cold", "BM_MonthlyDeduction", "BM_MonthlyDeductionRaw" },
    { "keyword lookup that finds nothing", "warm", "BM_KeywordLookupNoMatch", "BM_KeywordLookupRaw" },
    { "exact number lookup", "warm", "BM_ExactNumberLookupLoaded", "BM_ExactNumberLookupRaw" },
    { "exact number lookup, keys held", "warm", "BM_ExactNumberLookupKeysHeld", "BM_ExactNumberLookupRaw" },
    { "exact number lookup, full-width digits", "warm", "BM_ExactNumberLookupFullWidth", "BM_ExactNumberLookupRaw" },
    { "payment window's recordsets at load", "warm", "BM_PaymentWindowRecordsets", "BM_PaymentWindowRecordsetsRaw" },
    { "saving a payment", "warm", "BM_SavePayment", "BM_SavePaymentRaw" },
};

// The console report, then the scale table: each figure beside its floor, SQLCipher alone doing the same work on the
// same file, measured the same way. With repetitions (five unless --benchmark_repetitions says otherwise) the table
// gives the median of each figure and of each peak.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median)
                continue;
            Figure &f = m_figures[r.run_name.function_name + "/" + r.run_name.args];
            f.repetitions = median ? int(r.repetitions) : 1;
            f.ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            if (!median) {
                f.min = f.runs == 0 ? f.ms : std::min(f.min, f.ms);
                f.max = f.runs == 0 ? f.ms : std::max(f.max, f.ms);
                ++f.runs;
            }
            f.counters.clear();
            for (const auto &[name, counter] : r.counters)
                f.counters[name] = counter.value;
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        bool header = false;
        for (const Row &row : kRows) {
            for (const char *size : { "100000", "1000000" }) {
                const auto op = m_figures.find(std::string(row.op) + "/" + size);
                if (op == m_figures.end())
                    continue;
                if (!header) {
                    std::printf("\n%-38s %5s %8s %11s %-19s %11s %-19s %6s %8s %8s %5s\n", "operation", "state",
                        "size", "ms", " (min-max)", "floor ms", " (min-max)", "ratio", "peak MB", "floor MB", "runs");
                    header = true;
                }
                const auto floor = m_figures.find(std::string(row.floor) + "/" + size);
                const Figure none;
                const Figure &f = floor == m_figures.end() ? none : floor->second;
                std::printf("%-38s %5s %8s %11.4f %-19s %11.4f %-19s %6.2f %8.1f %8.1f %5d\n", row.label, row.state,
                    size, op->second.ms, op->second.spread().c_str(), f.ms, f.spread().c_str(),
                    f.ms > 0 ? op->second.ms / f.ms : 0.0, op->second.peak(), f.peak(), op->second.repetitions);
            }
        }
        if (header)
            std::printf("cold: one run in a fresh process, the file in the system's cache; warm: the mean of repeats "
                        "after a first run, in a fresh process. Peak MB: growth of the peak resident memory during "
                        "the measured part. Each figure the median of its runs, the fastest and the slowest run "
                        "beside it.\n");
    }

private:
    struct Figure
    {
        double ms = 0;
        int repetitions = 0;
        // The fastest and the slowest of the repetitions: a loaded machine can split them into two clusters
        // that the median alone hides.
        double min = 0, max = 0;
        int runs = 0;
        std::string spread() const
        {
            if (runs == 0)
                return std::string();
            char text[40];
            std::snprintf(text, sizeof text, " (%.4f-%.4f)", min, max);
            return text;
        }
        std::map<std::string, double> counters;
        double peak() const
        {
            const auto p = counters.find("peak_MB");
            return p == counters.end() ? 0.0 : p->second;
        }
    };
    std::map<std::string, Figure> m_figures;
};

} // namespace

int main(int argc, char **argv)
{
    // Window benchmarks build real widgets; they need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // A process started for one figure measures it and ends.
    const int probe = bench::runProbeProcess(argc, argv);
    if (probe >= 0)
        return probe;

    std::vector<char *> args(argv, argv + argc);
    // A flag "--name=value" the command line does not set itself.
    const auto byDefault = [&args](const std::string &name, char *flag) {
        if (std::none_of(args.begin(), args.end(), [&](const char *a) { return std::string(a).rfind(name, 0) == 0; }))
            args.push_back(flag);
    };
    static char repetitions[] = "--benchmark_repetitions=5";
    byDefault("--benchmark_repetitions", repetitions);
    // The repetitions of the benchmarks run in a shuffled order, so that a figure and its floor meet the same load
    // of the machine rather than one the busy minute and the other the quiet one.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    byDefault("--benchmark_enable_random_interleaving", interleave);
    // --table: only what the scale table shows.
    static std::string tableFilter;
    for (char *&a : args) {
        if (std::string(a) != "--table")
            continue;
        tableFilter = "--benchmark_filter=^(";
        for (const Row &row : kRows)
            for (const char *name : { row.op, row.floor })
                tableFilter += std::string(name) + "|";
        tableFilter.back() = ')';
        tableFilter += "/";
        a = tableFilter.data();
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
