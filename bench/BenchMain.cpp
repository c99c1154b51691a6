#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The console report, then each figure of the scale table beside its floor: SQLCipher alone on the same file.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            std::string name = r.benchmark_name();
            const auto fixed = name.find("/iterations:");
            if (fixed != std::string::npos)
                name.erase(fixed);
            Figure &f = m_figures[name];
            f.ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            for (const auto &[name, counter] : r.counters)
                f.counters[name] = counter.value;
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        struct Row
        {
            const char *label;
            const char *op;
            const char *floor;
        };
        static const Row rows[] = {
            { "list window, first page (计费用户)", "BM_ListWindowFirstPage", "BM_ListWindowFirstPageRaw" },
            { "monthly deduction vs one UPDATE", "BM_MonthlyDeduction", "BM_MonthlyDeductionRaw" },
            { "keyword lookup that finds nothing", "BM_KeywordLookup/NoMatch", "BM_KeywordLookupRaw" },
            { "exact number lookup", "BM_ExactNumberLookup/Loaded", "BM_ExactNumberLookupRaw" },
            { "exact number lookup, keys held", "BM_ExactNumberLookup/KeysHeld", "BM_ExactNumberLookupRaw" },
            { "payment window's recordsets at load", "BM_PaymentWindowRecordsets", "BM_PaymentWindowRecordsetsRaw" },
            { "saving a payment", "BM_SavePayment", "BM_SavePaymentRaw" },
        };
        std::printf(
            "\n%-40s %9s %12s %12s %7s %9s\n", "operation", "size", "figure ms", "floor ms", "ratio", "peak MB");
        for (const Row &row : rows) {
            for (const char *size : { "100000", "1000000" }) {
                const auto op = m_figures.find(std::string(row.op) + "/" + size);
                const auto floor = m_figures.find(std::string(row.floor) + "/" + size);
                if (op == m_figures.end())
                    continue;
                const double floorMs = floor == m_figures.end() ? 0 : floor->second.ms;
                const auto peak = op->second.counters.find("peak_MB");
                std::printf("%-40s %9s %12.4f %12.4f %7.2f %9s\n", row.label, size, op->second.ms, floorMs,
                    floorMs > 0 ? op->second.ms / floorMs : 0.0,
                    peak == op->second.counters.end() ? "" : std::to_string(int(peak->second + 0.5)).c_str());
            }
        }
    }

private:
    struct Figure
    {
        double ms = 0;
        std::map<std::string, double> counters;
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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
