// The window's start, from making TMainForm to the first paint of its tree, with a catalogue of
// 100,000 site entries as a ratio to the same start with an empty catalogue, and to a plain Qt
// window that reads and decodes the same file before it shows; the start until the tree has been
// read and painted filled; and the peak resident memory of the two starts, each in a process of
// its own, the window's until its tree is filled.
#include "catalogue_fixture.h"
#include "codec.h"
#include "heap_reuse.h"
#include "launcher.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "qt_prompter.h"
#include "ratio_report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using namespace vantrel;

constexpr int groupCount = 10000;
constexpr int entriesPerGroup = 10;

const char *const startEmpty = "first paint, empty catalogue (baseline)";
const char *const startLarge = "first paint, 100000 entries";
const char *const filledLarge = "tree filled, 100000 entries";
const char *const startPlain = "first paint, plain Qt window after read+decode (floor)";

// Tells when the view has been painted, or painted showing rows. The filter sees the paint event
// before the view paints; a loop that handles events until it is told returns after the paint.
class PaintWatch final : public QObject
{
public:
    enum Kind
    {
        AnyPaint,
        PaintWithRows
    };
    PaintWatch(QAbstractItemView &view, Kind kind) : m_view(view), m_kind(kind)
    {
        m_view.viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_view.viewport()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(PaintWatch)

    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (m_kind == AnyPaint || m_view.model()->rowCount() > 0))
            painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView &m_view;
    Kind m_kind;
};

void handleEventsUntilPainted(const PaintWatch &watch)
{
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitForPaint(QAbstractItemView &view)
{
    const PaintWatch watch(view, PaintWatch::AnyPaint);
    handleEventsUntilPainted(watch);
}

// Start-up as the program runs it: the window made and shown, until its tree has been painted.
std::unique_ptr<TMainForm> startWindowOnce(const QString &folder, Prompter &prompter, Launcher &launcher)
{
    auto window = std::make_unique<TMainForm>(folder, prompter, launcher);
    window->show();
    waitForPaint(*window->controls().TreeV1);
    return window;
}

// Handles events until the window's start has read the tree, which it does after the first paint.
void waitForLoad(TMainForm &window)
{
    bool loaded = !window.isLoading();
    const QMetaObject::Connection connection =
        QObject::connect(&window, &TMainForm::loaded, [&loaded] { loaded = true; });
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QObject::disconnect(connection);
}

// The start until the tree has been read and painted with its nodes.
std::unique_ptr<TMainForm> fillWindowOnce(const QString &folder, Prompter &prompter, Launcher &launcher)
{
    auto window = std::make_unique<TMainForm>(folder, prompter, launcher);
    const PaintWatch filled(*window->controls().TreeV1, PaintWatch::PaintWithRows);
    window->show();
    waitForLoad(*window);
    handleEventsUntilPainted(filled);
    return window;
}

// The least a window that shows the catalogue must do: read and decode the file, then show a
// window with a tree view until it has been painted.
std::unique_ptr<QMainWindow> startPlainWindowOnce(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const DecodedText decoded = codec::decodeProfile(file.readAll());
    benchmark::DoNotOptimize(decoded.text.constData());
    auto window = std::make_unique<QMainWindow>();
    auto *tree = new QTreeView(window.get());
    window->setCentralWidget(tree);
    window->resize(800, 600);
    window->show();
    waitForPaint(*tree);
    return window;
}

// Tearing the window down is not part of the measure, nor, for the first paint, the rest of the load.
void startWindow(benchmark::State &state, const QString &folder, int nodeCount, bool untilFilled)
{
    QtPrompter prompter(nullptr);
    const std::unique_ptr<Launcher> launcher = systemLauncher();
    for (auto _ : state) {
        auto window = untilFilled ? fillWindowOnce(folder, prompter, *launcher)
                                  : startWindowOnce(folder, prompter, *launcher);
        state.PauseTiming();
        waitForLoad(*window);
        const bool whole = window->store().tree().nodeCount() == nodeCount;
        window.reset();
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the window did not load the whole tree");
            break;
        }
    }
}

void startPlainWindow(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        auto window = startPlainWindowOnce(path);
        state.PauseTiming();
        const bool shown = window != nullptr;
        window.reset();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("cannot read the catalogue");
            break;
        }
    }
}

// A start of its own in a new process of this program, so that the peak of its resident memory is
// that start's alone: the window, or the plain window with "--plain". Kibibytes; -1 on failure.
const char *const peakOption = "--peak-of-start";

long peakOfStart(const QString &folder, bool plain)
{
    std::vector<std::string> arguments = {"/proc/self/exe", peakOption,
                                          QFile::encodeName(folder).toStdString()};
    if (plain)
        arguments.push_back("--plain");
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

int startOnceInThisProcess(const QString &folder, bool plain)
{
    if (plain)
        return startPlainWindowOnce(folder + QStringLiteral("/Config.ini")) ? 0 : 1;
    QtPrompter prompter(nullptr);
    const std::unique_ptr<Launcher> launcher = systemLauncher();
    const auto window = fillWindowOnce(folder, prompter, *launcher);
    return window->store().tree().isEmpty() ? 1 : 0;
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
    // Keys in files by choice, as the window's notice advises where no keyring answers: that notice
    // is a dialog, which no benchmark may wait on.
    qputenv("VANTREL_KEY_STORE", "file");
    int qtArgc = 1; // the benchmark flags are not Qt's
    QApplication application(qtArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc >= 3 && std::string_view(argv[1]) == peakOption)
        return startOnceInThisProcess(QFile::decodeName(argv[2]), argc == 4);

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
    const int nodeCount = groupCount * (1 + entriesPerGroup);
    configure(benchmark::RegisterBenchmark(startEmpty, startWindow, emptyFolder, 0, false));
    configure(benchmark::RegisterBenchmark(startLarge, startWindow, largeFolder, nodeCount, false));
    configure(benchmark::RegisterBenchmark(filledLarge, startWindow, largeFolder, nodeCount, true));
    configure(benchmark::RegisterBenchmark(startPlain, startPlainWindow,
                                           largeFolder + QStringLiteral("/Config.ini")));

    const long windowPeak = peakOfStart(largeFolder, false);
    const long plainPeak = peakOfStart(largeFolder, true);
    if (windowPeak < 0 || plainPeak < 0) {
        std::fprintf(stderr, "Could not start the windows in processes of their own\n");
        return 2;
    }

    // What the user waits for: wall time.
    bench::RatioReport report;
    // An empty catalogue tells what start-up costs besides the catalogue; the goal is on the least
    // any window showing the file must do.
    report.compare(startLarge, startEmpty, 0, bench::Clock::Wall);
    report.compare(startLarge, startPlain, 2.0, bench::Clock::Wall);
    // The tree is read after the first paint; how long until it shows stays in sight.
    report.compare(filledLarge, startPlain, 0, bench::Clock::Wall);
    report.compareAmounts("peak resident memory, window start with 100000 entries", double(windowPeak) * 1024,
                          "peak resident memory, plain Qt window", double(plainPeak) * 1024, 2.0);
    // Shuffling goes first, so that a flag given on the command line still decides.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return report.run(int(arguments.size()), arguments.data());
}
