// Collects each benchmark's time per iteration while the console report is printed, then judges
// the declared comparisons.
#include "ratio_report.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace vantrel::bench {

namespace {

// Bytes, in the largest binary unit that keeps the number at 1 or more.
std::string formatAmount(double amount)
{
    static const char *const units[] = {"B", "KiB", "MiB", "GiB"};
    int unit = 0;
    // Stops at the last unit whatever the size: 1536 becomes "1.5 KiB", while 3 * 2^40 bytes stay
    // in GiB as "3.07e+03 GiB".
    while (amount >= 1024 && unit < 3) {
        amount /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g %s", amount, units[unit]);
    return text;
}

std::string formatTime(double seconds)
{
    // Negative is the mark for "not measured" that secondsOf returns, not a time.
    if (seconds < 0)
        return "-";
    // Must run from coarse to fine, because the first unit that brings the number to 1 or more
    // wins.
    static constexpr struct
    {
        double scale;
        const char *unit;
    } units[] = {{1, "s"}, {1e3, "ms"}, {1e6, "us"}, {1e9, "ns"}};
    for (const auto &unit : units) {
        // 0.00025 s is 0.25 in ms, so it goes on to us and prints "250 us". Nanoseconds take
        // whatever is left, zero included.
        if (seconds * unit.scale >= 1 || unit.scale == 1e9) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3g %s", seconds * unit.scale, unit.unit);
            return text;
        }
    }
    return "-";
}

// A benchmark is known by its registered name, and its arguments when it has any; the suffixes
// that the run options add ("/min_time:", "/real_time", "_median") are not part of it.
std::string keyOf(const benchmark::BenchmarkReporter::Run &run)
{
    // Comparisons have to name their benchmarks in this same form, such as "name/64" for an
    // argument of 64, or the lookup finds nothing.
    const auto &name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + '/' + name.args;
}

// Takes a copy because it sorts. The list must not be empty; {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

// Writes straight into the map of the RatioReport that runs it, so the results are still there for
// printTable once the collector is gone.
class RatioReport::Collector final : public benchmark::ConsoleReporter
{
public:
    Collector(std::map<std::string, Measurement> &measurements, OutputOptions options)
        : ConsoleReporter(options), m_measurements(measurements)
    {
    }

    // May be called many times in one run; each call adds to what the map already holds.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Creates the record even if nothing is stored below; its defaults then read as not
            // measured.
            Measurement &measurement = m_measurements[keyOf(run)];
            if (run.error_occurred) {
                // Never cleared afterwards, so one failed repetition marks the benchmark as failed
                // even when others succeed.
                measurement.error = run.error_message;
            } else if (run.iterations <= 0) {
                // Guards the divisions below against zero iterations.
                continue;
            } else if (run.run_type == Run::RT_Iteration) {
                // The run holds totals: 2 s over 1000 iterations is stored as 0.002 s.
                measurement.wall.push_back(run.real_accumulated_time / double(run.iterations));
                measurement.cpu.push_back(run.cpu_accumulated_time / double(run.iterations));
            } else if (run.aggregate_name == "median") {
                // The repetitions all ran the same number of iterations.
                measurement.medianWall = run.real_accumulated_time / double(run.iterations);
                measurement.medianCpu = run.cpu_accumulated_time / double(run.iterations);
            }
        }
    }

private:
    std::map<std::string, Measurement> &m_measurements;
};

// Only queues the comparison. The names are looked up when the table is printed, so this must come
// before run(), and a misspelt name shows as "not run". The amount keeps its default of -1, which
// marks the row as one of times.
void RatioReport::compare(std::string name, std::string baseline, double goal, Clock clock, std::string less)
{
    m_comparisons.push_back({std::move(name), std::move(baseline), std::move(less), goal, clock});
}

void RatioReport::compareAmounts(std::string name, double amount, std::string baseline, double baselineAmount,
                                 double goal)
{
    // isAmount() tells the rows apart by a non-negative amount, so a negative one is raised to 0
    // to stay an amount row. The clock is a placeholder here.
    m_comparisons.push_back(
        {std::move(name), std::move(baseline), {}, goal, Clock::Wall, std::max(amount, 0.0), baselineAmount});
}

int RatioReport::run(int argc, char **argv)
{
    // Removes the flags it knows from argv; what remains is reported as unrecognized and ends the
    // run with exit code 2 before anything is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Colour codes go only to a terminal, so output sent to a file or pipe stays plain.
    const auto options = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular;
    Collector collector(m_measurements, options);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return printTable() ? 0 : 1;
}

double RatioReport::secondsOf(const std::string &name, Clock clock) const
{
    // An unknown name and a failed benchmark both give -1; errorOf tells them apart.
    const auto found = m_measurements.find(name);
    if (found == m_measurements.end() || !found->second.error.empty())
        return -1;
    const Measurement &measurement = found->second;
    const std::vector<double> &seconds = clock == Clock::Wall ? measurement.wall : measurement.cpu;
    // Without single repetitions the reported median stands in, itself -1 if none came.
    if (seconds.empty())
        return clock == Clock::Wall ? measurement.medianWall : measurement.medianCpu;
    return median(seconds);
}

std::string RatioReport::errorOf(const std::string &name) const
{
    const auto found = m_measurements.find(name);
    return found == m_measurements.end() ? std::string() : found->second.error;
}

bool RatioReport::printTable() const
{
    // Without comparisons there is nothing to miss, so run() returns 0.
    if (m_comparisons.empty())
        return true;
    int nameWidth = int(std::string("benchmark").size());
    int baselineWidth = int(std::string("baseline").size());
    const auto titleOf = [](const Comparison &comparison) {
        return comparison.less.empty() ? comparison.name : comparison.name + " - " + comparison.less;
    };
    // A first pass over the rows finds the column widths, so that the long names line up.
    for (const Comparison &comparison : m_comparisons) {
        nameWidth = std::max(nameWidth, int(titleOf(comparison).size()));
        baselineWidth = std::max(baselineWidth, int(comparison.baseline.size()));
    }

    // scripts/bench.sh gathers the rows of every benchmark program into one table.
    const char *summaryPath = std::getenv("VANTREL_RATIO_SUMMARY");
    // Opened for appending, so rows of earlier programs are kept. Null when the variable is unset
    // or the file can't be opened; the table is then only printed.
    const std::unique_ptr<FILE, int (*)(FILE *)> summary(
        summaryPath ? std::fopen(summaryPath, "a") : nullptr,
        [](FILE *file) { return file ? std::fclose(file) : 0; });
    std::printf("\nRatios of time per iteration, medians of the repetitions, or of amounts (clock -) "
                "(goal: the highest ratio allowed; none: for information)\n");
    std::printf("%-*s  %5s  %9s  %-*s  %9s  %7s  %5s  %s\n", nameWidth, "benchmark", "clock", "time",
                baselineWidth, "baseline", "time", "ratio", "goal", "result");
    bool allMet = true;
    for (const Comparison &comparison : m_comparisons) {
        const bool amounts = comparison.isAmount();
        double seconds = amounts ? comparison.amount : secondsOf(comparison.name, comparison.clock);
        const double baselineSeconds =
            amounts ? comparison.baselineAmount : secondsOf(comparison.baseline, comparison.clock);
        std::string error = amounts ? std::string() : errorOf(comparison.name) + errorOf(comparison.baseline);
        // With 5 ms for the name, 2 ms for less and a baseline of 6 ms, the ratio is 3 / 6 = 0.50.
        // If either time is missing the difference is too.
        if (!comparison.less.empty()) {
            const double lessSeconds = secondsOf(comparison.less, comparison.clock);
            error += errorOf(comparison.less);
            // A difference of medians, so it can come out below zero when the two are close.
            seconds = seconds < 0 || lessSeconds < 0 ? -1 : std::max(seconds - lessSeconds, 0.0);
        }
        char ratioText[16] = "-", goalText[16] = "none";
        if (comparison.goal > 0)
            std::snprintf(goalText, sizeof goalText, "%.2f", comparison.goal);
        std::string result;
        // Errors are tested first: a failed benchmark also has a time of -1 and would otherwise
        // pass as "not run", which doesn't affect the exit code.
        if (!error.empty()) {
            result = "FAILED: " + error;
            allMet = false;
        } else if (seconds < 0 || baselineSeconds <= 0) {
            result = "not run"; // filtered out
        } else {
            // The goal is held against the unrounded ratio, so 1.004 against a goal of 1 prints as
            // 1.00 and is still missed.
            const double ratio = seconds / baselineSeconds;
            std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
            if (comparison.goal <= 0) {
                result = "info";
            } else if (ratio <= comparison.goal) {
                result = "ok";
            } else {
                result = "MISSED";
                allMet = false;
            }
        }
        // In an amount row the two variables named for seconds hold bytes, so the formatter has to
        // be chosen by the kind of row.
        const auto format = amounts ? formatAmount : formatTime;
        const char *clockText = amounts ? "-" : comparison.clock == Clock::Wall ? "wall" : "cpu";
        std::printf("%-*s  %5s  %9s  %-*s  %9s  %7s  %5s  %s\n", nameWidth, titleOf(comparison).c_str(),
                    clockText, format(seconds).c_str(), baselineWidth, comparison.baseline.c_str(),
                    format(baselineSeconds).c_str(), ratioText, goalText, result.c_str());
        // Four fields parted by tabs: the pair compared, ratio, goal and result.
        if (summary)
            std::fprintf(summary.get(), "%s vs %s\t%s\t%s\t%s\n", titleOf(comparison).c_str(),
                         comparison.baseline.c_str(), ratioText, goalText, result.c_str());
    }
    std::fflush(stdout);
    return allMet;
}

} // namespace vantrel::bench
