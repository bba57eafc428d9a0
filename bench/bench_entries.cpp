// A drop's rewrite of a 10,000-entry catalogue, and saving and reading a bank entry of 10,000
// records, each as a ratio to merely writing or reading the same bytes. The bank entry is measured
// twice: with its 30,000 passwords, and with those fields empty, which is the same save and read
// without encryption. A save is measured as the window makes it after an edit, with the rows its
// save before wrote, and whole, as the first save of an entry shown.
#include "atomic_file.h"
#include "catalogue.h"
#include "catalogue_fixture.h"
#include "codec.h"
#include "entry_content.h"
#include "heap_reuse.h"
#include "protected_values.h"
#include "ratio_report.h"
#include "store_error.h"
#include "tree_editor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sodium.h>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace vantrel;

constexpr int groupCount = 1000;
constexpr int entriesPerGroup = 10;
constexpr int nodeCount = groupCount * (1 + entriesPerGroup);
constexpr int recordCount = 10000;

const char *const floorCatalogue = "replaceFileAtomically catalogue (floor)";
const char *const saveDrop = "SaveDrop 1000 groups";
const char *const floorList = "replaceFileAtomically list (floor)";
const char *const saveEntry = "SaveEntry bank 10000 records, one changed";
const char *const saveWhole = "SaveEntry bank 10000 records, whole";
const char *const protect = "protect 30000 values";
const char *const floorRead = "read+decode list (floor)";
const char *const readRecords = "ReadRecordList bank 10000 records";
const char *const reveal = "reveal 30000 values";
const char *const libraryOpen = "libsodium XChaCha20-Poly1305 open 30000 values (floor)";
const char *const floorPlainList = "replaceFileAtomically list without passwords (floor)";
const char *const savePlain = "SaveEntry bank 10000 records without passwords, one changed";
const char *const savePlainWhole = "SaveEntry bank 10000 records without passwords, whole";
const char *const floorPlainRead = "read+decode list without passwords (floor)";
const char *const readPlain = "ReadRecordList bank 10000 records without passwords";

// A protected value as the library opens it: its header, the associated data, and its nonce and
// ciphertext, decoded.
struct SealedValue
{
    QByteArray header;
    std::vector<unsigned char> sealed;
};

// A bank entry of the store, with what a save writes and where.
struct BankList
{
    QString entry;
    TreeNode *node = nullptr;
    EntryContent content;
    QString listPath;
    QByteArray listBytes;
    int saves = 0;         // measured saves so far, whatever run made them
    WrittenRows rows = {}; // of the last save that kept them
};

// Whether a save is given the rows of the save before it.
enum class Rows
{
    Kept,
    None
};

// Everything lives in temporary folders; the key folder apart, as the user's key is kept apart
// from the store.
struct Fixture
{
    QTemporaryDir folder, keyFolder;

    QString dropFolder;
    bench::GeneratedCatalogue generated;
    std::unique_ptr<Catalogue> dropCatalogue;
    AccountTree dropTree;
    std::unique_ptr<TreeEditor> editor;
    QByteArray droppedBytes; // what a drop leaves on disk

    QString bankFolder;
    std::unique_ptr<Catalogue> bankCatalogue;
    std::unique_ptr<ProtectedValues> protection;
    std::unique_ptr<EntryStore> store;
    AccountTree bankTree;
    BankList sealed{QStringLiteral("招商银行"), nullptr, {}, {}, {}}; // every password present
    BankList plain{QStringLiteral("工资卡"), nullptr, {}, {}, {}}; // the same records, their passwords empty
    QStringList plainPasswords, storedPasswords;                   // the 30,000 protected values, both forms
    std::vector<SealedValue> sealedPasswords;                      // the stored forms, decoded
    QByteArray key;                                                // that protects them
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The inode changes with every atomic replace, so a benchmark can tell that a save wrote.
ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Positions among the SubItems of a bank record that hold passwords.
QList<qsizetype> protectedPositions()
{
    QList<qsizetype> positions;
    const QList<FieldKey> &keys = recordKeys(EntryType::Bank);
    for (qsizetype k = 1; k < keys.size(); ++k) {
        if (keys[k].isProtected)
            positions.append(k - 1);
    }
    return positions;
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

void dropAll(benchmark::State &state, Fixture &fixture)
{
    const QString path = fixture.dropCatalogue->configFilePath();
    ino_t inode = inodeOf(path);
    const auto &groups = fixture.dropTree.groups();
    for (auto _ : state) {
        try {
            // The first group dropped before the last: every drop changes the order, so every
            // SaveDrop writes.
            fixture.editor->TreeV1DragDrop(*groups.front(), groups.back().get());
        } catch (const StoreError &error) {
            state.SkipWithError(error.what());
            break;
        }
        const ino_t written = inodeOf(path);
        if (written == inode) {
            state.SkipWithError("SaveDrop did not write the catalogue");
            break;
        }
        inode = written;
    }
}

void saveBankEntry(benchmark::State &state, Fixture &fixture, BankList &bank, Rows rows)
{
    // A save writes only a file whose content changed: the saves take turns with the content and
    // the same with one record's name changed, as the user's edit before a save would change it.
    EntryContent edited = bank.content;
    edited.records.first().Caption += QStringLiteral("（改）");
    ino_t inode = inodeOf(bank.listPath);
    for (auto _ : state) {
        const EntryContent &content = ++bank.saves % 2 ? edited : bank.content;
        try {
            fixture.store->SaveEntry(fixture.bankTree, *bank.node, EntryType::Bank, content,
                                     rows == Rows::Kept ? &bank.rows : nullptr);
        } catch (const StoreError &error) {
            state.SkipWithError(error.what());
            break;
        }
        const ino_t written = inodeOf(bank.listPath);
        if (written == inode) {
            state.SkipWithError("SaveEntry did not write the list file");
            break;
        }
        inode = written;
    }
}

void protectAll(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        for (const QString &password : fixture.plainPasswords) {
            const QString stored = fixture.protection->protect(password);
            benchmark::DoNotOptimize(stored.constData());
        }
    }
}

void readAndDecode(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the list file");
            break;
        }
        const DecodedText decoded = codec::decodeProfile(file.readAll());
        benchmark::DoNotOptimize(decoded.text.constData());
    }
}

void readBankRecords(benchmark::State &state, const Fixture &fixture, const BankList &bank)
{
    for (auto _ : state) {
        const QList<EntryRecord> records = fixture.store->ReadRecordList(bank.entry, EntryType::Bank);
        if (records.size() != recordCount) {
            state.SkipWithError("ReadRecordList did not give every record");
            break;
        }
    }
}

void revealAll(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        for (const QString &stored : fixture.storedPasswords) {
            const RevealedValue revealed = fixture.protection->reveal(stored);
            if (!revealed.readable) {
                state.SkipWithError("a stored password did not decrypt");
                return;
            }
            benchmark::DoNotOptimize(revealed.text.constData());
        }
    }
}

// What reveal cannot do without: the library's own open of each value, decoded beforehand.
void openWithLibrary(benchmark::State &state, const Fixture &fixture)
{
    const auto *key = reinterpret_cast<const unsigned char *>(fixture.key.constData());
    std::vector<unsigned char> plain(256);
    for (auto _ : state) {
        for (const SealedValue &value : fixture.sealedPasswords) {
            unsigned long long length = 0;
            const unsigned char *nonce = value.sealed.data();
            if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                    plain.data(), &length, nullptr, nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
                    value.sealed.size() - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
                    reinterpret_cast<const unsigned char *>(value.header.constData()),
                    size_t(value.header.size()), nonce, key) != 0) {
                state.SkipWithError("the library did not open a stored password");
                return;
            }
            benchmark::DoNotOptimize(plain.data());
        }
    }
}

// "vtp1:<key id>:" and then the nonce and ciphertext in URL-safe base64.
bool decodeStoredPasswords(Fixture &fixture)
{
    for (const QString &stored : std::as_const(fixture.storedPasswords)) {
        const qsizetype headerEnd = stored.indexOf(u':', stored.indexOf(u':') + 1) + 1;
        const QByteArray body = stored.sliced(headerEnd).toLatin1();
        SealedValue value{stored.first(headerEnd).toLatin1(),
                          std::vector<unsigned char>(size_t(body.size()))};
        size_t length = 0;
        if (headerEnd == 0 ||
            sodium_base642bin(value.sealed.data(), value.sealed.size(), body.constData(), size_t(body.size()),
                              nullptr, &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
            return false;
        value.sealed.resize(length);
        fixture.sealedPasswords.push_back(std::move(value));
    }
    const QString keyId = ProtectedValues::keyIdOf(fixture.storedPasswords.value(0));
    fixture.key = fixture.protection->userKey().keyWithId(keyId).toByteArray();
    return fixture.key.size() == crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
}

bool prepareDrop(Fixture &fixture)
{
    fixture.generated = bench::generateCatalogue(groupCount, entriesPerGroup);
    fixture.dropFolder = fixture.folder.filePath(QStringLiteral("drop"));
    if (fixture.generated.bytes.isEmpty() || !QDir().mkpath(fixture.dropFolder) ||
        !bench::writeCatalogue(fixture.dropFolder, fixture.generated))
        return false;
    fixture.dropCatalogue = std::make_unique<Catalogue>(fixture.dropFolder);
    if (!LoadConfig(*fixture.dropCatalogue, fixture.dropTree) || fixture.dropTree.nodeCount() != nodeCount)
        return false;
    fixture.editor = std::make_unique<TreeEditor>(*fixture.dropCatalogue, fixture.dropTree);

    // One drop ahead of the measurement leaves the sections where drops put them, and the bytes
    // the baseline writes; the catalogue must still give the same tree.
    fixture.editor->SaveDrop();
    fixture.droppedBytes = readFile(fixture.dropCatalogue->configFilePath());
    Catalogue reread(fixture.dropFolder, Catalogue::Use::ReadOnly);
    AccountTree tree;
    return LoadConfig(reread, tree) && tree.nodeCount() == nodeCount &&
           fixture.droppedBytes.size() == fixture.generated.bytes.size();
}

// The first save draws the list file's name (and for the first list makes the key), and makes the
// rows that the measured saves after an edit start from; the measured saves replace it. A list
// that fell back to UTF-16 would measure another encoding than the program writes.
bool saveFirst(Fixture &fixture, BankList &bank, TreeNode &group)
{
    bank.node = fixture.bankTree.appendEntry(group, bank.entry, imageOf(EntryType::Bank), false);
    fixture.store->SaveEntry(fixture.bankTree, *bank.node, EntryType::Bank, bank.content, &bank.rows);
    bank.listPath = fixture.store->dataFilePath(bank.entry, QStringLiteral("List"));
    bank.listBytes = readFile(bank.listPath);
    return !bank.listBytes.isEmpty() && !bank.listBytes.startsWith("\xff\xfe") &&
           bank.rows.records.size() == recordCount &&
           fixture.store->ReadRecordList(bank.entry, EntryType::Bank) == bank.content.records;
}

bool prepareBank(Fixture &fixture)
{
    fixture.bankFolder = fixture.folder.filePath(QStringLiteral("bank"));
    if (!fixture.keyFolder.isValid() || !QDir().mkpath(fixture.bankFolder))
        return false;
    fixture.bankCatalogue = std::make_unique<Catalogue>(fixture.bankFolder);
    fixture.protection = std::make_unique<ProtectedValues>(fixture.keyFolder.path());
    fixture.protection->userKey().allowNewKey(); // a fresh key folder: nothing to lose
    fixture.store = std::make_unique<EntryStore>(*fixture.bankCatalogue, *fixture.protection);
    TreeNode *group = fixture.bankTree.appendGroup(QStringLiteral("G"));

    fixture.sealed.content.records = bench::bankRecords(recordCount);
    fixture.plain.content.records = fixture.sealed.content.records;
    const QList<qsizetype> positions = protectedPositions();
    for (EntryRecord &record : fixture.plain.content.records) {
        for (const qsizetype position : positions) {
            fixture.plainPasswords.append(record.SubItems[position]);
            record.SubItems[position].clear();
        }
    }
    if (!saveFirst(fixture, fixture.sealed, *group) || !saveFirst(fixture, fixture.plain, *group))
        return false;
    fixture.store->readStoredRecords(fixture.sealed.entry, EntryType::Bank, [&](EntryRecord &&record) {
        for (const qsizetype position : positions)
            fixture.storedPasswords.append(record.SubItems[position]);
    });
    return fixture.storedPasswords.size() == fixture.plainPasswords.size() &&
           !fixture.plain.listBytes.contains("vtp1:") && decodeStoredPasswords(fixture);
}

} // namespace

int main(int argc, char **argv)
{
    vantrel::keepFreedHeapForReuse(); // as the programs run
    int qtArgc = 1;                   // the benchmark flags are not Qt's
    QCoreApplication application(qtArgc, argv);

    Fixture fixture;
    try {
        if (!fixture.folder.isValid() || !prepareDrop(fixture)) {
            std::fprintf(stderr, "Could not prepare the catalogue in a temporary folder\n");
            return 2;
        }
        if (!prepareBank(fixture)) {
            std::fprintf(stderr, "Could not prepare the bank entry in a temporary folder\n");
            return 2;
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "Could not prepare the store: %s\n", error.what());
        return 2;
    }
    std::printf("Catalogue: %d groups x %d site entries, %lld bytes; bank list: %d records, %lld "
                "protected values, %lld bytes\n",
                groupCount, entriesPerGroup, qlonglong(fixture.droppedBytes.size()), recordCount,
                qlonglong(fixture.plainPasswords.size()), qlonglong(fixture.sealed.listBytes.size()));

    const QString listFolder = QFileInfo(fixture.sealed.listPath).absolutePath();
    // Many short repetitions, their medians, and the repetitions of all benchmarks shuffled
    // together, so that a baseline and what it judges see the same load of a busy machine.
    const auto configure = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.25)
            ->Repetitions(9)
            ->DisplayAggregatesOnly();
    };
    // The floors write beside the files the saves replace, so both sync the same folder.
    configure(benchmark::RegisterBenchmark(floorCatalogue, replaceAtomically,
                                           fixture.dropFolder + QStringLiteral("/Baseline.ini"),
                                           fixture.droppedBytes));
    configure(benchmark::RegisterBenchmark(saveDrop, dropAll, std::ref(fixture)));
    configure(benchmark::RegisterBenchmark(floorList, replaceAtomically,
                                           listFolder + QStringLiteral("/Baseline.ini"),
                                           fixture.sealed.listBytes));
    configure(benchmark::RegisterBenchmark(saveEntry, saveBankEntry, std::ref(fixture),
                                           std::ref(fixture.sealed), Rows::Kept));
    configure(benchmark::RegisterBenchmark(saveWhole, saveBankEntry, std::ref(fixture),
                                           std::ref(fixture.sealed), Rows::None));
    configure(benchmark::RegisterBenchmark(protect, protectAll, std::cref(fixture)));
    configure(benchmark::RegisterBenchmark(floorPlainList, replaceAtomically,
                                           listFolder + QStringLiteral("/BaselinePlain.ini"),
                                           fixture.plain.listBytes));
    configure(benchmark::RegisterBenchmark(savePlain, saveBankEntry, std::ref(fixture),
                                           std::ref(fixture.plain), Rows::Kept));
    configure(benchmark::RegisterBenchmark(savePlainWhole, saveBankEntry, std::ref(fixture),
                                           std::ref(fixture.plain), Rows::None));
    configure(benchmark::RegisterBenchmark(floorRead, readAndDecode, fixture.sealed.listPath));
    configure(benchmark::RegisterBenchmark(readRecords, readBankRecords, std::cref(fixture),
                                           std::cref(fixture.sealed)));
    configure(benchmark::RegisterBenchmark(reveal, revealAll, std::cref(fixture)));
    configure(benchmark::RegisterBenchmark(libraryOpen, openWithLibrary, std::cref(fixture)));
    configure(benchmark::RegisterBenchmark(floorPlainRead, readAndDecode, fixture.plain.listPath));
    configure(benchmark::RegisterBenchmark(readPlain, readBankRecords, std::cref(fixture),
                                           std::cref(fixture.plain)));

    // Saves sync, so wall time judges them. Reading never waits for the disk (the list is in the
    // page cache): CPU time.
    bench::RatioReport report;
    // A save after an edit is judged with and without passwords: it encrypts only the changed
    // record's. A whole save reads every field of records made one string at a time all over the
    // heap, which costs one run twice what it costs the next: it informs. The read's goal is on
    // the list without passwords: the same work, with no decryption. Decryption is judged against
    // the library's own open of the same values: against reading the file, its ratio is the speed
    // of ChaCha20 to that of a memory copy, which differs from one processor to the next.
    report.compare(saveDrop, floorCatalogue, 2.0, bench::Clock::Wall);
    report.compare(saveEntry, floorList, 2.0, bench::Clock::Wall);
    report.compare(saveWhole, floorList, 0, bench::Clock::Wall);
    report.compare(protect, floorList, 0, bench::Clock::Wall);
    report.compare(saveWhole, floorList, 0, bench::Clock::Wall, protect);
    report.compare(savePlain, floorPlainList, 2.0, bench::Clock::Wall);
    report.compare(savePlainWhole, floorPlainList, 0, bench::Clock::Wall);
    report.compare(readRecords, floorRead, 0, bench::Clock::Cpu);
    report.compare(reveal, floorRead, 0, bench::Clock::Cpu);
    report.compare(reveal, libraryOpen, 1.25, bench::Clock::Cpu);
    report.compare(readRecords, floorRead, 0, bench::Clock::Cpu, reveal);
    report.compare(readPlain, floorPlainRead, 2.5, bench::Clock::Cpu);
    // Shuffling goes first, so that a flag given on the command line still decides.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return report.run(int(arguments.size()), arguments.data());
}
