// The search index: what it finds and how, that it never holds a password, and that it follows
// saves, the tree and files changed by other programs.
#include "entry_content.h"
#include "search_index.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A folder as an older version leaves it: passwords stored in plain text, so that finding one
// would show that the index read it. Stored paths name a Windows folder, as they do.
const char *const catalogueText = R"([GroupBy]
0=工作
1=生活
[工作]
0=服务器A
1=腾讯
[服务器A]
Img=2
3389IP=10.0.0.5
3389User=Administrator
3389Pas=SecretPw1
Domain=example.cn
DomainPas=DomPw22
DomainUrl=https://dns.example.cn
FtpIP=ftp.example.cn
FtpUser=ftpuser
FtpPas=FtpPw33
SqlIP=10.0.0.9
SqlUser=sa
SqlPas=SqlPw44
SqlLib=财务库
Memo=C:\Vantrel\Config\1001.txt
[腾讯]
Img=4
List=C:\Vantrel\Config\1002.ini
[生活]
0=招商
1=淘宝
[招商]
Img=3
List=C:\Vantrel\Config\1003.ini
[淘宝]
Img=15
List=C:\Vantrel\Config\1004.ini
)";

// Section numbers start at 0 and come back as recordRow in the hits. The account 10001 also holds
// 000, which the limit test looks for.
const char *const generalList = R"([0]
名称=QQ号
帐号=10001
密码=QqPass9
其他=小号
[1]
名称=邮箱
帐号=me@qq.com
密码=MailPw55
其他=
)";

// Three values here are passwords: 刷密, 登密 and 支密. The card number shares 000 with the first list's
// account, giving the limit test its second match.
const char *const bankList = R"([0]
名称=工资卡
卡号=6225 0001
别名=代发
刷密=CardPin66
网号=netuser
登密=BankLogin77
支密=BankPay88
网址=www.cmbchina.com
其他=柜台办理
)";

// The passwords are 登密, 支登密 and 支密. The key 密邮 also contains 密 but holds a mail address that a
// search must find, so the character alone does not mark a password.
const char *const tradeList = R"([0]
名称=店铺
主号=shopmain
登密=TradeLogin7
支号=payacct
支登密=TradePayLogin8
支密=TradePay9
密邮=safe@mail.cn
网址=www.taobao.com
其他=
)";

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
    AccountTree tree;
    std::unique_ptr<SearchIndex> index;

    Fixture()
    {
        // The order matters: the catalogue text must be on disk before Catalogue is made,
        // writeText asks the catalogue for its folder, and the data files must be written before
        // the index reads them.
        writeCatalogue(dir.path(), QString::fromUtf8(catalogueText));
        catalogue = std::make_unique<Catalogue>(dir.path());
        writeText(u"1001.txt"_qs, u"第一行\n登录后修改 Router\n"_qs);
        writeText(u"1002.ini"_qs, QString::fromUtf8(generalList));
        writeText(u"1003.ini"_qs, QString::fromUtf8(bankList));
        writeText(u"1004.ini"_qs, QString::fromUtf8(tradeList));
        LoadConfig(*catalogue, tree);
        index = std::make_unique<SearchIndex>(dir.path());
        index->build(listNodes(tree));
    }
    QString dataFile(const QString &name) const { return catalogue->configPath() + name; }
    void writeText(const QString &name, const QString &text) const
    {
        // Files are stored in GBK with CRLF line ends, so callers pass plain \n; a text that
        // already had \r\n would end up with \r\r\n. The copy is needed because replace changes
        // its string in place.
        writeBytes(dataFile(name), gbk(QString(text).replace("\n", "\r\n")));
    }
    QList<SearchHit> find(const QString &query, qsizetype limit = 100)
    {
        // Refreshing first lets the tests change the tree or the files and then search at once. A
        // test that wants the index as it was built calls search directly.
        index->refresh(listNodes(tree));
        return index->search(query, limit).hits;
    }
    TreeNode *node(const QString &name) const
    {
        // The walk does not stop at a match, so of equal names the last one wins. An unknown name
        // gives null, and callers dereference the result, so the name must be in the tree.
        TreeNode *found = nullptr;
        tree.forEachNode([&](const TreeNode &node) {
            if (node.name() == name)
                found = const_cast<TreeNode *>(&node);
        });
        return found;
    }
};

// What a hit says of itself: its field, the key of a site or record field, and the text.
QString whereOf(const SearchHit &hit)
{
    switch (hit.field) {
    case HitField::GroupName:
        return u"group: "_qs + hit.text;
    case HitField::EntryName:
        return u"entry: "_qs + hit.text;
    case HitField::SiteField:
        return u"site "_qs + hit.key + u": "_qs + hit.text;
    case HitField::RecordField:
        return u"record "_qs + hit.key + u": "_qs + hit.text;
    case HitField::MemoLine:
        return u"memo: "_qs + hit.text;
    }
    return {};
}

QStringList wheresOf(const QList<SearchHit> &hits)
{
    QStringList wheres;
    // A hit reads like 工作/腾讯 record 帐号: 20002 #0. Hits outside a record end in #-1.
    for (const SearchHit &hit : hits)
        wheres << hit.group + u'/' + hit.entry + u' ' + whereOf(hit) + u" #"_qs +
                      QString::number(hit.recordRow);
    return wheres;
}

} // namespace

class TestSearchIndex : public QObject
{
    Q_OBJECT

private slots:
    void search_findsEachKindOfValue_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("recordRow");
        QTest::newRow("group name") << u"作"_qs << u"工作"_qs << "" << u"group: 工作"_qs << -1;
        QTest::newRow("entry name") << u"招"_qs << u"生活"_qs << u"招商"_qs << u"entry: 招商"_qs << -1;
        QTest::newRow("site host") << "0.0.5" << u"工作"_qs << u"服务器A"_qs << u"site 3389IP: 10.0.0.5"_qs
                                   << -1;
        // DNS. finds dns. in the address, so case is ignored.
        QTest::newRow("site address")
            << "DNS." << u"工作"_qs << u"服务器A"_qs << u"site DomainUrl: https://dns.example.cn"_qs << -1;
        QTest::newRow("database name")
            << u"财务"_qs << u"工作"_qs << u"服务器A"_qs << u"site SqlLib: 财务库"_qs << -1;
        QTest::newRow("memo line") << "router" << u"工作"_qs << u"服务器A"_qs << u"memo: 登录后修改 Router"_qs
                                   << -1;
        QTest::newRow("account") << "10001" << u"工作"_qs << u"腾讯"_qs << u"record 帐号: 10001"_qs << 0;
        QTest::newRow("second record")
            << "ME@QQ" << u"工作"_qs << u"腾讯"_qs << u"record 帐号: me@qq.com"_qs << 1;
        QTest::newRow("record caption")
            << u"QQ号"_qs << u"工作"_qs << u"腾讯"_qs << u"record 名称: QQ号"_qs << 0;
        QTest::newRow("other") << u"小号"_qs << u"工作"_qs << u"腾讯"_qs << u"record 其他: 小号"_qs << 0;
        QTest::newRow("alias") << u"代发"_qs << u"生活"_qs << u"招商"_qs << u"record 别名: 代发"_qs << 0;
        QTest::newRow("bank address")
            << "cmbchina" << u"生活"_qs << u"招商"_qs << u"record 网址: www.cmbchina.com"_qs << 0;
        QTest::newRow("trade mail") << "safe@" << u"生活"_qs << u"淘宝"_qs << u"record 密邮: safe@mail.cn"_qs
                                    << 0;
        QTest::newRow("payment account")
            << "PAYACCT" << u"生活"_qs << u"淘宝"_qs << u"record 支号: payacct"_qs << 0;
    }
    void search_findsEachKindOfValue()
    {
        QFETCH(QString, query);
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QString, where);
        QFETCH(int, recordRow);
        Fixture f;
        const QList<SearchHit> hits = f.find(query);
        // Exactly one hit: the queries are chosen to occur in a single value of the fixture, so a
        // value indexed twice would fail too.
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].group, group);
        QCOMPARE(hits[0].entry, entry);
        QCOMPARE(whereOf(hits[0]), where);
        QCOMPARE(hits[0].recordRow, recordRow);
    }

    void search_neverFindsPasswords_data()
    {
        QTest::addColumn<QString>("password");
        // All twelve passwords of the fixture: four of the site, two of the general list and three
        // each of the bank and trade lists. A new password in those texts needs a row here.
        for (const char *password :
             {"SecretPw1", "DomPw22", "FtpPw33", "SqlPw44", "QqPass9", "MailPw55", "CardPin66", "BankLogin77",
              "BankPay88", "TradeLogin7", "TradePayLogin8", "TradePay9"})
            QTest::newRow(password) << QString::fromLatin1(password);
    }
    void search_neverFindsPasswords()
    {
        QFETCH(QString, password);
        Fixture f;
        QCOMPARE(f.find(password), QList<SearchHit>());
    }

    void search_givesEveryMatchInTreeOrderUpToTheLimit_data()
    {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QStringList>("wheres");
        QTest::addColumn<bool>("more");
        // 000 occurs in 10001 and in 6225 0001. 腾讯 comes before 招商 in the tree, so its hit is
        // first.
        const QStringList all = {u"record 帐号: 10001"_qs, u"record 卡号: 6225 0001"_qs};
        QTest::newRow("all") << qsizetype(10) << all << false;
        // The flag tells whether a match was left out, not whether the limit was reached: two
        // matches with limit 2 give false, with limit 1 true.
        QTest::newRow("exactly all") << qsizetype(2) << all << false;
        QTest::newRow("cut") << qsizetype(1) << all.first(1) << true;
    }
    void search_givesEveryMatchInTreeOrderUpToTheLimit()
    {
        QFETCH(qsizetype, limit);
        QFETCH(QStringList, wheres);
        QFETCH(bool, more);
        Fixture f;
        const SearchResults results = f.index->search(u"000", limit);
        QStringList found;
        for (const SearchHit &hit : results.hits)
            found.append(whereOf(hit));
        QCOMPARE(found, wheres);
        QCOMPARE(results.more, more);
    }

    void save_isFoundAtTheNextSearch()
    {
        Fixture f;
        QTemporaryDir keyFolder;
        ProtectedValues protection(keyFolder.path());
        // The key folder is new and empty, and saving the password "pw" needs a key, so making one
        // has to be allowed before SaveEntry.
        protection.userKey().allowNewKey();
        EntryStore store(*f.catalogue, protection);
        TreeNode &tencent = *f.node(u"腾讯"_qs);
        store.SaveEntry(f.tree, tencent, EntryType::General,
                        {{}, {{u"QQ号"_qs, 5, {"20002", "pw", ""}}}, {}});
        TreeNode &added =
            *f.tree.appendEntry(*f.node(u"生活"_qs), u"京东"_qs, imageOf(EntryType::General), false);
        store.SaveEntry(f.tree, added, EntryType::General, {{}, {}, u"收货地址\n北京"_qs});

        QCOMPARE(f.find("10001"), QList<SearchHit>());
        QCOMPARE(wheresOf(f.find("20002")), QStringList{u"工作/腾讯 record 帐号: 20002 #0"_qs});
        QCOMPARE(wheresOf(f.find(u"北京"_qs)), QStringList{u"生活/京东 memo: 北京 #-1"_qs});
        // The saved password went to the file encrypted, and the index dropped it all the same.
        QCOMPARE(f.find("pw"), QList<SearchHit>());
    }

    void refresh_followsTheTree()
    {
        Fixture f;
        f.tree.rename(*f.node(u"工作"_qs), u"办公"_qs);
        f.tree.remove(*f.node(u"招商"_qs));
        // The hit names the new group although the test did not touch the list file, so a rename
        // in the tree reaches the records below it. The old name must stop matching too: 办公 does
        // not contain 作.
        QCOMPARE(wheresOf(f.find("10001")), QStringList{u"办公/腾讯 record 帐号: 10001 #0"_qs});
        QCOMPARE(f.find("cmbchina"), QList<SearchHit>());
        QCOMPARE(f.find(u"作"_qs), QList<SearchHit>());
    }

    void fileChangedUnderneath_isReadAgain_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("found");
        // The new memo repeats a line, yet one hit is expected: equal lines of a memo are found
        // once.
        QTest::newRow("memo") << u"1001.txt"_qs << u"换了一行\n换了一行\n"_qs << "Router"
                              << u"memo: 换了一行"_qs;
        QTest::newRow("list") << u"1002.ini"_qs << u"[0]\n名称=QQ号\n帐号=7777777\n"_qs << "10001"
                              << u"record 帐号: 7777777"_qs;
        QTest::newRow("catalogue")
            << "../Config.ini"
            << QString::fromUtf8(catalogueText).replace(u"SqlLib=财务库"_qs, u"SqlLib=人事档案库"_qs)
            << u"财务库"_qs << u"site SqlLib: 人事档案库"_qs;
    }
    void fileChangedUnderneath_isReadAgain()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, gone);
        QFETCH(QString, found);
        Fixture f;
        const QString path = f.dataFile(file);
        const ino_t inode = inodeOf(path);
        f.writeText(file, text); // in place, as an editor might
        // The same inode shows that the file was overwritten in place and not swapped for a new
        // one, so a changed inode cannot be what makes the index read it again.
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(f.find(gone), QList<SearchHit>());
        // Skips the first colon and the space after it to get the bare value: "memo: 换了一行" becomes
        // 换了一行.
        const QList<SearchHit> hits = f.find(found.mid(found.indexOf(u":") + 2));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(whereOf(hits[0]), found);
    }

    void build_stoppedByProgress_isCompletedByRefresh()
    {
        Fixture f;
        const QList<ListedNode> nodes = listNodes(f.tree);
        SearchIndex index(f.dir.path());
        QList<qsizetype> reported;
        index.build(nodes, [&](qsizetype done, qsizetype total) {
            reported.append(done);
            // Returning false stops the build: 1 lets it go on, 2 ends it. A wrong total would
            // stop it at 1 and show in reported.
            return total == nodes.size() && done < 2;
        });
        QCOMPARE(reported, (QList<qsizetype>{1, 2}));
        // 招商 lies behind the two nodes done, so its address is not indexed yet; search is called
        // without a refresh to see that.
        QCOMPARE(index.search(u"cmbchina", 10).hits.size(), 0);
        index.refresh(nodes);
        QCOMPARE(index.search(u"cmbchina", 10).hits.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_search_index.moc"
