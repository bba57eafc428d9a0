// Runs a program's Google benchmarks and prints declared comparisons as ratios to a baseline.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vantrel::bench {

// Which time a comparison judges, per iteration. Wall time is what the user waits for and the only
// honest one when the disk is synced (a process waiting on fdatasync uses no CPU); the benchmark
// thread's CPU time leaves out the time other programs take on a busy machine, so ratios of work
// that never waits are steadier with it.
enum class Clock
{
    Wall,
    Cpu
};

class RatioReport
{
public:
    // Judges the benchmark `name` against the benchmark `baseline`: the goal is met when name's
    // time is at most `goal` times the baseline's. A goal of 0 only informs. With `less`, the time
    // of that benchmark is taken off name's first: the work that name does besides what `less`
    // measures alone (say, a save without the encryption it includes).
    void compare(std::string name, std::string baseline, double goal = 0, Clock clock = Clock::Wall,
                 std::string less = {});
    // Judges an amount measured outside the benchmarks (say, bytes of memory held) against another
    // in the same way: met when amount is at most goal times baselineAmount.
    void compareAmounts(std::string name, double amount, std::string baseline, double baselineAmount,
                        double goal);

    // Takes the benchmark flags from the command line, runs the registered benchmarks with the
    // usual console output, then prints the table of comparisons. Returns the exit code: 1 when a
    // goal was missed or a benchmark failed, else 0 (a comparison filtered out is no failure).
    int run(int argc, char **argv);

private:
    struct Comparison
    {
        std::string name, baseline, less;
        double goal = 0;
        Clock clock = Clock::Wall;
        // For compareAmounts: the amounts themselves, in place of times.
        double amount = -1, baselineAmount = -1;
        bool isAmount() const { return amount >= 0; }
    };
    // Seconds per iteration: one per repetition, or only the median when Google Benchmark showed
    // nothing else (DisplayAggregatesOnly).
    struct Measurement
    {
        std::vector<double> wall, cpu;
        double medianWall = -1, medianCpu = -1;
        std::string error;
    };
    class Collector;

    bool printTable() const;
    // The median over the repetitions; negative when not measured.
    double secondsOf(const std::string &name, Clock clock) const;
    std::string errorOf(const std::string &name) const;

    std::vector<Comparison> m_comparisons;
    std::map<std::string, Measurement> m_measurements;
};

} // namespace vantrel::bench
