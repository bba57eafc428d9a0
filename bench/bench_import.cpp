// Importing a 100,000-line "----" account list, as a ratio to reading the same file as lines; and
// what telling GBK from UTF-8 adds to reading a markless UTF-8 file.
#include "account_lines.h"
#include "codec.h"
#include "heap_reuse.h"
#include "ratio_report.h"
#include "store_error.h"
#include "text_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace vantrel;

constexpr int lineCount = 100000;

const char *const linesTwo = "read lines ASCII 2 fields (baseline)";
const char *const importTwo = "importAccountFile ASCII 2 fields";
const char *const linesThree = "read lines GBK 3 fields (baseline)";
const char *const importThree = "importAccountFile GBK 3 fields";
const char *const linesUtf8 = "read lines UTF-8 3 fields (baseline)";
const char *const importUtf8 = "importAccountFile UTF-8 3 fields";
const char *const linesUtf8Outright = "read lines UTF-8 3 fields, decoded unexamined (baseline)";

// Account numbers, passwords and names that differ from line to line, as in a real list.
QString accountLines(ImportFormat format)
{
    static const QStringList surnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),
                                         QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("欧阳")};
    static const QStringList givenNames = {QStringLiteral("伟"),   QStringLiteral("秀英"),
                                           QStringLiteral("强"),   QStringLiteral("海燕"),
                                           QStringLiteral("建国"), QStringLiteral("丽")};
    QString text;
    for (int i = 0; i < lineCount; ++i) {
        text += QString::number(10000000 + i * 37 % 90000000);
        text += accountSeparator;
        text += QStringLiteral("pw%1x%2").arg(i * 7919 % 1000000).arg(i % 97);
        if (format == ImportFormat::ThreeField) {
            text += accountSeparator;
            text += surnames[i % surnames.size()] + givenNames[i / surnames.size() % givenNames.size()];
        }
        text += u"\r\n";
    }
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Checks that the file takes the decoding path the case is about and gives every row.
bool importsAll(const QString &path, ImportFormat format, TextEncoding encoding)
{
    if (readTextFile(path, &codec::decodeByMarkOrContent).encoding != encoding)
        return false;
    const ImportedAccounts imported = importAccountFile(path, format);
    if (imported.records.size() != lineCount)
        return false;
    const QString other = imported.records.last().SubItems.value(2);
    return format == ImportFormat::TwoField ? other == u" " : !other.isEmpty();
}

// UTF-8 without a look at the content: no validity check, no detector.
DecodedText decodeUtf8Unexamined(QByteArrayView bytes)
{
    return {codec::decode(bytes, TextEncoding::Utf8), TextEncoding::Utf8};
}

// The baseline: the file read by the given rules (the import's own, or fewer), split into lines only.
void readLines(benchmark::State &state, const QString &path, DecodedText (*decode)(QByteArrayView))
{
    for (auto _ : state) {
        const QStringList lines = splitLines(readTextFile(path, decode).text);
        if (lines.size() != lineCount) {
            state.SkipWithError("the file did not give every line");
            break;
        }
        benchmark::DoNotOptimize(lines.constData());
    }
}

void importFile(benchmark::State &state, const QString &path, ImportFormat format)
{
    for (auto _ : state) {
        try {
            const ImportedAccounts imported = importAccountFile(path, format);
            if (imported.records.size() != lineCount) {
                state.SkipWithError("the import did not give every row");
                break;
            }
            benchmark::DoNotOptimize(imported.records.constData());
        } catch (const StoreError &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    vantrel::keepFreedHeapForReuse(); // as the programs run
    int qtArgc = 1;                   // the benchmark flags are not Qt's
    QCoreApplication application(qtArgc, argv);

    QTemporaryDir folder;
    const QString twoPath = folder.filePath(QStringLiteral("two.txt"));
    const QString threePath = folder.filePath(QStringLiteral("three.txt"));
    const QString utf8Path = folder.filePath(QStringLiteral("three-utf8.txt"));
    const QString threeText = accountLines(ImportFormat::ThreeField);
    const std::optional<QByteArray> twoBytes = codec::encodeAnsi(accountLines(ImportFormat::TwoField));
    const std::optional<QByteArray> threeBytes = codec::encodeAnsi(threeText);
    const QByteArray utf8Bytes = threeText.toUtf8();
    try {
        if (!folder.isValid() || !twoBytes || !threeBytes || !writeFile(twoPath, *twoBytes) ||
            !writeFile(threePath, *threeBytes) || !writeFile(utf8Path, utf8Bytes) ||
            !importsAll(twoPath, ImportFormat::TwoField, TextEncoding::Utf8) ||
            !importsAll(threePath, ImportFormat::ThreeField, TextEncoding::Ansi) ||
            !importsAll(utf8Path, ImportFormat::ThreeField, TextEncoding::Utf8)) {
            std::fprintf(stderr, "Could not prepare the account lists in a temporary folder\n");
            return 2;
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "Could not read the account lists: %s\n", error.what());
        return 2;
    }
    std::printf("%d lines each; GBK: %lld bytes with 2 fields, %lld with 3; UTF-8: %lld with 3\n", lineCount,
                qlonglong(twoBytes->size()), qlonglong(threeBytes->size()), qlonglong(utf8Bytes.size()));

    // Short repetitions shuffled together, so that a baseline and what it judges share the load.
    const auto configure = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Unit(benchmark::kMillisecond)->MinTime(0.25)->Repetitions(9)->DisplayAggregatesOnly();
    };
    const auto byContent = &codec::decodeByMarkOrContent;
    configure(benchmark::RegisterBenchmark(linesTwo, readLines, twoPath, byContent));
    configure(benchmark::RegisterBenchmark(importTwo, importFile, twoPath, ImportFormat::TwoField));
    configure(benchmark::RegisterBenchmark(linesThree, readLines, threePath, byContent));
    configure(benchmark::RegisterBenchmark(importThree, importFile, threePath, ImportFormat::ThreeField));
    configure(benchmark::RegisterBenchmark(linesUtf8, readLines, utf8Path, byContent));
    configure(benchmark::RegisterBenchmark(importUtf8, importFile, utf8Path, ImportFormat::ThreeField));
    configure(benchmark::RegisterBenchmark(linesUtf8Outright, readLines, utf8Path, &decodeUtf8Unexamined));

    // The files stay in the page cache, so nothing waits for the disk: CPU time.
    bench::RatioReport report;
    report.compare(importTwo, linesTwo, 3.0, bench::Clock::Cpu);
    report.compare(importThree, linesThree, 2.5, bench::Clock::Cpu);
    report.compare(importUtf8, linesUtf8, 2.5, bench::Clock::Cpu);
    // The detector reads a bounded sample, so it must not weigh on a long list.
    report.compare(linesUtf8, linesUtf8Outright, 1.5, bench::Clock::Cpu);
    // Shuffling goes first, so that a flag given on the command line still decides.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return report.run(int(arguments.size()), arguments.data());
}
