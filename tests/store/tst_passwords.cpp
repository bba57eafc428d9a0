// New passwords and the health of stored ones: the generator's lengths, classes and spread, the
// strength estimate, and the check that finds weak, reused and empty passwords and no others.
#include "account_store.h"
#include "password_generator.h"
#include "password_health.h"
#include "password_strength.h"
#include "store_error.h"
#include "test_files.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

Q_DECLARE_METATYPE(vantrel::PasswordOptions)

namespace {

PasswordOptions options(int length, bool upper, bool lower, bool digits, bool symbols, bool noLookalikes)
{
    return {length, upper, lower, digits, symbols, noLookalikes};
}

// The class each character of the password belongs to, by index in the classes; -1 for none.
int classOf(const QStringList &classes, QChar c)
{
    for (qsizetype i = 0; i < classes.size(); ++i) {
        if (classes[i].contains(c))
            return int(i);
    }
    return -1;
}

// Whether the parts of a passphrase split at its separator, from first on, make exactly words
// words of the list: a few words of the list hold the separator themselves ("t-shirt").
bool makeWordsOfTheList(const QStringList &parts, qsizetype first, int words, const QSet<QString> &list)
{
    if (first == parts.size())
        return words == 0;
    QString word;
    for (qsizetype last = first; last < parts.size() && words > 0; ++last) {
        if (last > first)
            word += passphraseSeparator;
        word += parts[last];
        if (list.contains(word) && makeWordsOfTheList(parts, last + 1, words - 1, list))
            return true;
    }
    return false;
}

} // namespace

class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    void passwordsHaveTheLengthAndEveryChosenClass_data()
    {
        QTest::addColumn<PasswordOptions>("options");
        QTest::newRow("defaults: 20 of every kind") << PasswordOptions{};
        QTest::newRow("as short as the classes") << options(4, true, true, true, true, false);
        QTest::newRow("digits alone") << options(6, false, false, true, false, false);
        QTest::newRow("no symbols, no look-alikes") << options(30, true, true, true, false, true);
        QTest::newRow("symbols alone, no look-alikes") << options(12, false, false, false, true, true);
        QTest::newRow("long") << options(1000, true, true, true, true, false);
    }

    void passwordsHaveTheLengthAndEveryChosenClass()
    {
        QFETCH(PasswordOptions, options);
        const QStringList classes = characterClasses(options);
        for (int draw = 0; draw < 200; ++draw) {
            const QString password = generatePassword(options);
            QCOMPARE(password.size(), options.length);
            QList<int> seen(classes.size());
            for (const QChar c : password) {
                const int kind = classOf(classes, c);
                QVERIFY2(kind >= 0, qPrintable(password));
                ++seen[kind];
                if (options.noLookalikes)
                    QVERIFY2(!QStringView(u"0O1lI|").contains(c), qPrintable(password));
            }
            QVERIFY2(!seen.contains(0), qPrintable(password));
        }
    }

    void classesLeaveOutLookalikesWhenAsked()
    {
        const QStringList all = characterClasses(PasswordOptions{});
        QCOMPARE(all.join(QString()).size(), 94); // every printable ASCII character but the space
        const QStringList plain = characterClasses(options(20, true, true, true, true, true));
        QCOMPARE(plain.join(QString()).size(), 88);
        for (const QChar c : u"0O1lI|")
            QVERIFY(!plain.join(QString()).contains(c));
    }

    void impossibleOptionsAreRefused_data()
    {
        QTest::addColumn<PasswordOptions>("options");
        QTest::newRow("no class") << options(20, false, false, false, false, false);
        QTest::newRow("fewer characters than classes") << options(3, true, true, true, true, false);
        QTest::newRow("no length") << options(0, false, false, true, false, false);
    }

    void impossibleOptionsAreRefused()
    {
        QFETCH(PasswordOptions, options);
        QVERIFY(passwordOptionsProblem(options));
        QVERIFY_THROWS_EXCEPTION(StoreError, generatePassword(options));
    }

    // Over 10,000 passwords of the defaults, every character turns up about as often as the draw
    // makes it likely: one of each class first, then 16 from all 94, shuffled. The chi-square
    // bound is one that a correct generator exceeds with a probability far below 1e-9 (93 degrees
    // of freedom: mean 93, 1e-9 at about 200); a skewed draw or one character never drawn exceeds
    // it at once.
    void charactersAreSpreadAsTheDrawMakesLikely()
    {
        const PasswordOptions defaults;
        const QStringList classes = characterClasses(defaults);
        const QString all = classes.join(QString());
        constexpr int draws = 10000;
        QHash<QChar, int> counts;
        int upperFirst = 0;
        for (int i = 0; i < draws; ++i) {
            const QString password = generatePassword(defaults);
            for (const QChar c : password)
                ++counts[c];
            upperFirst += classOf(classes, password[0]) == 0 ? 1 : 0;
        }
        const int free = defaults.length - int(classes.size());
        double chiSquare = 0;
        for (const QChar c : all) {
            const double perPassword = 1.0 / classes[classOf(classes, c)].size() + double(free) / all.size();
            const double expected = draws * perPassword;
            const double difference = counts.value(c) - expected;
            chiSquare += difference * difference / expected;
        }
        QVERIFY2(chiSquare < 250, qPrintable(QString::number(chiSquare)));
        // The class drawn first is shuffled away from the front: a capital letter stands first in
        // about 27% of the passwords, never in all of them (0.05 is more than 10 standard deviations).
        const double upperShare = (1 + free * 26.0 / all.size()) / defaults.length;
        QVERIFY2(qAbs(double(upperFirst) / draws - upperShare) < 0.05,
                 qPrintable(QString::number(upperFirst)));
    }

    void passphrasesAreWordsOfTheList()
    {
        const QStringList &list = passphraseWords();
        QCOMPARE(list.size(), 7776);
        const QSet<QString> words(list.cbegin(), list.cend());
        QCOMPARE(words.size(), 7776);
        for (const int count : {1, 6, 12}) {
            // Many draws, so that the words that hold the separator come up too.
            for (int draw = 0; draw < 200; ++draw) {
                const QString passphrase = generatePassphrase(count);
                QVERIFY2(
                    makeWordsOfTheList(passphrase.split(passphraseSeparator.toString()), 0, count, words),
                    qPrintable(passphrase));
            }
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, generatePassphrase(0));
    }

    void strengthFollowsZxcvbn_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("score");
        QTest::newRow("a dictionary word") << u"password"_qs << 0;
        QTest::newRow("digits in a row") << u"123456"_qs << 0;
        QTest::newRow("a keyboard walk") << u"qwertyuiop"_qs << 1;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("a generated password") << u"w7#Kq!p2Z@r9Lm$x4Vt&"_qs << 4;
        QTest::newRow("a passphrase") << u"bootleg-shown-astute-daydream-posture"_qs << 4;
    }

    void strengthFollowsZxcvbn()
    {
        QFETCH(QString, password);
        QFETCH(int, score);
        const PasswordStrength strength = passwordStrength(password);
        QCOMPARE(strength.score, score);
        QVERIFY(strength.guessesLog10 >= 0);
    }

    // Planted weak, reused and empty passwords in every kind of entry are found, by where they
    // stand, and nothing else: strong unique ones, empty ones where no login needs one, and
    // passwords this user cannot decrypt (counted apart).
    void healthFindsPlantedPasswordsAndNoOthers()
    {
        QTemporaryDir program, keys, otherKeys;
        writeCatalogue(program.path(), u"[GroupBy]\n0=G\n1=H\n[G]\n0=Site\n1=General\n[H]\n0=Bank\n1=Trade\n"
                                       "2=Foreign\n[Site]\nImg=2\n[General]\nImg=4\n[Bank]\nImg=3\n[Trade]\n"
                                       "Img=15\n[Foreign]\nImg=4\n"_qs);
        const QString shared = u"Tq8#vLz!2mWp9&Rk"_qs;
        {
            // A password saved under another user's key.
            AccountStore other(program.path(), Catalogue::Use::ReadWrite, otherKeys.path());
            other.loadTree();
            other.protection().userKey().allowNewKey();
            other.entries().SaveEntry(other.tree(), *other.tree().find(u"H"_qs, u"Foreign"_qs),
                                      EntryType::General,
                                      {{}, {{u"theirs"_qs, 4, {u"x"_qs, u"123456"_qs, {}}}}, {}});
        }
        AccountStore store(program.path(), Catalogue::Use::ReadWrite, keys.path());
        store.loadTree();
        store.protection().userKey().allowNewKey();
        const auto save = [&](const QString &group, const QString &entry, EntryType type,
                              const EntryContent &content) {
            store.entries().SaveEntry(store.tree(), *store.tree().find(group, entry), type, content);
        };
        SiteFields site(13);
        site[0] = u"10.0.0.1"_qs; // 远程桌面: address, user, weak password
        site[1] = u"admin"_qs;
        site[2] = u"password"_qs;
        site[3] = u"example.com"_qs;     // 域名: an address and no password
        site[6] = u"ftp.example.com"_qs; // FTP: the shared password
        site[8] = shared;
        site[11] = u"Zr7$kQ2!mX9&pLw4"_qs; // 数据库: a strong password alone
        save(u"G"_qs, u"Site"_qs, EntryType::Site, {site, {}, {}});
        save(u"G"_qs, u"General"_qs, EntryType::General,
             {{},
              {{u"QQ号"_qs, 5, {u"10001"_qs, shared, {}}},
               {u"note"_qs, 4, {QString(), QString(), u"only a note"_qs}},
               {u"mail"_qs, 4, {u"a@b"_qs, QString(), {}}},
               {u"fine"_qs, 4, {u"b@c"_qs, u"Hu3&nB8!qZ1@vX6#"_qs, {}}}},
              {}});
        save(
            u"H"_qs, u"Bank"_qs, EntryType::Bank,
            {{},
             {{u"工行"_qs, 3, {u"6222"_qs, {}, u"123456"_qs, u"net"_qs, u"Yw5!rT8@kP3#zM7$"_qs, {}, {}, {}}}},
             {}});
        save(u"H"_qs, u"Trade"_qs, EntryType::Trade,
             {{}, {{u"shop"_qs, 15, {u"main"_qs, u"Lk4@xC9!vB2#nM6&"_qs, {}, shared, {}, {}, {}, {}}}}, {}});

        const PasswordHealth health = checkPasswords(store);
        QStringList found;
        for (const PasswordFinding &finding : health.findings) {
            QStringList problems;
            if (finding.weak)
                problems << u"weak"_qs;
            if (finding.reused)
                problems << u"reused"_qs;
            if (finding.empty)
                problems << u"empty"_qs;
            found << QStringList{finding.group,
                                 finding.entry,
                                 finding.caption,
                                 finding.field,
                                 QString::number(finding.recordRow),
                                 problems.join(u'+')}
                         .join(u'|');
        }
        QCOMPARE(found, (QStringList{
                            u"G|Site|远程桌面|3389Pas|-1|weak"_qs,
                            u"G|Site|域名|DomainPas|-1|empty"_qs,
                            u"G|Site|FTP|FtpPas|-1|reused"_qs,
                            u"G|General|QQ号|密码|0|reused"_qs,
                            u"G|General|mail|密码|2|empty"_qs,
                            u"H|Bank|工行|刷密|0|weak"_qs,
                            u"H|Trade|shop|支登密|0|reused"_qs,
                        }));
        QCOMPARE(health.undecryptable, 1);
        QCOMPARE(health.checked, 9);
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
