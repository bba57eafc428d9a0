// Find over 10,000 entries holding 100,000 records: building the search index as a ratio to merely
// reading and decoding every file it reads, and the queries of keystrokes over the built index as a
// ratio to one plain linear scan of the same folded values.
#include "catalogue.h"
#include "codec.h"
#include "field_keys.h"
#include "heap_reuse.h"
#include "ratio_report.h"
#include "search_index.h"
#include "store_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace vantrel;

// With ten entries in a group and every tenth entry a site, each group holds nine list entries and
// one site entry.
constexpr int groupCount = 1000;
constexpr int entriesPerGroup = 10;
constexpr int entryCount = groupCount * entriesPerGroup;
constexpr int recordCount = 100000;
// Every tenth entry is a site entry; the records are shared out over the 9,000 list entries.
constexpr int listEntryCount = entryCount / 10 * 9;

// These names serve twice in main, once to register a benchmark and once to pair it with another
// in the report, so both uses must take the same constant.
const char *const floorRead = "read+decode every file (floor)";
const char *const buildIndex = "SearchIndex build";
const char *const linearScan = "3 queries, linear scan of the folded values (baseline)";
const char *const searchIndex = "3 queries, SearchIndex search";
// The window looks at every file when the find dialog becomes active, not at each keystroke.
const char *const refreshIndex = "SearchIndex refresh, nothing changed";

// Queries as typed: one account, a group of hosts, and a Chinese phrase found so often that the
// results are cut at the window's limit.
const QStringList queries = {QStringLiteral("user4711"), QStringLiteral("10.3."), QStringLiteral("北京分行")};
constexpr qsizetype resultLimit = 500;

// FolderWriter fills the files, nodes and values while it writes the folder. The index stays null
// until main builds it, and search and refresh use it without a check.
struct Fixture
{
    QTemporaryDir folder;
    QStringList files; // every file the index reads
    QList<ListedNode> nodes;
    QStringList foldedValues; // every searchable value, folded
    // Declared last so that it is destroyed first, while the temporary folder it was built from
    // still exists.
    std::unique_ptr<SearchIndex> index;
};

const QStringList cities = {QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("深圳"),
                            QStringLiteral("杭州"), QStringLiteral("成都")};

// A plausible value of a record key for the record numbered n.
QString recordValue(const FieldKey &key, int n)
{
    // The product stays within an int: the largest n, 99999, gives 791,892,081.
    if (key.isProtected)
        return QStringLiteral("Pw!%1x%2").arg(n * 7919 % 1000003).arg(n % 97);
    const QString &name = key.key;
    if (name == u"名称")
        return n % 3 == 0 ? QStringLiteral("QQ号") : QStringLiteral("账户%1").arg(n % 500);
    if (name == u"帐号" || name == u"网号" || name == u"主号")
        return QStringLiteral("user%1").arg(n);
    // The record number is padded to six digits, so n = 42 gives "6225 8842 000042".
    if (name == u"卡号" || name == u"支号")
        return QStringLiteral("6225 %1 %2").arg(8800 + n % 100).arg(n, 6, 10, QChar(u'0'));
    if (name == u"别名")
        return cities[n % cities.size()] + QStringLiteral("工资卡");
    if (name == u"网址")
        return QStringLiteral("https://www.site%1.com.cn/").arg(n % 300);
    if (name == u"密邮")
        return QStringLiteral("safe%1@mail.cn").arg(n);
    // Any key not named above gets this text. Cities repeat every five records, so each n
    // divisible by 5 yields the phrase of the third query.
    return QStringLiteral("开户行：%1分行，%2年办理").arg(cities[n % cities.size()]).arg(2005 + n % 18);
}

// The site test comes first: entry 9 is a site although 9 % 3 is 0. The other entries cycle
// through the list types, so entries 0, 1, 2 and 3 are General, Bank, Trade and General.
EntryType typeOf(int entry)
{
    static const EntryType listTypes[] = {EntryType::General, EntryType::Bank, EntryType::Trade};
    return entry % 10 == 9 ? EntryType::Site : listTypes[entry % 3];
}

// Returns false when the text cannot be encoded, the file does not open or fewer bytes are written
// than given.
bool writeGbk(const QString &path, const QString &text)
{
    const std::optional<QByteArray> bytes = codec::encodeAnsi(text);
    QFile file(path);
    return bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size();
}

// Writes the folder and, in the same pass, records in the fixture what the index should find
// there, so that the linear scan and the index work on the same values.
class FolderWriter
{
public:
    explicit FolderWriter(Fixture &fixture) : m_fixture(fixture), m_config(fixture.folder.filePath("Config"))
    {
    }

    bool write()
    {
        if (!QDir().mkpath(m_config))
            return false;
        QString catalogue = QStringLiteral("[Global]\r\nsign=0\r\n[GroupBy]\r\n");
        for (int g = 0; g < groupCount; ++g)
            catalogue += QStringLiteral("%1=分组%2\r\n").arg(g).arg(g);
        // Runs on through all groups and entries, so each record number occurs once and
        // "user99999" can only come from the last record.
        int record = 0;
        for (int g = 0; g < groupCount; ++g) {
            const QString group = QStringLiteral("分组%1").arg(g);
            m_fixture.nodes.append({group, QString(), std::nullopt});
            addValue(group);
            catalogue += u'[' + group + QStringLiteral("]\r\n");
            for (int e = 0; e < entriesPerGroup; ++e)
                catalogue += QStringLiteral("%1=项目%2\r\n").arg(e).arg(g * entriesPerGroup + e);
            // A second loop, because writeEntry starts a section for each entry. The group's own
            // list of names must be complete before the first of those headers ends its section.
            for (int e = 0; e < entriesPerGroup; ++e) {
                const int entry = g * entriesPerGroup + e;
                if (!writeEntry(catalogue, entry, record))
                    return false;
            }
        }
        const QString path = m_fixture.folder.filePath("Config.ini");
        // Added only after all data files, because dataFile numbers files by the size of this list
        // and writeEntry takes the path it has just named from the list's end.
        m_fixture.files.prepend(path);
        return record == recordCount && writeGbk(path, catalogue);
    }

private:
    // Names the next data file and appends its path, without creating it. Lists and memos share
    // one sequence from 1001, so no number repeats; the caller then writes to files.back().
    QString dataFile(const QString &extension)
    {
        const QString name = QStringLiteral("%1%2").arg(1001 + m_fixture.files.size()).arg(extension);
        m_fixture.files.append(m_config + u'/' + name);
        return name;
    }

    // Folding happens here, once, so the timed scan pays only for the comparison.
    void addValue(const QString &value)
    {
        if (!value.isEmpty())
            m_fixture.foldedValues.append(value.toCaseFolded());
    }

    // Appends the entry's section to the catalogue, writes its list and memo files and advances
    // record by the number of records written. It stops with false at the first file that fails.
    bool writeEntry(QString &catalogue, int entry, int &record)
    {
        const QString name = QStringLiteral("项目%1").arg(entry);
        const EntryType type = typeOf(entry);
        m_fixture.nodes.append({QStringLiteral("分组%1").arg(entry / entriesPerGroup), name, type});
        addValue(name);
        catalogue += QStringLiteral("[%1]\r\nImg=%2\r\n").arg(name).arg(imageOf(type));
        if (type == EntryType::Site) {
            for (const FieldKey &key : siteFieldKeys()) {
                // The second number is entry % 7, so site entry 59 gets addresses starting
                // "10.3.59." and answers the query "10.3.".
                const QString value =
                    key.isProtected
                        ? QStringLiteral("SitePw%1").arg(entry)
                        : QStringLiteral("10.%1.%2.%3").arg(entry % 7).arg(entry % 251).arg(key.key.size());
                catalogue += key.key + u'=' + value + QStringLiteral("\r\n");
                // Protected values go into the file but not among the searchable ones; main's
                // check of index against scan counts on the same split.
                if (!key.isProtected)
                    addValue(value);
            }
        } else {
            // Numbers the list entries without gaps by taking off the site entries before this
            // one: entry 8 stays 8, entry 10 becomes 9.
            const int listEntry = entry - entry / 10;
            // 100,000 records over 9,000 lists is 11 each with 1,000 left over, so the first 1,000
            // lists get 12: 12,000 + 88,000 = 100,000.
            const int count =
                recordCount / listEntryCount + (listEntry < recordCount % listEntryCount ? 1 : 0);
            const QString file = dataFile(QStringLiteral(".ini"));
            // The catalogue holds a Windows path, while the file itself lies in the temporary
            // Config folder; only the file name is common to both.
            catalogue += QStringLiteral("List=C:\\Vantrel\\Config\\%1\r\n").arg(file);
            QString list;
            // Section numbers start again at 0 in each file, while record keeps counting across
            // files.
            for (int r = 0; r < count; ++r, ++record) {
                list += QStringLiteral("[%1]\r\n").arg(r);
                for (const FieldKey &key : recordKeys(type)) {
                    const QString value = recordValue(key, record);
                    list += key.key + u'=' + value + QStringLiteral("\r\n");
                    if (!key.isProtected)
                        addValue(value);
                }
            }
            if (!writeGbk(m_fixture.files.back(), list))
                return false;
        }
        // Site entries have odd numbers, so only list entries get a memo. With 9,000 lists, 5,000
        // memos and the catalogue, the folder has 14,001 files.
        if (entry % 2 == 0) {
            const QString file = dataFile(QStringLiteral(".txt"));
            catalogue += QStringLiteral("Memo=C:\\Vantrel\\Config\\%1\r\n").arg(file);
            const QStringList lines = {
                QStringLiteral("第%1号备忘：%2分行开户").arg(entry).arg(cities[entry % cities.size()]),
                QStringLiteral("登录地址 https://portal%1.example.cn/").arg(entry),
                QStringLiteral("联系人 zhang%1，电话 138%2").arg(entry % 40).arg(entry, 8, 10, QChar(u'0')),
            };
            // Each memo line counts as a value of its own, as in the scan's count of matches, not
            // the memo as a whole.
            for (const QString &line : lines)
                addValue(line);
            if (!writeGbk(m_fixture.files.back(), lines.join(QStringLiteral("\r\n"))))
                return false;
        }
        return true;
    }

    Fixture &m_fixture;
    QString m_config;
};

// The floor for the build: the same files are opened, read and decoded, but nothing is parsed or
// kept.
void readAndDecode(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        for (const QString &path : fixture.files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot read a file");
                return;
            }
            const QByteArray bytes = file.readAll();
            // Memos are decoded by their mark, the catalogue and the lists as profiles.
            const DecodedText decoded =
                path.endsWith(u".txt") ? codec::decodeByMark(bytes) : codec::decodeProfile(bytes);
            benchmark::DoNotOptimize(decoded.text.constData());
        }
    }
}

// Each pass makes a new index, so nothing is carried over from an earlier one.
void build(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        SearchIndex index(fixture.folder.path());
        index.build(fixture.nodes);
        // Exactly one hit is expected, since no record number is longer than five digits. This
        // small search lies inside the timed loop and counts towards the build.
        if (index.search(u"user99999", 10).hits.size() != 1) {
            state.SkipWithError("the index did not find the last record");
            return;
        }
    }
}

// Goes through every value for each query and only counts matches, with no limit. A case-sensitive
// comparison is enough because both sides are folded.
void scan(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        for (const QString &query : queries) {
            const QString needle = query.toCaseFolded();
            qsizetype found = 0;
            for (const QString &value : fixture.foldedValues)
                found += value.contains(needle) ? 1 : 0;
            benchmark::DoNotOptimize(found);
        }
    }
}

// One pass runs all three queries, as a pass of the scan does, so the two times compare directly.
void search(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        for (const QString &query : queries) {
            const SearchResults results = fixture.index->search(query, resultLimit);
            benchmark::DoNotOptimize(results.hits.constData());
        }
    }
}

// Works on the same index that search uses. The fixture is const, but that does not extend to the
// index its pointer owns.
void refresh(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state)
        fixture.index->refresh(fixture.nodes);
}

} // namespace

int main(int argc, char **argv)
{
    vantrel::keepFreedHeapForReuse(); // as the programs run
    // Qt keeps a reference to this count, so it must outlive the application object. The real argc
    // stays untouched for the benchmark library.
    int qtArgc = 1;                   // the benchmark flags are not Qt's
    QCoreApplication application(qtArgc, argv);

    Fixture fixture;
    try {
        if (!fixture.folder.isValid() || !FolderWriter(fixture).write()) {
            std::fprintf(stderr, "Could not write the folder in a temporary folder\n");
            return 2;
        }
        fixture.index = std::make_unique<SearchIndex>(fixture.folder.path());
        fixture.index->build(fixture.nodes);
    } catch (const StoreError &error) {
        std::fprintf(stderr, "Could not prepare the store: %s\n", error.what());
        return 2;
    }
    // The index must hold every value the scan holds: the query "user4711" finds the same values.
    const qsizetype found = fixture.index->search(queries.front(), resultLimit).hits.size();
    // Only record numbers 4711 and 47110 to 47119 can match, which stays far below the result
    // limit; a query cut at the limit could not be compared this way. The text here must stay the
    // same as the first query.
    const qsizetype scanned = std::count_if(fixture.foldedValues.begin(), fixture.foldedValues.end(),
                                            [](const QString &value) { return value.contains(u"user4711"); });
    if (found != scanned || found == 0) {
        std::fprintf(stderr, "The index found %lld values, the scan %lld\n", qlonglong(found),
                     qlonglong(scanned));
        return 2;
    }
    std::printf("Folder: %d entries, %d records, %lld files, %lld searchable values\n", entryCount,
                recordCount, qlonglong(fixture.files.size()), qlonglong(fixture.foldedValues.size()));

    // The big ones run a few times; queries are short, so more of them.
    const auto slow = [](benchmark::internal::Benchmark *benchmark) {
        // One iteration in each of five repetitions: five timed passes in all, however long one
        // takes.
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->DisplayAggregatesOnly();
    };
    const auto quick = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.2)
            ->Repetitions(5)
            ->DisplayAggregatesOnly();
    };
    // Passed by reference because the fixture cannot be copied. It must live until report.run
    // returns, which it does as a local of main.
    slow(benchmark::RegisterBenchmark(floorRead, readAndDecode, std::cref(fixture)));
    slow(benchmark::RegisterBenchmark(buildIndex, build, std::cref(fixture)));
    quick(benchmark::RegisterBenchmark(linearScan, scan, std::cref(fixture)));
    quick(benchmark::RegisterBenchmark(searchIndex, search, std::cref(fixture)));
    quick(benchmark::RegisterBenchmark(refreshIndex, refresh, std::cref(fixture)));

    // None of it waits for the disk (every file is in the page cache): CPU time.
    bench::RatioReport report;
    report.compare(buildIndex, floorRead, 3.0, bench::Clock::Cpu);
    report.compare(searchIndex, linearScan, 2.0, bench::Clock::Cpu);
    // What the dialog's activation costs: telling whether any file changed.
    report.compare(refreshIndex, linearScan, 0, bench::Clock::Cpu);
    std::vector<char *> arguments(argv, argv + argc);
    // A writable array, since the argument list holds char pointers. It goes right after the
    // program name, ahead of the flags given by the user.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return report.run(int(arguments.size()), arguments.data());
}
