// vantrel-cli's everyday writes as whole processes, in a catalogue of 10,000 site entries with their
// passwords protected: add-record to a bank entry of 10,000 records, rename of a group, move of an
// entry. Each is judged against a process that only writes the bytes the command leaves (the same
// bytes, synced and renamed into place), measured in the same run.
#include "catalogue.h"
#include "catalogue_fixture.h"
#include "entry_content.h"
#include "field_keys.h"
#include "heap_reuse.h"
#include "protected_values.h"
#include "ratio_report.h"
#include "store_error.h"
#include "user_key.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace vantrel;

constexpr int groupCount = 1000;
constexpr int entriesPerGroup = 10;
constexpr int recordCount = 10000;

const char *const addRecord = "vantrel-cli add-record, entry of 10000 records";
const char *const floorList = "write the list file (floor)";
const char *const renameGroup = "vantrel-cli rename of a group";
const char *const moveEntry = "vantrel-cli move of an entry";
const char *const floorCatalogue = "write the catalogue (floor)";

const QString bankEntry = QStringLiteral("招商银行");
const QByteArray recordJson = R"({"名称": "招商银行信用卡", "卡号": "6225 8800 1234 5678", "刷密": "123456",
                                  "登密": "Pw!login", "支密": "654321"})";

struct Fixture
{
    QTemporaryDir home;
    QString folder, listPath, recordFile;
    bench::GeneratedCatalogue generated;
};

// Runs program with arguments, standard input from inputPath (or nothing), output discarded; true
// when it exited with 0.
bool runProcess(const std::vector<std::string> &arguments, const std::string &inputPath = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string local(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

// The inode changes with every atomic replace, so a benchmark can tell that a command wrote.
ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Commands that take turns, so that every run changes the store, whatever run came before.
struct Turns
{
    std::vector<QStringList> commands;
    size_t next = 0;
};

// One command per iteration, which must replace the file written.
void runCli(benchmark::State &state, const Fixture &fixture, Turns &turns, const QString &input,
            const QString &written)
{
    ino_t inode = inodeOf(written);
    for (auto _ : state) {
        std::vector<std::string> arguments = {VANTREL_CLI, "--dir", local(fixture.folder)};
        for (const QString &argument : turns.commands[turns.next++ % turns.commands.size()])
            arguments.push_back(local(argument));
        if (!runProcess(arguments, input.isEmpty() ? "/dev/null" : local(input))) {
            state.SkipWithError("vantrel-cli failed");
            break;
        }
        const ino_t now = inodeOf(written);
        if (now == inode) {
            state.SkipWithError("vantrel-cli did not write");
            break;
        }
        inode = now;
    }
}

// The floor writes in the store's folder, as the command does, so both sync a folder of the store.
void writeFloor(benchmark::State &state, const QString &source, const QString &target)
{
    for (auto _ : state) {
        if (!runProcess({WRITE_FLOOR, local(source), local(target)})) {
            state.SkipWithError("the floor's write failed");
            break;
        }
    }
}

bool copyTo(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Site passwords stored as the program stores them, and a bank entry of many records, all under
// the key the commands will find in their key folder.
void protectStore(Fixture &fixture)
{
    Catalogue catalogue(fixture.folder);
    ProtectedValues protection(UserKey::defaultFolder());
    protection.userKey().allowNewKey();
    {
        ProfileBatch batch(catalogue.configIni());
        for (const QStringList &entries : std::as_const(fixture.generated.entries)) {
            for (const QString &entry : entries) {
                for (const FieldKey &key : siteFieldKeys()) {
                    const QString value = batch.ReadString(entry, key.key, QString());
                    if (key.isProtected && !value.isEmpty())
                        batch.WriteString(entry, key.key, protection.protect(value));
                }
            }
        }
        batch.commit();
    }
    AccountTree tree;
    LoadConfig(catalogue, tree);
    EntryStore store(catalogue, protection);
    TreeNode *bank = tree.appendEntry(*tree.groups().front(), bankEntry, imageOf(EntryType::Bank), false);
    store.SaveEntry(tree, *bank, EntryType::Bank, {{}, bench::bankRecords(recordCount), {}});
    fixture.listPath = store.dataFilePath(bankEntry, QStringLiteral("List"));
}

bool prepare(Fixture &fixture)
{
    // The commands find their key where the user's is kept, under the scratch home.
    if (!fixture.home.isValid())
        return false;
    qputenv("HOME", QFile::encodeName(fixture.home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(fixture.home.filePath(QStringLiteral("data"))));
    fixture.folder = fixture.home.filePath(QStringLiteral("store"));
    fixture.generated = bench::generateCatalogue(groupCount, entriesPerGroup);
    if (fixture.generated.bytes.isEmpty() || !QDir().mkpath(fixture.folder) ||
        !bench::writeCatalogue(fixture.folder, fixture.generated))
        return false;
    protectStore(fixture);
    fixture.recordFile = fixture.home.filePath(QStringLiteral("record.json"));
    QFile record(fixture.recordFile);
    return !fixture.listPath.isEmpty() && record.open(QIODevice::WriteOnly) &&
           record.write(recordJson) == recordJson.size();
}

} // namespace

int main(int argc, char **argv)
{
    vantrel::keepFreedHeapForReuse(); // as the programs run
    int qtArgc = 1;                   // the benchmark flags are not Qt's
    QCoreApplication application(qtArgc, argv);

    Fixture fixture;
    try {
        if (!prepare(fixture)) {
            std::fprintf(stderr, "Could not prepare the store in a temporary folder\n");
            return 2;
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "Could not prepare the store: %s\n", error.what());
        return 2;
    }
    // The floors write what the commands leave: a list of as many records, the catalogue as it is.
    const QString catalogueSource = fixture.home.filePath(QStringLiteral("catalogue.ini"));
    const QString listSource = fixture.home.filePath(QStringLiteral("list.ini"));
    if (!copyTo(fixture.folder + QStringLiteral("/Config.ini"), catalogueSource) ||
        !copyTo(fixture.listPath, listSource)) {
        std::fprintf(stderr, "Could not copy the store's files\n");
        return 2;
    }
    std::printf("Catalogue: %d groups x %d site entries, %lld bytes; list: %d records, %lld bytes\n",
                groupCount, entriesPerGroup, qlonglong(QFileInfo(catalogueSource).size()), recordCount,
                qlonglong(QFileInfo(listSource).size()));

    const QStringList &groups = fixture.generated.groups;
    const QStringList &entries = fixture.generated.entries[1];
    const auto configure = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.25)
            ->Repetitions(7)
            ->DisplayAggregatesOnly();
    };
    // Not beside the list: every write reads the files of the data folder for the keys they name,
    // and would read the floor's too.
    configure(benchmark::RegisterBenchmark(floorList, writeFloor, listSource,
                                           fixture.folder + QStringLiteral("/Baseline-list.ini")));
    const QString catalogue = fixture.folder + QStringLiteral("/Config.ini");
    Turns adds{{{QStringLiteral("add-record"), bankEntry}}};
    configure(benchmark::RegisterBenchmark(addRecord, runCli, std::cref(fixture), std::ref(adds),
                                           fixture.recordFile, fixture.listPath));
    configure(benchmark::RegisterBenchmark(floorCatalogue, writeFloor, catalogueSource,
                                           fixture.folder + QStringLiteral("/Baseline.ini")));
    const QString renamed = groups[1] + QStringLiteral("旧");
    Turns renames{
        {{QStringLiteral("rename"), groups[1], renamed}, {QStringLiteral("rename"), renamed, groups[1]}}};
    configure(benchmark::RegisterBenchmark(renameGroup, runCli, std::cref(fixture), std::ref(renames),
                                           QString(), catalogue));
    Turns moves{{{QStringLiteral("move"), entries[1], QStringLiteral("--before"), entries[0]},
                 {QStringLiteral("move"), entries[0], QStringLiteral("--before"), entries[1]}}};
    configure(benchmark::RegisterBenchmark(moveEntry, runCli, std::cref(fixture), std::ref(moves), QString(),
                                           catalogue));

    // Each command syncs what it writes: wall time, what the user waits for.
    bench::RatioReport report;
    report.compare(addRecord, floorList, 3.0, bench::Clock::Wall);
    report.compare(renameGroup, floorCatalogue, 3.0, bench::Clock::Wall);
    report.compare(moveEntry, floorCatalogue, 3.0, bench::Clock::Wall);
    // Shuffling goes first, so that a flag given on the command line still decides.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return report.run(int(arguments.size()), arguments.data());
}
