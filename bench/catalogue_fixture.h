// A generated catalogue of Chinese-named groups and site entries, as the program stores it: GBK
// with CR LF, for benchmarks that need a large, realistic "Config.ini".
#pragma once

#include "entry_content.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel::bench {

struct GeneratedCatalogue
{
    QStringList groups;         // in stored order
    QList<QStringList> entries; // each group's entries, in stored order
    qsizetype sectionCount = 0;
    qsizetype keyCount = 0; // key lines in the file
    QByteArray bytes;       // the file, GBK with CR LF
};

// The keys of a site entry, in the order the program writes them.
const QStringList &siteKeys();

// Sections in the order the program leaves them: [Global], [GroupBy], then each group followed by
// its entries. Every entry is a site entry ("Img=2") with all of siteKeys(), some of them empty.
GeneratedCatalogue generateCatalogue(int groupCount, int entriesPerGroup);

// Card records as people keep them: Chinese names and notes, ASCII numbers, logins and addresses.
// Every password is present, so every record has three values to protect.
QList<EntryRecord> bankRecords(int count);

// Writes the bytes to folder/Config.ini; false when that failed.
bool writeCatalogue(const QString &folder, const GeneratedCatalogue &catalogue);

} // namespace vantrel::bench
