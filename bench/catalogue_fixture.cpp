// Builds the benchmark catalogue from fixed word lists and a seeded generator, so every run
// measures the same bytes.
#include "catalogue_fixture.h"

#include "codec.h"
#include "field_keys.h"

#include <QFile>
#include <random>

namespace vantrel::bench {

namespace {

// Word lists are walked by index modulo their length, and one generator with a constant seed
// supplies the site passwords. generateCatalogue first fills the group and entry names, then turns
// them into INI text through two lambdas that also count what they write, asks siteValues for each
// entry's values, and encodes the whole text once at the end. That generator is passed by
// reference down to password, so the order of the calls decides which password lands in which
// entry. bankRecords draws nothing at random and works from the record's index alone, while
// writeCatalogue stores bytes that were made before.
const QStringList groupWords = {
    QStringLiteral("财务部"),    QStringLiteral("研发中心"),   QStringLiteral("华东机房"),
    QStringLiteral("客户服务"),  QStringLiteral("个人邮箱"),   QStringLiteral("网上银行"),
    QStringLiteral("Web服务器"), QStringLiteral("数据库集群"),
};
const QStringList siteWords = {
    QStringLiteral("阿里云控制台"), QStringLiteral("腾讯企业邮"), QStringLiteral("OA办公系统"),
    QStringLiteral("用友财务"),     QStringLiteral("域名管理"),   QStringLiteral("GitLab代码库"),
    QStringLiteral("监控平台"),     QStringLiteral("备份服务器"), QStringLiteral("测试环境"),
    QStringLiteral("官网后台"),
};
const QStringList people = {
    QStringLiteral("zhangwei"), QStringLiteral("王芳"), QStringLiteral("li.na"), QStringLiteral("刘洋"),
    QStringLiteral("chenjing"), QStringLiteral("杨磊"), QStringLiteral("admin"), QStringLiteral("赵敏"),
};

// Draws twelve characters from an alphabet of 64 that leaves out look-alikes such as l, o, I, O, 0
// and 1. Each call moves the shared generator on, so one call more or less changes all later
// passwords.
QString password(std::mt19937 &random)
{
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!@#$%^&*");
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString text;
    for (int i = 0; i < 12; ++i)
        text += alphabet[pick(random)];
    return text;
}

// Every entry has a web login; some also have a remote desktop, an FTP site or a database.
QStringList siteValues(int group, int entry, std::mt19937 &random)
{
    // Distinct for up to ten entries per group. Beyond that numbers recur: group 0 entry 10 and
    // group 1 entry 0 both give 10, and so share a person and a portal address.
    const int n = group * 10 + entry;
    const QString person = people[n % people.size()];
    // The group is spread over two octets: group 300, entry 2 gives 10.1.44.12. The last octet
    // stays within 255 up to entry 245.
    const QString host = QStringLiteral("10.%1.%2.%3").arg(group / 256).arg(group % 256).arg(entry + 10);
    // n = 12 has a remote desktop and FTP, n = 7 has neither nor a database, and n = 60 has all
    // three.
    const bool remote = n % 3 == 0, ftp = n % 4 == 0, sql = n % 5 == 0;
    // The thirteen values stand in the order of siteKeys(), which is matched to them by position
    // alone, so a change to one list needs the same change in the other. A braced list is
    // evaluated from left to right, which fixes the order of the password draws; an absent service
    // draws none.
    return {
        remote ? host : QString(),
        remote ? QStringLiteral("Administrator") : QString(),
        remote ? password(random) : QString(),
        person,
        password(random),
        QStringLiteral("https://portal%1.example.cn/login?lang=zh-CN").arg(n),
        ftp ? QStringLiteral("ftp%1.example.cn").arg(group) : QString(),
        ftp ? person + QStringLiteral("_ftp") : QString(),
        ftp ? password(random) : QString(),
        sql ? host + QStringLiteral(",1433") : QString(),
        sql ? QStringLiteral("sa") : QString(),
        sql ? password(random) : QString(),
        sql ? QStringLiteral("财务库_%1").arg(2012 + n % 10) : QString(),
    };
}

} // namespace

const QStringList &siteKeys()
{
    static const QStringList keys = {
        QStringLiteral("3389IP"), QStringLiteral("3389User"),  QStringLiteral("3389Pas"),
        QStringLiteral("Domain"), QStringLiteral("DomainPas"), QStringLiteral("DomainUrl"),
        QStringLiteral("FtpIP"),  QStringLiteral("FtpUser"),   QStringLiteral("FtpPas"),
        QStringLiteral("SqlIP"),  QStringLiteral("SqlUser"),   QStringLiteral("SqlPas"),
        QStringLiteral("SqlLib"),
    };
    return keys;
}

GeneratedCatalogue generateCatalogue(int groupCount, int entriesPerGroup)
{
    GeneratedCatalogue result;
    std::mt19937 random(2012);
    for (int g = 0; g < groupCount; ++g) {
        // The words repeat after eight groups, so the padded index is what keeps the names apart:
        // group 9 takes the second word and ends in 0009.
        result.groups.append(
            QStringLiteral("%1%2").arg(groupWords[g % groupWords.size()]).arg(g, 4, 10, QChar(u'0')));
        // Group and entry number make each name unique across the whole catalogue, which matters
        // because every entry name becomes a section header of its own. Adding g to e makes
        // neighbouring groups start at different words.
        QStringList entries;
        for (int e = 0; e < entriesPerGroup; ++e)
            entries.append(
                QStringLiteral("%1-%2-%3").arg(siteWords[(g + e) % siteWords.size()]).arg(g).arg(e));
        result.entries.append(entries);
    }

    QString text;
    // The counters are raised where the text is written, so they can't drift from it. Two groups
    // of three entries give 2 + 2 + 6 = 10 sections.
    const auto section = [&](const QString &name) {
        text += u'[' + name + QStringLiteral("]\r\n");
        ++result.sectionCount;
    };
    // An empty value still writes its "name=" line and is counted. Two groups of three entries
    // give 1 + 2 + 6 keys before the entries' own, and 14 for each entry, 93 in all.
    const auto key = [&](const QString &name, const QString &value) {
        text += name + u'=' + value + QStringLiteral("\r\n");
        ++result.keyCount;
    };
    section(QStringLiteral("Global"));
    key(QStringLiteral("sign"), QStringLiteral("0"));
    section(QStringLiteral("GroupBy"));
    for (int g = 0; g < groupCount; ++g)
        key(QString::number(g), result.groups[g]);
    for (int g = 0; g < groupCount; ++g) {
        section(result.groups[g]);
        for (int e = 0; e < entriesPerGroup; ++e)
            key(QString::number(e), result.entries[g][e]);
        for (int e = 0; e < entriesPerGroup; ++e) {
            section(result.entries[g][e]);
            key(QStringLiteral("Img"), QStringLiteral("2"));
            // Taken once per entry, outside the loop over the keys: every call draws fresh
            // passwords.
            const QStringList values = siteValues(g, e, random);
            for (qsizetype k = 0; k < siteKeys().size(); ++k)
                key(siteKeys()[k], values[k]);
        }
    }
    // Every word above is in GBK; empty bytes would tell of a word that is not.
    result.bytes = codec::encodeAnsi(text).value_or(QByteArray());
    return result;
}

// Keep count at 20506 or less: i * 104729 is computed in int and would overflow from i = 20506 on.
// A count of zero gives an empty list.
QList<EntryRecord> bankRecords(int count)
{
    static const QStringList banks = {
        QStringLiteral("招商银行"), QStringLiteral("中国工商银行"), QStringLiteral("中国建设银行"),
        QStringLiteral("交通银行"), QStringLiteral("中国农业银行"), QStringLiteral("浦发银行"),
    };
    static const QStringList kinds = {QStringLiteral("储蓄卡"), QStringLiteral("信用卡"),
                                      QStringLiteral("工资卡"), QStringLiteral("公务卡")};
    static const QStringList sites = {
        QStringLiteral("https://www.cmbchina.com/"), QStringLiteral("https://www.icbc.com.cn/"),
        QStringLiteral("https://www.ccb.com/"),      QStringLiteral("https://www.bankcomm.com/"),
        QStringLiteral("https://www.abchina.com/"),  QStringLiteral("https://www.spdb.com.cn/"),
    };
    static const QStringList cities = {QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("深圳"),
                                       QStringLiteral("杭州"), QStringLiteral("成都")};
    QList<EntryRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Picks both the name and the web address, so the two lists must stay in the same order.
        const int bank = i % banks.size();
        EntryRecord record;
        record.Caption = banks[bank] + kinds[i % kinds.size()] + QString::number(i);
        record.ImageIndex = imageOf(EntryType::Bank);
        // For i = 7 the number is "6225 8807 1007 0007", the first six-digit code is 7 * 7919 =
        // 55433 padded to "055433", and the password is "Pw!217x7Qz".
        record.SubItems = {
            QStringLiteral("6225 %1 %2 %3")
                .arg(8800 + i % 100)
                .arg(1000 + i % 9000, 4, 10, QChar(u'0'))
                .arg(i, 4, 10, QChar(u'0')),
            kinds[i % kinds.size()] + QStringLiteral("-") + cities[i % cities.size()],
            QStringLiteral("%1").arg((i * 7919) % 1000000, 6, 10, QChar(u'0')),
            QStringLiteral("user%1@example.cn").arg(i),
            QStringLiteral("Pw!%1x%2Qz").arg(i * 31 % 9973).arg(i % 97),
            QStringLiteral("%1").arg((i * 104729) % 1000000, 6, 10, QChar(u'0')),
            sites[bank],
            QStringLiteral("开户行：%1分行，%2年办理").arg(cities[i % cities.size()]).arg(2005 + i % 18),
        };
        records.append(record);
    }
    return records;
}

bool writeCatalogue(const QString &folder, const GeneratedCatalogue &catalogue)
{
    QFile file(folder + QStringLiteral("/Config.ini"));
    // Opening for writing alone truncates an existing file. A short write counts as failure, but
    // empty bytes leave an empty file and return true.
    return file.open(QIODevice::WriteOnly) && file.write(catalogue.bytes) == catalogue.bytes.size();
}

} // namespace vantrel::bench
