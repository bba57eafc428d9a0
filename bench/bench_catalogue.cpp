// Start-up's loading of catalogues of 10,000 and 100,000 site entries and the memory the loaded one
// holds, and a reorder's 11,000 writes saved as one batch, each as a ratio to merely reading or
// writing the same bytes.
#include "atomic_file.h"
#include "catalogue.h"
#include "catalogue_fixture.h"
#include "codec.h"
#include "heap_reuse.h"
#include "ini_document.h"
#include "ratio_report.h"
#include "store_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ini.h>
#include <malloc.h>
#include <memory>

namespace {

using namespace vantrel;

constexpr int groupCount = 1000;
constexpr int largeGroupCount = 10000;
constexpr int entriesPerGroup = 10;

const char *const floorRead = "read+decode (floor)";
const char *const loadConfig = "LoadConfig";
const char *const parse = "parse alone";
const char *const treeFromCache = "tree from the cached parse";
const char *const floorReadLarge = "read+decode 100000 entries (floor)";
const char *const loadConfigLarge = "LoadConfig 100000 entries";
const char *const heldLarge = "catalogue and tree held, 100000 entries";
const char *const fileLarge = "file size";
const char *const inih = "inih parse";
const char *const qsettings = "QSettings read all";
const char *const floorWrite = "replaceFileAtomically (floor)";
const char *const batchWrite = "ProfileBatch 11000 writes";

constexpr int nodeCountOf(int groups)
{
    return groups * (1 + entriesPerGroup);
}

struct Fixture
{
    QTemporaryDir folder;
    QString readFolder, writeFolder, largeFolder;
    bench::GeneratedCatalogue generated;
    qint64 largeFileSize = 0;
    std::unique_ptr<Catalogue> writable; // held open, as the program holds its catalogue
    QByteArray committedBytes;           // what a batch leaves on disk
    int turn = 0;                        // of the order; the repetitions go on from the last one
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order keys "0", "1", ..., made once, as the names they are written with are.
const QStringList &orderKeys()
{
    static const QStringList keys = [] {
        QStringList numbers;
        for (int i = 0; i < groupCount; ++i)
            numbers.append(QString::number(i));
        return numbers;
    }();
    return keys;
}

// A reorder rewrites every order key: the groups in [GroupBy], each group's entries in its section.
// Each turn rotates the order, so every batch changes the file.
void writeOrder(ProfileAccess &profile, const bench::GeneratedCatalogue &generated, int turn)
{
    const QString groupBy = QStringLiteral("GroupBy");
    const QStringList &keys = orderKeys();
    for (int g = 0; g < groupCount; ++g)
        profile.WriteString(groupBy, keys[g], generated.groups[(g + turn) % groupCount]);
    for (int g = 0; g < groupCount; ++g) {
        const QStringList &entries = generated.entries[g];
        for (int e = 0; e < entriesPerGroup; ++e)
            profile.WriteString(generated.groups[g], keys[e], entries[(e + turn) % entriesPerGroup]);
    }
}

void readAndDecode(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the catalogue");
            break;
        }
        const DecodedText decoded = codec::decodeProfile(file.readAll());
        benchmark::DoNotOptimize(decoded.text.constData());
    }
}

// What start-up does: open the store, then build the tree. A new Catalogue has no parse cached, so
// every iteration reads and parses the file.
void openAndLoad(benchmark::State &state, const QString &folder, int nodeCount)
{
    for (auto _ : state) {
        Catalogue catalogue(folder);
        AccountTree tree;
        if (!LoadConfig(catalogue, tree) || tree.nodeCount() != nodeCount) {
            state.SkipWithError("LoadConfig did not give the whole tree");
            break;
        }
    }
}

// LoadConfig in its two halves: the parse that opening the catalogue makes, and building the tree
// from a parse already cached. Shown against the floor, so that a ratio tells which half to look at.
void parseAlone(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const IniDocument document = IniDocument::fromBytes(readFile(path));
        benchmark::DoNotOptimize(&document);
    }
}

void treeFromParse(benchmark::State &state, const QString &folder, int nodeCount)
{
    const Catalogue catalogue(folder);
    for (auto _ : state) {
        AccountTree tree;
        if (!LoadConfig(catalogue, tree) || tree.nodeCount() != nodeCount) {
            state.SkipWithError("LoadConfig did not give the whole tree");
            break;
        }
    }
}

int countKey(void *user, const char *, const char *, const char *)
{
    ++*static_cast<qsizetype *>(user);
    return 1;
}

// inih hands each key to a callback and keeps nothing, so this is the cost of parsing alone.
void parseWithInih(benchmark::State &state, const QString &path, qsizetype keyCount)
{
    for (auto _ : state) {
        const QByteArray bytes = readFile(path); // QByteArray keeps a NUL after its data
        qsizetype keys = 0;
        if (ini_parse_string(bytes.constData(), countKey, &keys) != 0 || keys != keyCount) {
            state.SkipWithError("inih did not read every key");
            break;
        }
    }
}

// QSettings reads the file as UTF-8, so the GBK names come out garbled; the work is the same.
void readWithQSettings(benchmark::State &state, const QString &path, qsizetype keyCount)
{
    qint64 turn = 0;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        // QSettings keeps parsed files in a process-wide cache, checked against size and
        // modification time, when they are small enough; a new time makes every iteration parse,
        // as start-up does, whatever the size.
        state.PauseTiming();
        QFile(path).setFileTime(start.addSecs(++turn), QFileDevice::FileModificationTime);
        state.ResumeTiming();

        QSettings settings(path, QSettings::IniFormat);
        qsizetype keys = 0;
        for (const QString &group : settings.childGroups()) {
            settings.beginGroup(group);
            for (const QString &key : settings.childKeys()) {
                benchmark::DoNotOptimize(settings.value(key));
                ++keys;
            }
            settings.endGroup();
        }
        if (keys != keyCount) {
            state.SkipWithError("QSettings did not read every key");
            break;
        }
    }
}

void replaceAtomically(benchmark::State &state, const QString &path, const QByteArray &bytes)
{
    for (auto _ : state) {
        if (replaceFileAtomically(path, bytes)) {
            state.SkipWithError("the write failed");
            break;
        }
    }
}

void writeInBatch(benchmark::State &state, Fixture &fixture)
{
    for (auto _ : state) {
        try {
            ProfileBatch batch(fixture.writable->configIni());
            writeOrder(batch, fixture.generated, ++fixture.turn);
            batch.commit();
        } catch (const StoreError &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

// Bytes the heap holds for the program, in small blocks and in mapped ones.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// What the program holds once start-up has loaded the catalogue: the catalogue with its cached
// parse, and the tree. The heap's growth over the load, as one number.
qint64 heldAfterLoad(const QString &folder)
{
    const qint64 before = heapInUse();
    Catalogue catalogue(folder);
    AccountTree tree;
    if (!LoadConfig(catalogue, tree) || tree.nodeCount() != nodeCountOf(largeGroupCount))
        return -1;
    return heapInUse() - before;
}

bool prepareLarge(Fixture &fixture)
{
    fixture.largeFolder = fixture.folder.filePath(QStringLiteral("large"));
    const bench::GeneratedCatalogue large = bench::generateCatalogue(largeGroupCount, entriesPerGroup);
    fixture.largeFileSize = large.bytes.size();
    return !large.bytes.isEmpty() && QDir().mkpath(fixture.largeFolder) &&
           bench::writeCatalogue(fixture.largeFolder, large);
}

bool prepare(Fixture &fixture)
{
    if (!fixture.folder.isValid() || !prepareLarge(fixture))
        return false;
    fixture.generated = bench::generateCatalogue(groupCount, entriesPerGroup);
    fixture.readFolder = fixture.folder.filePath(QStringLiteral("read"));
    fixture.writeFolder = fixture.folder.filePath(QStringLiteral("write"));
    if (fixture.generated.bytes.isEmpty() || !QDir().mkpath(fixture.readFolder) ||
        !QDir().mkpath(fixture.writeFolder) ||
        !bench::writeCatalogue(fixture.readFolder, fixture.generated) ||
        !bench::writeCatalogue(fixture.writeFolder, fixture.generated))
        return false;

    // One batch ahead of the measurement leaves the bytes of a reordered file for the baseline and
    // a parse in the cache, as a running program has.
    fixture.writable = std::make_unique<Catalogue>(fixture.writeFolder);
    ProfileBatch batch(fixture.writable->configIni());
    writeOrder(batch, fixture.generated, 0);
    batch.commit();
    fixture.committedBytes = readFile(fixture.writable->configFilePath());
    return fixture.committedBytes.size() == fixture.generated.bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    vantrel::keepFreedHeapForReuse(); // as the programs run
    int qtArgc = 1;                   // the benchmark flags are not Qt's
    QCoreApplication application(qtArgc, argv);

    Fixture fixture;
    if (!prepare(fixture)) {
        std::fprintf(stderr, "Could not write the catalogue to a temporary folder\n");
        return 2;
    }
    std::printf("Catalogue: %d groups x %d site entries, %lld sections, %lld keys, %lld bytes of GBK; "
                "the large one: %d groups, %lld bytes\n",
                groupCount, entriesPerGroup, qlonglong(fixture.generated.sectionCount),
                qlonglong(fixture.generated.keyCount), qlonglong(fixture.generated.bytes.size()),
                largeGroupCount, qlonglong(fixture.largeFileSize));
    // Measured before any benchmark runs, so that nothing else is on the heap but the fixture.
    const qint64 held = heldAfterLoad(fixture.largeFolder);
    if (held < 0) {
        std::fprintf(stderr, "LoadConfig did not give the whole large tree\n");
        return 2;
    }

    const QString readPath = fixture.readFolder + QStringLiteral("/Config.ini");
    const qsizetype keyCount = fixture.generated.keyCount;
    // Many short repetitions and their medians keep the ratios steady on a busy machine. They run
    // in the order registered, each baseline just before what it judges: shuffled, the heap the
    // 100,000-entry load leaves behind would slow the loads of the small catalogue at random.
    const auto configure = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.25)
            ->Repetitions(9)
            ->DisplayAggregatesOnly();
    };
    configure(benchmark::RegisterBenchmark(floorRead, readAndDecode, readPath));
    configure(
        benchmark::RegisterBenchmark(loadConfig, openAndLoad, fixture.readFolder, nodeCountOf(groupCount)));
    configure(benchmark::RegisterBenchmark(parse, parseAlone, readPath));
    configure(benchmark::RegisterBenchmark(treeFromCache, treeFromParse, fixture.readFolder,
                                           nodeCountOf(groupCount)));
    configure(benchmark::RegisterBenchmark(floorReadLarge, readAndDecode,
                                           fixture.largeFolder + QStringLiteral("/Config.ini")));
    configure(benchmark::RegisterBenchmark(loadConfigLarge, openAndLoad, fixture.largeFolder,
                                           nodeCountOf(largeGroupCount)));
    configure(benchmark::RegisterBenchmark(inih, parseWithInih, readPath, keyCount));
    configure(benchmark::RegisterBenchmark(qsettings, readWithQSettings, readPath, keyCount));
    configure(benchmark::RegisterBenchmark(floorWrite, replaceAtomically,
                                           fixture.writeFolder + QStringLiteral("/Baseline.ini"),
                                           fixture.committedBytes));
    configure(benchmark::RegisterBenchmark(batchWrite, writeInBatch, std::ref(fixture)));

    // Loading never waits for the disk (the file is in the page cache), so CPU time judges it;
    // writing syncs, so wall time does.
    bench::RatioReport report;
    report.compare(loadConfig, floorRead, 2.5, bench::Clock::Cpu);
    report.compare(parse, floorRead, 0, bench::Clock::Cpu);
    report.compare(treeFromCache, floorRead, 0, bench::Clock::Cpu);
    report.compare(loadConfigLarge, floorReadLarge, 2.5, bench::Clock::Cpu);
    report.compareAmounts(heldLarge, double(held), fileLarge, double(fixture.largeFileSize), 3.0);
    report.compare(loadConfig, qsettings, 1.0, bench::Clock::Cpu);
    report.compare(inih, floorRead, 0, bench::Clock::Cpu);
    report.compare(qsettings, floorRead, 0, bench::Clock::Cpu);
    report.compare(batchWrite, floorWrite, 3.0, bench::Clock::Wall);
    return report.run(argc, argv);
}
