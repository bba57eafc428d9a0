// The window's start, from making TMainForm to the first paint of its tree, with a catalogue of
// 100,000 site entries as a ratio to the same start with an empty catalogue.
#include "catalogue_fixture.h"
#include "heap_reuse.h"
#include "launcher.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "qt_prompter.h"
#include "ratio_report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace vantrel;

constexpr int groupCount = 10000;
constexpr int entriesPerGroup = 10;

const char *const startEmpty = "first paint, empty catalogue (baseline)";
const char *const startLarge = "first paint, 100000 entries";

// Tells when a paint event of the watched widget has been handled.
class PaintWatch final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Start-up as the program runs it: the window made and shown, then events handled until the tree
// has been painted once. Tearing the window down is not part of the measure.
void startWindow(benchmark::State &state, const QString &folder, int nodeCount)
{
    QtPrompter prompter(nullptr);
    const std::unique_ptr<Launcher> launcher = systemLauncher();
    for (auto _ : state) {
        auto window = std::make_unique<TMainForm>(folder, prompter, *launcher);
        PaintWatch watch;
        window->controls().TreeV1->viewport()->installEventFilter(&watch);
        window->show();
        // The filter sees the event before the view paints; the loop returns after it painted.
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        const bool whole = window->store().tree().nodeCount() == nodeCount;
        window.reset();
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the window did not load the whole tree");
            break;
        }
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    vantrel::keepFreedHeapForReuse(); // as the programs run
    // No display and no real key: the window draws offscreen and keeps its key in a scratch folder.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    int qtArgc = 1; // the benchmark flags are not Qt's
    QApplication application(qtArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString emptyFolder = home.filePath(QStringLiteral("empty"));
    const QString largeFolder = home.filePath(QStringLiteral("large"));
    const bench::GeneratedCatalogue large = bench::generateCatalogue(groupCount, entriesPerGroup);
    if (large.bytes.isEmpty() || !QDir().mkpath(emptyFolder) || !QDir().mkpath(largeFolder) ||
        !writeFile(emptyFolder + QStringLiteral("/Config.ini"), "[Global]\r\nsign=0\r\n") ||
        !bench::writeCatalogue(largeFolder, large)) {
        std::fprintf(stderr, "Could not write the catalogues to a temporary folder\n");
        return 2;
    }
    std::printf("Catalogue: %d groups x %d site entries, %lld bytes of GBK\n", groupCount, entriesPerGroup,
                qlonglong(large.bytes.size()));

    const auto configure = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5)
            ->Repetitions(3)
            ->DisplayAggregatesOnly();
    };
    configure(benchmark::RegisterBenchmark(startEmpty, startWindow, emptyFolder, 0));
    configure(benchmark::RegisterBenchmark(startLarge, startWindow, largeFolder,
                                           groupCount * (1 + entriesPerGroup)));

    // What the user waits for: wall time.
    bench::RatioReport report;
    report.compare(startLarge, startEmpty, 2.0, bench::Clock::Wall);
    // Shuffling goes first, so that a flag given on the command line still decides.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return report.run(int(arguments.size()), arguments.data());
}
