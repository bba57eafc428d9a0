// Profile files: the format rules, where writes go, encodings, the read cache and batches.
#include "atomic_file.h"
#include "profile_file.h"
#include "store_error.h"
#include "test_files.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;

// Legacy and hostile files: text before any header, repeated sections and keys, keys out of order
// or in other letter case, blanks, quotes, bare CR, lines without "=", empty names, characters whose
// second byte is "[" or "]" (乕, 乚), bytes that decode to nothing; and a few hundred made of those
// pieces in any order.
QList<QByteArray> hostileGbkFiles()
{
    QList<QByteArray> files;
    // The texts are UTF-8 literals that gbk() turns into the ANSI bytes a legacy file holds.
    // Two-byte characters then carry a real "[" or "]" as their second byte, which a search for
    // brackets must not take for a header.
    for (const char *utf8 :
         {"", "名称=before any header\r\n[0]\r\n名称=a\r\n帐号=1\r\n密码=x\r\n",
          "[0]\r\n帐号=1\r\n名称=a\r\n[0]\r\n名称=again\r\n",
          "[ 1 ]\n  名称 = \"quoted\" \n帐号\r密码='x'\r\n名称=second\r\n",
          "[]\r\n=empty name\r\n[x]]\r\nnote without equals\r\n\r\n帐号=  \r\n",
          "[A]\r\n名称=a\r\n\r\n帐号=after a blank\r\n[b]\r\n密码=last line without break",
          "[s]\r\n帐号=1\r\n名称=first\r\n名称=second\r\n帐号=2\r\n",
          "[乚\r\n名称=no header\r\n[乕]\r\n名称=乚]\r\n[名称=乕\r\n",
          " \t[ 2 ]\r\n名称=blanks before the header\r\n[a[b]\r\n名称=[c]\r\n",
          "[L]\r\n0=甲\r\nk=乙\r\n0=again\r\nK=other case\r\n 1 = \"丙\" \r\n[M]\r\n0=戊\r\n名称=丁\r\n"})
        files.append(gbk(QString::fromUtf8(utf8)));
    // Broken bytes are joined on after the conversion, since a Unicode text cannot carry them.
    // 0x81 is a lead byte: before CR or a blank it makes no character, but with "]" it makes a
    // two-byte one, so the bracket in "[\x81]" closes nothing. The last header is left open at the
    // end of the file.
    files.append("[0]\r\n" + gbk(u"名称"_qs) + "=\x81\r\n" + gbk(u"帐号"_qs) + "=a\x81 \r\n[\x81]\r\n[\xff");
    // And a few hundred made of the pieces that matter, in any order.
    QList<QByteArray> pieces = {"\x81", "\xff"};
    for (const char *utf8 :
         {"[", "]", "=", " ", "\r\n", "\n", "\r", "\"", "名称", "帐号", "k", "0", "乚", "乕"})
        pieces.append(gbk(QString::fromUtf8(utf8)));
    // A fixed seed gives the same files in each run, so a failure can be repeated.
    quint32 seed = 7;
    for (int file = 0; file < 600; ++file) {
        QByteArray bytes;
        for (int piece = 0; piece < 40; ++piece) {
            // The product wraps modulo 2^32, which is defined for an unsigned type. The index
            // comes from the high half because the low bits of such a generator repeat after a few
            // steps. From seed 7 the first state is 3429651764; shifted by 16 that is 52332, and
            // modulo the 16 pieces it is 12, the piece "k".
            seed = seed * 1103515245u + 12345u;
            bytes += pieces[(seed >> 16) % pieces.size()];
        }
        files.append(bytes);
    }
    return files;
}

// Everything a read can ask of a document, in one list.
QStringList readsOf(const IniDocument &document)
{
    // The answers are put down in the order the document gives them, so two documents compare
    // equal only if names, values, order and repeats agree.
    QStringList reads = document.ReadSections();
    for (const QString &section : document.ReadSections()) {
        const QStringList keys = document.ReadSection(section);
        reads << keys << document.listedValues(section);
        for (const QString &key : keys)
            reads << document.ReadString(section, key, "<none>");
        // value(0) gives an empty string for a section without keys, so the read of an empty key
        // name is compared too instead of running past the list.
        reads << QString::number(document.ReadInteger(section, keys.value(0), -9))
              << document.ReadString(section, "missing", "<none>");
    }
    for (const IniDocument::LaterCopies &copy : document.laterCopies())
        reads << copy.section << copy.lines;
    reads << document.brokenHeaders();
    // Unlike the calls above, this pass asks for two named keys across the sections at once. It
    // has to agree with the single reads on which copy of a repeated key counts.
    document.forEachSection({"名称", "帐号"},
                            [&reads](const QString &name, QStringList &&values) { reads << name << values; });
    // The predicate accepts whatever it is given, so nothing is filtered out here. A view does not
    // own its text, hence the copy made with toString().
    document.forEachReadValue(
        {"名称"}, [](QStringView) { return true; },
        [&reads](const QString &section, QStringView value) { reads << section << value.toString(); });
    return reads;
}

class TestProfile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Joins the names and creates nothing, so a test can also ask for a file or a folder that does
    // not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // The test passes -1 as the default, so -1 in the second column means that the text was
    // refused. No accepted row has that value, which keeps the two outcomes apart.
    void readInteger_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "12" << 12;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("0x") << "0x1F" << 31;
        QTest::newRow("0X") << "0X1f" << 31;
        QTest::newRow("dollar") << "$1F" << 31;
        QTest::newRow("x") << "x1f" << 31;
        // The sign stands before the hex prefix and applies to the whole number: 0x10 is 16, so
        // the result is -16.
        QTest::newRow("negative hex") << "-$10" << -16;
        // The magnitude 2147483648 is one more than an int can hold. It passes only if the range
        // is checked with the sign taken into account.
        QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
        QTest::newRow("largest") << "2147483647" << std::numeric_limits<int>::max();
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("trailing letter") << "12a" << -1;
        QTest::newRow("fraction") << "1.5" << -1;
        QTest::newRow("too large") << "2147483648" << -1;
        // 0x80000000 is 2147483648, one above the largest int. It must give the default and not
        // wrap round to a negative number.
        QTest::newRow("hex too large") << "$80000000" << -1;
        QTest::newRow("sign alone") << "-" << -1;
        QTest::newRow("0x alone") << "0x" << -1;
        QTest::newRow("dollar alone") << "$" << -1;
    }
    void readInteger()
    {
        QFETCH(QString, stored);
        QFETCH(int, value);
        IniDocument document;
        // The text goes through WriteString so that the number is read from a stored value. In the
        // row "empty" the key exists, yet the default still comes back.
        document.WriteString("s", "k", stored);
        QCOMPARE(document.ReadInteger("s", "k", -1), value);
    }

    void valuesLoseBlanksAndOnePairOfQuotes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "k=v"
                               << "v";
        // Blanks and tabs go from both ends of the key and of the value; the blank between "a" and
        // "b" stays.
        QTest::newRow("blanks") << "  k \t=  a b \t"
                                << "a b";
        QTest::newRow("double quotes") << "k=\"a b\""
                                       << "a b";
        // Quotes come off after the outer blanks, and what they enclose is not trimmed again. This
        // is how a value keeps blanks at its ends.
        QTest::newRow("single quotes") << "k=' x '"
                                       << " x ";
        QTest::newRow("unmatched quotes") << "k=\"x'"
                                          << "\"x'";
        // One character cannot be both the opening and the closing quote, so it stays as the
        // value.
        QTest::newRow("one quote") << "k=\""
                                   << "\"";
        // Reading takes off the outer pair and stops there. The writer relies on this when it puts
        // a second pair round a value that has its own.
        QTest::newRow("two pairs") << "k=\"'x'\""
                                   << "'x'";
        // The first "=" ends the key; any later one belongs to the value.
        QTest::newRow("second equals") << "k=a=b"
                                       << "a=b";
        QTest::newRow("empty") << "k="
                               << "";
    }
    void valuesLoseBlanksAndOnePairOfQuotes()
    {
        QFETCH(QString, line);
        QFETCH(QString, value);
        const IniDocument document = IniDocument::fromBytes(gbk("[s]\r\n" + line + "\r\n"));
        QCOMPARE(document.ReadSection("s"), QStringList{"k"});
        QCOMPARE(document.ReadString("s", "k", "default"), value);
        // The question is put to the value, not to the line: would it survive being written bare?
        // 'x' would lose its quotes and " x " its blanks, so those two rows expect false. "a b"
        // came from a quoted line as well but needs no quotes.
        QCOMPARE(IniDocument::readsBackAsValue(value), line != "k=\"'x'\"" && line != "k=' x '");
    }

    // The second column is the exact line expected in the file, so these rows also fix when quotes
    // are added: if the bare value would read back as something else, and not otherwise.
    void valuesReadBackExactly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line"); // as written
        QTest::newRow("plain") << "admin"
                               << "k=admin";
        QTest::newRow("inner quotes") << "a\"b'c"
                                      << "k=a\"b'c";
        // A lone quote is not taken off when read, so it is written bare.
        QTest::newRow("one quote") << "\""
                                   << "k=\"";
        QTest::newRow("unmatched pair") << "\"x'"
                                        << "k=\"x'";
        QTest::newRow("surrounding blanks") << " admin "
                                            << "k=\" admin \"";
        QTest::newRow("leading tab") << "\tpw"
                                     << "k=\"\tpw\"";
        QTest::newRow("double-quoted") << "\"http://x\""
                                       << "k=\"\"http://x\"\"";
        QTest::newRow("single-quoted") << "'q'"
                                       << "k=\"'q'\"";
        QTest::newRow("only blanks") << "   "
                                     << "k=\"   \"";
    }
    void valuesReadBackExactly()
    {
        QFETCH(QString, value);
        QFETCH(QString, line);
        IniDocument document;
        document.WriteString("s", "k", value);
        const QByteArray bytes = document.toBytes();
        QCOMPARE(bytes, gbk("[s]\r\n" + line + "\r\n"));
        QCOMPARE(IniDocument::fromBytes(bytes).ReadString("s", "k", ""), value);
        document.WriteString("s", "k", value); // the same value again changes nothing
        QCOMPARE(document.toBytes(), bytes);

        // NewProfileFile makes its bytes without a document, so it must follow the same quoting
        // rule. The comparison of bytes keeps the two writers in step.
        NewProfileFile list;
        const QStringView values[] = {value};
        list.appendSection(u"s", {"k"}, values);
        QCOMPARE(list.toBytes(), bytes);
    }

    // A line written again and again, its text longer and shorter each time, keeps what stood before
    // its "=" and its break, and reads back each value.
    void aLineWrittenAgainKeepsItsNameAndBreak_data()
    {
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("none, the last line") << QByteArray();
    }
    void aLineWrittenAgainKeepsItsNameAndBreak()
    {
        QFETCH(QByteArray, lineBreak);
        IniDocument document = IniDocument::fromBytes("[s]\r\n Key = old" + lineBreak);
        const QStringList values = {"a much longer value", "b", " quoted ", "", "分组=名", "x'", "[y]"};
        for (const QString &value : values) {
            document.WriteString("s", "key", value);
            const QString stored = value.startsWith(u' ') ? u'"' + value + u'"' : value;
            const QByteArray bytes = document.toBytes();
            QCOMPARE(bytes, "[s]\r\n Key =" + gbk(stored) + lineBreak);
            QCOMPARE(document.ReadString("s", "key", "-"), value);
            QCOMPARE(IniDocument::fromBytes(bytes).ReadString("s", "key", "-"), value);
        }
    }

    void aNewListTurnsToUtf16AtItsFirstCharacterGbkLacks()
    {
        // Rows before and after the one the code page cannot hold, as a document writes them.
        const QStringList rows = {u"工资卡"_qs, u"表情😀"_qs, u"招商银行"_qs};
        // The first row fits the code page and the second does not, so text already taken as GBK
        // has to come out as UTF-16 too. The third row fits again but must not bring the list back
        // to GBK.
        NewProfileFile list;
        IniDocument document;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringView values[] = {rows[i]};
            list.appendSection(QString::number(i), {u"名称"_qs}, values);
            document.WriteString(QString::number(i), u"名称"_qs, rows[i]);
        }
        const QByteArray bytes = list.toBytes();
        // FF FE is the mark of UTF-16LE.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QCOMPARE(bytes, document.toBytes());
        const IniDocument read = IniDocument::fromBytes(bytes);
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(read.ReadString(QString::number(i), u"名称"_qs, ""), rows[i]);
    }

    // Sections of other keys in turn, the last with a key the code page lacks: each written with
    // its own keys, as a document writes them.
    void aNewListWritesEachSectionWithItsOwnKeys()
    {
        // The keys go from two to one and back to two, then to two of which the second differs. A
        // writer that kept the keys of the section before would put a wrong or surplus line in one
        // of them.
        const QList<QStringList> keyLists = {
            {u"名称"_qs, u"卡号"_qs}, {u"名称"_qs}, {u"名称"_qs, u"卡号"_qs}, {u"名称"_qs, u"键😀"_qs}};
        NewProfileFile list;
        IniDocument document;
        QByteArray ansiSoFar;
        for (qsizetype i = 0; i < keyLists.size(); ++i) {
            const QStringList &keys = keyLists[i];
            // The leading blank of the first value forces quotes, so quoting is tested along with
            // the change of keys.
            const QStringList values = {u" 工资卡"_qs, u"6225"_qs};
            const QStringView views[] = {values[0], values[1]};
            // The span is cut to the number of keys: the second section has one key and so takes
            // one of the two values.
            list.appendSection(QString::number(i), keys, std::span(views, keys.size()));
            for (qsizetype k = 0; k < keys.size(); ++k)
                document.WriteString(QString::number(i), keys[k], values[k]);
            // Taken after the third section, before the key with the emoji moves the list to
            // UTF-16. It also shows that toBytes() can be called halfway and sections appended
            // afterwards.
            if (i == 2)
                ansiSoFar = list.toBytes();
        }
        QCOMPARE(ansiSoFar, gbk(u"[0]\r\n名称=\" 工资卡\"\r\n卡号=6225\r\n[1]\r\n名称=\" 工资卡\"\r\n"
                                u"[2]\r\n名称=\" 工资卡\"\r\n卡号=6225\r\n"_qs));
        QVERIFY(list.toBytes().startsWith("\xFF\xFE"));
        QCOMPARE(list.toBytes(), document.toBytes());
    }

    void aNewListTakesNoLineBreak()
    {
        // In the section, a key or a value, and at either end of one: the file would gain a line.
        const QList<std::array<QString, 3>> rows = {
            {"s\n", "k", "v"}, {"s", "\rk", "v"}, {"s", "k", "a\r\nb"}, {"s", "k", "v\n"}, {"s", "k", "\r"}};
        for (const auto &[section, key, value] : rows) {
            NewProfileFile list;
            const QStringView first[] = {u"ok"};
            list.appendSection(u"0", {"k"}, first);
            // The first key and value of the section are good and the fault comes with the second,
            // or in the section name. Work on the section may thus have begun when the error is
            // thrown, and none of it may stay in the list.
            const QStringView values[] = {u"ok", value};
            QVERIFY_THROWS_EXCEPTION(StoreError, list.appendSection(section, {"a", key}, values));
            // What was made before stays as it was.
            QCOMPARE(list.toBytes(), QByteArray("[0]\r\nk=ok\r\n"));
        }
    }

    void linesWithoutEqualsAreNoKeys()
    {
        // The NUL some editors leave at the end of a file is such a line too.
        const QByteArray original = QByteArray("[GroupBy]\r\n0=A\r\nstray note\r\n[A]\r\n0=a1\r\n") + '\0';
        IniDocument document = IniDocument::fromBytes(original);
        // The note is not listed as a key, and the read of "stray note" below gives the default,
        // so such a line cannot be reached by name either.
        QCOMPARE(document.ReadSection("GroupBy"), QStringList{"0"});
        QCOMPARE(document.ReadSection("A"), QStringList{"0"});
        QCOMPARE(document.ReadString("GroupBy", "stray note", "none"), "none");
        document.WriteString("GroupBy", "1", "B");
        document.WriteString("A", "1", "a2");
        // A new key goes right after the last key of its section, not after its last line: "1=B"
        // lands before the note and "1=a2" before the NUL. The NUL is joined on as a char because
        // a literal passed as a C string would end at it.
        QCOMPARE(document.toBytes(),
                 QByteArray("[GroupBy]\r\n0=A\r\n1=B\r\nstray note\r\n[A]\r\n0=a1\r\n1=a2\r\n") + '\0');
    }

    void untouchedLinesKeepBytesThatDoNotDecode()
    {
        // 0x81 0x20 is no GBK character; the line that holds it is not written, so it stays.
        // So is a lone lead byte at the very end, which decodes to nothing at all.
        const QByteArray original =
            gbk(u"[网银]\r\n0=工资卡\r\n"_qs) + "note=\x81 \xFF\r\n" + gbk(u"[a]\r\nk=1\r\n"_qs) + "\x81";
        IniDocument document = IniDocument::fromBytes(original);
        document.WriteString("a", "k", u"二"_qs);
        // 二 exists in GBK, so the write leaves the encoding alone. Had the document been encoded
        // anew as a whole, the bytes that do not decode would have been lost.
        QCOMPARE(document.encoding(), TextEncoding::Ansi);
        // replace() changes the array it is called on, so it works on a copy and the original
        // stays as it was.
        QCOMPARE(document.toBytes(), QByteArray(original).replace("k=1", gbk(u"k=二"_qs)));
        // A written character GBK lacks still turns the file into UTF-16LE rather than lose it.
        document.WriteString("a", "k", u"😀"_qs);
        QVERIFY(document.toBytes().startsWith("\xFF\xFE"));
    }

    void renameFollowsTheHeaderRule_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");     // before
        QTest::addColumn<QString>("expected"); // after
        // The name of the first header is "QQ[大号]", which contains "[大号]" without being it. A
        // plain search and replace for the bracketed name would change both headers.
        QTest::newRow("not inside another name")
            << u"大号"_qs << u"小号"_qs << u"[QQ[大号]]\r\n0=1\r\n[大号]\r\nImg=4\r\n"_qs
            << u"[QQ[大号]]\r\n0=1\r\n[小号]\r\nImg=4\r\n"_qs;
        // Names are compared without the blanks inside the brackets, and the renamed header is
        // written without them. The header of the other section keeps its blank, since its line is
        // not touched.
        QTest::newRow("blanks inside the brackets")
            << u"公司官网"_qs << "web" << u"[公司官网 ]\r\nImg=2\r\n[ 服务器]\r\n"_qs
            << u"[web]\r\nImg=2\r\n[ 服务器]\r\n"_qs;
        // Both copies are renamed whatever their letter case, because a copy left behind would
        // appear as a section of the old name. The value "[web]" after "k=" is no header and
        // stays, and each line keeps its own kind of break, "\r\n" or "\n".
        QTest::newRow("letter case, every copy") << "Web"
                                                 << "Mail"
                                                 << "[WEB]\r\nImg=2\r\n[x]\r\nk=[web]\r\n[web]\nk=2\n"
                                                 << "[Mail]\r\nImg=2\r\n[x]\r\nk=[web]\r\n[Mail]\nk=2\n";
    }
    void renameFollowsTheHeaderRule()
    {
        QFETCH(QString, old);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        IniDocument document = IniDocument::fromBytes(gbk(text));
        document.renameSection(old, name);
        QCOMPARE(document.toBytes(), gbk(expected));
        QVERIFY(document.hasSection(name));
    }

    void replacedSectionsKeepTheirPlaceAndLaterCopies()
    {
        IniDocument document = IniDocument::fromBytes("[GroupBy]\r\n5=x\r\n; note\r\n2=y\r\n9=z\r\n"
                                                      "[A]\r\n0=a1\r\n[b]\r\nk=1\r\n[A]\r\n1=a2\r\n");
        // The return value tells whether anything changed. The new keys take the place of the old
        // ones at the head of the section, and the note, being no key, survives after them.
        QVERIFY(document.replaceSection("GroupBy", {"0", "1"}, {"y", "x"}));
        QVERIFY(document.replaceSection("A", {"0", "1"}, {"a0", "a1"}));
        // The same content a second time gives false, so a caller can tell that there is nothing
        // to write.
        QVERIFY(!document.replaceSection("A", {"0", "1"}, {"a0", "a1"}));
        QCOMPARE(document.toBytes(), QByteArray("[GroupBy]\r\n0=y\r\n1=x\r\n; note\r\n[A]\r\n0=a0\r\n1=a1\r\n"
                                                "[b]\r\nk=1\r\n[A]\r\n1=a2\r\n"));
        // Reads of "A" see its first copy, so the second would go unnoticed. laterCopies() reports
        // it with the lines it holds.
        QCOMPARE(document.laterCopies().size(), 1);
        QCOMPARE(document.laterCopies()[0].section, "A");
        QCOMPARE(document.laterCopies()[0].lines, QStringList{"1=a2"});

        // Emptied: a section of its own goes; one that hides a later copy stays, so that the copy
        // does not come to light.
        document.replaceSection("b", {}, {});
        document.replaceSection("A", {}, {});
        QCOMPARE(document.toBytes(),
                 QByteArray("[GroupBy]\r\n0=y\r\n1=x\r\n; note\r\n[A]\r\n[A]\r\n1=a2\r\n"));
        // The empty first copy still answers for the name. Had it gone, this read would show the
        // key "1" of the second.
        QVERIFY(document.ReadSection("A").isEmpty());
        document.replaceSection("new", {"0"}, {"n"});
        QCOMPARE(document.ReadString("new", "0", ""), "n");
    }

    void namesMatchWithoutLetterCase()
    {
        IniDocument document = IniDocument::fromBytes(gbk("[Entry]\r\nImg=2\r\nList=x\r\n[ΣΑΣ]\r\nk=1\r\n"));
        QCOMPARE(document.ReadInteger("ENTRY", "img", 0), 2);
        // Σ, σ and the final ς all fold to the same letter. Lowercasing alone would not do, as it
        // leaves ς different from σ.
        QCOMPARE(document.ReadString("σας", "K", ""), "1");
        // The write finds the line under another letter case and changes its value; the section
        // and the key keep the spelling of the file.
        document.WriteString("entry", "IMG", "4");
        QCOMPARE(document.toBytes(), gbk("[Entry]\r\nImg=4\r\nList=x\r\n[ΣΑΣ]\r\nk=1\r\n"));
    }

    void foldedNamesCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << "Img"
                              << "Img" << true;
        QTest::newRow("ASCII case") << "Img"
                                    << "iMG" << true;
        QTest::newRow("case after a shared start") << "Entry1"
                                                   << "ENTRY1" << true;
        QTest::newRow("differ at the first") << "Img"
                                             << "Url" << false;
        QTest::newRow("differ at the last") << "Img1"
                                            << "Img2" << false;
        // A shared start is not enough: the comparison has to notice that one name ends first.
        QTest::newRow("one a start of the other") << "Img"
                                                  << "Img1" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
        QTest::newRow("empty and not") << ""
                                       << "a" << false;
        QTest::newRow("Greek case") << "ΣΑΣ"
                                    << "σας" << true;
        QTest::newRow("Chinese") << "工资卡"
                                 << "工资卡" << true;
        QTest::newRow("Chinese differ") << "工资卡"
                                        << "工资单" << false;
        // Deseret letters share their high surrogate: the pair is folded whole.
        QTest::newRow("pair case, shared high half") << u"x𐐀"_qs << u"X𐐨"_qs << true;
        // 𐐀 is D801 DC00 in UTF-16 and 𐐨 is D801 DC28, so the first units match and the second
        // ones differ. A comparison that skips the equal start and folds from the first difference
        // would see half a pair, and half a pair has no other case.
        QTest::newRow("pair after a shared start") << u"ab𐐀"_qs << u"ab𐐨"_qs << true;
        QTest::newRow("pairs that differ") << u"𐐀"_qs << u"𐐁"_qs << false;
    }
    void foldedNamesCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(foldedEqual(a, b), equal);
        // The names are compared both ways round, since the result must not depend on which is
        // given first.
        QCOMPARE(foldedEqual(b, a), equal);
        // Equal names need equal hashes or a lookup by hash would miss them. Unequal names may
        // share a hash, so nothing is asked of them.
        if (equal)
            QCOMPARE(foldedHash(a), foldedHash(b));
    }

    void writesGoWhereTheRulesSay()
    {
        IniDocument document = IniDocument::fromBytes("; note\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2");
        document.WriteString("a", "x", "one"); // in place
        document.WriteString("a", "z", "3");   // last key of its section, before the blank line
        document.WriteString("b", "w", "4");   // after a last line without a break
        document.WriteString("c", "k", "5");   // a new section at the end
        // The missing break after "y=2" is added first, or "w=4" would run on in the same line.
        // The blank line stays between the two sections, below the new key of "a".
        QCOMPARE(document.toBytes(),
                 QByteArray("; note\r\n[a]\r\nx=one\r\nz=3\r\n\r\n[b]\r\ny=2\r\nw=4\r\n[c]\r\nk=5\r\n"));
        QCOMPARE(document.ReadSections(), (QStringList{"a", "b", "c"}));
        QCOMPARE(document.ReadSection("a"), (QStringList{"x", "z"}));
    }

    void erasedSectionComesBackAtTheEnd()
    {
        IniDocument document = IniDocument::fromBytes("[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n");
        QCOMPARE(document.ReadString("a", "k", ""), "1"); // the first of two sections of one name
        // Both "[a]" and "[A]" go. If the first alone were removed, the value 3 of the second
        // would come to light.
        document.EraseSection("a");
        QCOMPARE(document.ReadSections(), QStringList{"b"});
        document.WriteString("a", "k", "4");
        // The new section takes the spelling given to the write and ends its lines with "\r\n",
        // although the rest of the file uses "\n".
        QCOMPARE(document.toBytes(), QByteArray("[b]\nk=2\n[a]\r\nk=4\r\n"));
    }

    // Writes in a row to one section find it once; an erase or a rename between them sends the
    // next write where the rules say, as if it were the first.
    void writesInARowFollowTheSectionsTheRulesGive()
    {
        IniDocument erased = IniDocument::fromBytes("[a]\nk=1\n[b]\nk=2\n");
        erased.WriteString("a", "k", "3");
        erased.EraseSection("a");
        erased.WriteString("a", "k", "4");
        QCOMPARE(erased.toBytes(), QByteArray("[b]\nk=2\n[a]\r\nk=4\r\n"));

        IniDocument renamed = IniDocument::fromBytes("[x]\nk=1\n[a]\nk=2\n");
        renamed.WriteString("a", "k", "3");
        renamed.renameSection("x", "a"); // the first "a" is now the one that was "x"
        renamed.WriteString("a", "k", "4");
        QCOMPARE(renamed.toBytes(), QByteArray("[a]\nk=4\n[a]\nk=3\n"));
        renamed.renameSection("a", "b");
        renamed.WriteString("a", "k", "5");
        QCOMPARE(renamed.ReadSections(), (QStringList{"b", "b", "a"}));
        QCOMPARE(renamed.ReadString("a", "k", ""), "5");

        IniDocument added;
        added.WriteString("new", "k", "1");
        added.WriteString("other", "k", "2");
        added.WriteString("new", "j", "3");
        QCOMPARE(added.toBytes(), QByteArray("[new]\r\nk=1\r\nj=3\r\n[other]\r\nk=2\r\n"));
    }

    void deleteKeyTakesEveryLineOfTheKeyAndNothingElse()
    {
        IniDocument document =
            IniDocument::fromBytes("; c\r\n[a]\r\nk=1\r\nx=2\r\nK=3\r\n\r\n[b]\r\nk=4\r\n");
        document.DeleteKey("A", "k");
        QCOMPARE(document.ReadString("a", "k", "none"), "none"); // the later "K" does not come to light
        QCOMPARE(document.toBytes(), QByteArray("; c\r\n[a]\r\nx=2\r\n\r\n[b]\r\nk=4\r\n"));
        document.DeleteKey("a", "x");
        // Deleting the last key leaves the header standing; removing the section itself takes
        // EraseSection.
        QCOMPARE(document.ReadSections(), (QStringList{"a", "b"}));
        QVERIFY(document.ReadSection("a").isEmpty());

        // A thousand keys, so that a lookup structure kept for long sections has to follow a
        // deletion as well. Every key after "10" moves up one place, and "999" must still be
        // found.
        IniDocument longSection;
        for (int i = 0; i < 1000; ++i)
            longSection.WriteString("s", QString::number(i), "v");
        longSection.DeleteKey("s", "10");
        QCOMPARE(longSection.ReadString("s", "10", "gone"), "gone");
        QCOMPARE(longSection.ReadString("s", "999", ""), "v");
        // The key was deleted, so this is a new one and goes to the end, not back to its old
        // eleventh place.
        longSection.WriteString("s", "10", "back");
        QCOMPARE(longSection.ReadSection("s").last(), "10");
    }

    void deleteKeyOfNothingLeavesTheFile()
    {
        const QString file = path("delete.ini");
        writeBytes(file, "[s]\r\nk=1\r\n");
        // A write that changes something puts a new file in place, which has another inode. An
        // equal inode therefore shows that no write took place, where equal bytes would not.
        const auto before = inodeOf(file);
        ProfileFile profile(file);
        profile.DeleteKey("s", "other");
        profile.DeleteKey("t", "k");
        QCOMPARE(inodeOf(file), before); // not even rewritten
        profile.DeleteKey("S", "K");
        QCOMPARE(readBytes(file), QByteArray("[s]\r\n"));
    }

    void manyErasesKeepTheIndexRight()
    {
        IniDocument document;
        for (int i = 0; i < 500; ++i)
            document.WriteString(QString::number(i), "k", QString::number(i));
        // Every second section goes, so the places of those that stay shift by a different amount
        // each. "499" moves from the last of 500 to the last of 250 and must still be found by
        // name.
        for (int i = 0; i < 500; i += 2)
            document.EraseSection(QString::number(i));
        QCOMPARE(document.ReadSections().size(), 250);
        QCOMPARE(document.ReadString("499", "k", ""), "499");
        QVERIFY(!document.hasSection("498"));
        document.WriteString("498", "k", "again");
        QCOMPARE(document.ReadSections().last(), "498");
    }

    void longSectionsFindEveryKey()
    {
        IniDocument document;
        for (int i = 0; i < 1000; ++i)
            document.WriteString("GroupBy", QString::number(i), QString("g%1").arg(i));
        // Written under another letter case, this must hit the existing key. A second section or
        // key would show in the count of 1000 below.
        document.WriteString("groupby", "500", "changed");
        const IniDocument reread = IniDocument::fromBytes(document.toBytes());
        QCOMPARE(reread.ReadSection("GroupBy").size(), 1000);
        QCOMPARE(reread.ReadString("GROUPBY", "500", ""), "changed");
        QCOMPARE(reread.ReadString("GroupBy", "999", ""), "g999");
    }

    void valuesAreReadWhole()
    {
        // In GBK the value takes 200000 bytes, so a reader with a fixed buffer would cut it short.
        const QString value(100000, u'中');
        IniDocument document;
        document.WriteString("s", "k", value);
        QCOMPARE(IniDocument::fromBytes(document.toBytes()).ReadString("s", "k", ""), value);
    }

    void lineBreaksAreRefused()
    {
        IniDocument document;
        QVERIFY_THROWS_EXCEPTION(StoreError, document.WriteString("s", "k", "a\nb"));
        QVERIFY_THROWS_EXCEPTION(StoreError, document.WriteString("s\r", "k", "v"));
        // The refused write of "k" must not leave the section "s" behind, empty.
        QVERIFY(document.ReadSections().isEmpty());
    }

    void sectionNamesThatReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readsBack");
        QTest::newRow("chinese") << u"服务器"_qs << true;
        QTest::newRow("inner blank") << "a b" << true;
        // Blanks at the ends of a header name are dropped when it is read, so " a" would come back
        // as "a", another section.
        QTest::newRow("leading blank") << " a" << false;
        QTest::newRow("line break") << "a\nb" << false;
    }
    void sectionNamesThatReadBack()
    {
        QFETCH(QString, name);
        QFETCH(bool, readsBack);
        QCOMPARE(IniDocument::readsBackAsSectionName(name), readsBack);
    }

    // A name that would read back otherwise takes no write and leaves the document as it was,
    // whether its section stands already or would be new.
    void namesThatWouldNotReadBack_takeNoWrite_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Written as it stands, this key would give the line "k==v", which reads as the key "k"
        // with the value "=v". The key " k" in the next row would read back as "k" too and so meet
        // the key already there.
        QTest::newRow("a key with = in a section that stands") << "s"
                                                               << "k=";
        QTest::newRow("a key with a leading blank in a section that stands") << "s"
                                                                             << " k";
        QTest::newRow("a key with = in a new section") << "t"
                                                       << "k=";
        QTest::newRow("a new section with a leading blank") << " t"
                                                            << "k";
    }
    void namesThatWouldNotReadBack_takeNoWrite()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QByteArray file = gbk(u"[s]\r\nk=1\r\n"_qs);
        IniDocument document = IniDocument::fromBytes(file);
        QVERIFY_THROWS_EXCEPTION(StoreError, document.WriteString(section, key, "v"));
        QCOMPARE(document.toBytes(), file);
        document.WriteString("s", "K", "2"); // a key that stands keeps its spelling
        QCOMPARE(document.toBytes(), gbk(u"[s]\r\nk=2\r\n"_qs));
    }

    void missingFileReadsEmptyAndStaysMissing()
    {
        ProfileFile profile(path("missing.ini"));
        QCOMPARE(profile.ReadString("s", "k", "d"), "d");
        QCOMPARE(profile.ReadInteger("s", "k", 7), 7);
        QVERIFY(profile.ReadSections().isEmpty());
        QVERIFY(profile.ReadSection("s").isEmpty());
        // Erasing from a missing file has nothing to change, so it must neither fail nor create an
        // empty file.
        profile.EraseSection("s");
        QVERIFY(!QFile::exists(profile.path()));
    }

    void firstWriteCreatesAnAnsiFile()
    {
        ProfileFile profile(path("new.ini"));
        profile.WriteString(u"服务器"_qs, "0", u"公司官网"_qs);
        // Each write goes to the file by itself; the second builds on what the first left and adds
        // its section after it.
        profile.WriteInteger("Global", "sign", 5);
        QCOMPARE(readBytes(profile.path()), gbk(u"[服务器]\r\n0=公司官网\r\n[Global]\r\nsign=5\r\n"_qs));
    }

    void writeInMissingFolderFails()
    {
        ProfileFile profile(path("no/such/folder/x.ini"));
        try {
            // The missing folders are not created. QFAIL ends the test by returning from it, so if
            // nothing is thrown the failure is recorded here and the handler is not entered.
            profile.WriteString("s", "k", "v");
            QFAIL("the write did not fail");
        } catch (const StoreError &error) {
            QCOMPARE(error.message(), "Unable to write to " + profile.path() + ". No such file or directory");
        }
    }

    void unencodableTextTurnsTheFileIntoUtf16()
    {
        const QString file = path("utf16.ini");
        writeBytes(file, gbk(u"[网银]\r\n0=工资卡\r\n"_qs));
        ProfileFile profile(file);
        profile.WriteString("GroupBy", "0", u"表情😀"_qs);
        profile.WriteString("GroupBy", "1", u"Ω≈ç"_qs);
        const QByteArray bytes = readBytes(file);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // The lines that were GBK before the write are there in the new encoding as well: the
        // whole file changes, not just the added part.
        QCOMPARE(codec::decodeProfile(bytes).text,
                 u"[网银]\r\n0=工资卡\r\n[GroupBy]\r\n0=表情😀\r\n1=Ω≈ç\r\n"_qs);
        ProfileFile reread(file);
        QCOMPARE(reread.ReadString("GroupBy", "0", ""), u"表情😀"_qs);
        // 购物 would fit into GBK, yet the file stays UTF-16. Going back would lose the text the
        // first writes put there.
        reread.WriteString(u"网银"_qs, "1", u"购物"_qs);
        QVERIFY(readBytes(file).startsWith("\xFF\xFE"));
    }

    void untouchedLinesKeepTheirBytes()
    {
        const QString file = path("layout.ini");
        // The text mixes "\n", "\r\n" and a bare "\r" with blanks round a key and a quoted value,
        // which a writer that rebuilt the file from its keys would even out.
        const QByteArray original = gbk(u";注释\n[a]\n  k = 1 \r\n\r\n[b]\rj=\"2\"\n"_qs);
        writeBytes(file, original);
        ProfileFile profile(file);
        profile.WriteString("b", "j", "3");
        // The line of "j" alone is made anew: its quotes go, as 3 needs none, while its "\n"
        // stays.
        QCOMPARE(readBytes(file), gbk(u";注释\n[a]\n  k = 1 \r\n\r\n[b]\rj=3\n"_qs));
    }

    void badBytesNeverBreakReading()
    {
        QByteArray garbage;
        // 7919 is odd, so the bytes run through all 256 values before they repeat, sixteen times
        // in 4096. They begin with 0, 239 and 222, and are the same in each run.
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 7919) % 256);
        const QByteArray longLine = "[s]\r\nk=" + QByteArray(10 * 1024 * 1024, 'x') + "\x81";
        // Two of the inputs hold NULs, hence their explicit lengths. The 9 bytes that start with
        // FF FE end in the middle of a UTF-16 unit, and the long line ends with a lead byte that
        // has no second byte.
        for (const QByteArray &bytes :
             {garbage, longLine, QByteArray("\xFF\xFE[\0s\0]\0\n", 9), QByteArray("[s]\r\nk=a\0b\r\n", 12)}) {
            IniDocument document = IniDocument::fromBytes(bytes);
            const IniDocument again = IniDocument::fromBytes(document.toBytes());
            // Bytes like these need not keep their text, but a second pass must see the same
            // section names as the first.
            QCOMPARE(again.ReadSections(), document.ReadSections());
        }
        // What the lone 0x81 at the end reads as is left open, so only the ten million or so
        // characters before it are compared.
        QVERIFY(IniDocument::fromBytes(longLine)
                    .ReadString("s", "k", "")
                    .startsWith(QString(10 * 1024 * 1024, u'x')));
    }

    void onlyRegularFilesAreReadOrWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    void onlyRegularFilesAreReadOrWritten()
    {
        QFETCH(QString, kind);
        // A folder for each row, because the rows put different kinds of entry under one file
        // name.
        QTemporaryDir dir;
        const QString file = dir.filePath("Config.ini");
        const QString target = dir.filePath("target");
        writeBytes(target, "[s]\r\nk=secret\r\n");
        if (kind == "link")
            QVERIFY(QFile::link(target, file));
        else if (kind == "dangling")
            QVERIFY(QFile::link(dir.filePath("nowhere"), file));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(file));

        ProfileFile profile(file);
        try {
            profile.ReadSections(); // a FIFO must not be waited on
            QFAIL("reading did not fail");
        } catch (const StoreError &error) {
            // The reason after the file name differs with the kind of entry, so the fixed start of
            // the message is compared.
            QVERIFY2(error.message().startsWith("Cannot open file \"" + file + "\". "),
                     qPrintable(error.message()));
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, profile.WriteString("s", "k", "changed"));
        QVERIFY(replaceFileAtomically(file, "[s]\r\nk=changed\r\n").has_value());
        // A write that followed the link would change the target or, for the dangling link, create
        // "nowhere". Neither may happen.
        QCOMPARE(readBytes(target), QByteArray("[s]\r\nk=secret\r\n"));
        QVERIFY(!QFile::exists(dir.filePath("nowhere")));
    }

    void changesByOthersAreSeen()
    {
        const QString file = path("shared.ini");
        writeBytes(file, "[s]\r\nk=1\r\n");
        ProfileFile profile(file);
        QCOMPARE(profile.ReadString("s", "k", ""), "1");
        // Neither the size nor the inode gives this change away, so a cache that compared just
        // those two would still answer 1.
        writeBytes(file, "[s]\r\nk=2\r\n"); // same size, same inode
        QCOMPARE(profile.ReadString("s", "k", ""), "2");

        LineList whole; // the whole-text pass of a rename
        whole.LoadFromFile(file);
        whole.lines()[0] = "[t]";
        whole.SaveToFile(file);
        QCOMPARE(profile.ReadString("t", "k", ""), "2");
        // The write has to start from the file as it is now, with "[t]" in it. Starting from an
        // older reading would bring "[s]" back and undo the rename.
        profile.WriteString("t", "j", "3");
        QCOMPARE(readBytes(file), QByteArray("[t]\r\nk=2\r\nj=3\r\n"));
    }

    void batchWritesOnceOrNotAtAll()
    {
        const QString file = path("batch.ini");
        writeBytes(file, "[s]\r\nk=1\r\n");
        ProfileFile profile(file);
        {
            ProfileBatch abandoned(profile);
            abandoned.WriteString("s", "k", "2");
            QCOMPARE(abandoned.ReadString("s", "k", ""), "2");
        }
        QCOMPARE(readBytes(file), QByteArray("[s]\r\nk=1\r\n"));

        // The file reads as it stands once the abandoned writes are gone.
        QCOMPARE(profile.ReadString("s", "k", ""), "1");

        ProfileBatch batch(profile);
        batch.EraseSection("s");
        for (int i = 0; i < 3; ++i)
            batch.WriteString("GroupBy", QString::number(i), QString("g%1").arg(i));
        // Reads through the file see the open batch, but the disk does not.
        QCOMPARE(profile.ReadString("s", "k", ""), "");
        QCOMPARE(readBytes(file), QByteArray("[s]\r\nk=1\r\n"));
        batch.commit();
        QCOMPARE(readBytes(file), QByteArray("[GroupBy]\r\n0=g0\r\n1=g1\r\n2=g2\r\n"));
        QCOMPARE(profile.ReadSections(), QStringList{"GroupBy"});
    }

    void writingWhatStandsLeavesTheFile()
    {
        const QString file = path("same.ini");
        writeBytes(file, "[s]\r\nk=1\r\n");
        const auto before = inodeOf(file);
        ProfileFile profile(file);
        profile.WriteString("S", "K", "1");
        {
            ProfileBatch batch(profile);
            batch.WriteString("s", "k", "1");
            batch.commit();
        }
        QCOMPARE(inodeOf(file), before);
        profile.WriteString("s", "k", "2");
        QVERIFY(inodeOf(file) != before);
    }

    void failedBatchLeavesNothing()
    {
        ProfileFile profile(path("gone/batch.ini"));
        {
            ProfileBatch batch(profile);
            batch.WriteString("s", "k", "v");
            QVERIFY_THROWS_EXCEPTION(StoreError, batch.commit());
        }
        QVERIFY(!QFile::exists(profile.path()));
        QVERIFY(profile.ReadSections().isEmpty());
    }

    // A listing read in its bytes that already holds what a write would make is left alone without
    // a parse; any other is written as a parsed one would be.
    void replacingAListingReadInItsBytes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("values");
        // The listing is in the form the writer itself gives it: "\r\n" breaks, no blanks, keys
        // counted from 0. The rows below move away from it one feature at a time, in the file or
        // in the values.
        const QString written = u"[GroupBy]\r\n0=甲\r\n1=乙\r\n[甲]\r\n0=a\r\n"_qs;
        QTest::newRow("as written") << written << QStringList{u"甲"_qs, u"乙"_qs};
        QTest::newRow("a value changed") << written << QStringList{u"甲"_qs, u"丙"_qs};
        QTest::newRow("one more") << written << QStringList{u"甲"_qs, u"乙"_qs, u"丙"_qs};
        QTest::newRow("one less") << written << QStringList{u"甲"_qs};
        QTest::newRow("line feeds alone")
            << u"[GroupBy]\n0=甲\n1=乙\n[甲]\n"_qs << QStringList{u"甲"_qs, u"乙"_qs};
        QTest::newRow("blanks about =")
            << u"[GroupBy]\r\n0 = 甲\r\n1=乙\r\n"_qs << QStringList{u"甲"_qs, u"乙"_qs};
        QTest::newRow("a blank line after")
            << u"[GroupBy]\r\n0=甲\r\n1=乙\r\n\r\n[甲]\r\n"_qs << QStringList{u"甲"_qs, u"乙"_qs};
        QTest::newRow("last line without a break")
            << u"[GroupBy]\r\n0=甲\r\n1=乙"_qs << QStringList{u"甲"_qs, u"乙"_qs};
        QTest::newRow("keys out of order")
            << u"[GroupBy]\r\n1=乙\r\n0=甲\r\n"_qs << QStringList{u"甲"_qs, u"乙"_qs};
        QTest::newRow("a quoted value")
            << u"[GroupBy]\r\n0=\" 甲\"\r\n1=乙\r\n"_qs << QStringList{u" 甲"_qs, u"乙"_qs};
        // A bare copy of the wanted value would match these bytes, but "0= 甲" reads as "甲" without
        // the blank. The comparison must be with the line as it would be written, in quotes.
        QTest::newRow("a value unquoted that needs quotes")
            << u"[GroupBy]\r\n0= 甲\r\n1=乙\r\n"_qs << QStringList{u" 甲"_qs, u"乙"_qs};
        QTest::newRow("a value the code page lacks") << written << QStringList{u"甲"_qs, u"乙😀"_qs};
        // Joined into a line as it is, this one value gives exactly the two lines that stand in
        // the file. It must be refused for its break before it can be taken for an unchanged
        // listing.
        QTest::newRow("a break in a value") << written << QStringList{u"甲\r\n1=乙"_qs};
    }
    void replacingAListingReadInItsBytes()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, values);
        QStringList keys;
        for (qsizetype i = 0; i < values.size(); ++i)
            keys.append(QString::number(i));
        IniDocument inBytes = IniDocument::fromBytes(gbk(file));
        IniDocument parsed = IniDocument::fromBytes(gbk(file));
        // Adding a key and deleting it again leaves the text as it was but forces the section to
        // be parsed, so the two documents differ in their state and not in their content.
        parsed.WriteString("GroupBy", u"新"_qs, "v");
        parsed.DeleteKey("GroupBy", u"新"_qs);
        // Three outcomes are told apart: changed, unchanged and refused. Both documents must come
        // to the same one, and to the same bytes afterwards.
        const auto replace = [&](IniDocument &document) -> std::optional<bool> {
            try {
                return document.replaceSection("GroupBy", keys, values);
            } catch (const StoreError &) {
                return std::nullopt;
            }
        };
        QCOMPARE(replace(inBytes), replace(parsed));
        QCOMPARE(inBytes.toBytes(), parsed.toBytes());
        if (QTest::currentDataTag() == QLatin1String("as written"))
            QCOMPARE(inBytes.toBytes(), gbk(file));
    }

    // The sections whose bytes hold a text, found at every place in the file a search can meet it,
    // and never where only part of it stands.
    void sectionsThatMayHoldAText()
    {
        // The padding moves the text through the file a byte at a time. In the first section it
        // starts after the 8 bytes of "[s0]\r\nk=" and the padding, so at 8 to 47, which covers
        // different alignments for a search that takes several bytes at once.
        for (int pad = 0; pad < 40; ++pad) {
            QByteArray bytes;
            QStringList holding;
            for (int i = 0; i < 6; ++i) {
                bytes += "[s" + QByteArray::number(i) + "]\r\nk=" + QByteArray(pad + i, 'x');
                // Sections with the full text alternate with near misses that lack its last
                // letter, and the parity of the padding swaps them: 0, 2 and 4 hold it for an even
                // padding, 1, 3 and 5 for an odd one.
                const bool holds = (i + pad) % 2 == 0;
                bytes += holds ? "1003.ini\r\n" : "1003.in\r\n";
                if (holds)
                    holding << "s" + QString::number(i);
            }
            // Without the last break the file ends right at the text. For an odd padding the match
            // ends with the last byte; for an even one the file stops one letter short, and the
            // search must not look beyond it.
            bytes.chop(2);
            QCOMPARE(IniDocument::fromBytes(bytes).sectionsThatMayHold(QLatin1StringView("1003.ini")),
                     holding);
        }
    }

    // A file in the ANSI code page is parsed a section at a time, when a write first changes the
    // section. Reads see the same before and after, and the same as in the text decoded whole (the
    // file as UTF-16); the bytes written are the file's own.
    void sectionsReadInTheirBytesReadAsParsedOnes()
    {
        for (const QByteArray &bytes : hostileGbkFiles()) {
            const IniDocument unparsed = IniDocument::fromBytes(bytes);
            IniDocument parsed = unparsed;
            for (const QString &section : unparsed.ReadSections()) {
                try {
                    // 新 occurs in none of the files, so the write adds a line and the deletion
                    // takes away that line alone. What remains is the same content in a parsed
                    // section.
                    parsed.WriteString(section, "新", "v");
                    parsed.DeleteKey(section, "新");
                } catch (const StoreError &) {
                    // A name that does not read back as written takes no write.
                }
            }
            // As UTF-16 the file has no two-byte characters with a bracket as second byte, so its
            // headers can be found in the text without that trap. This makes it the reference for
            // the reads made on the bytes.
            const IniDocument whole = IniDocument::fromBytes(
                *codec::encodeWithMark(codec::decodeProfile(bytes).text, TextEncoding::Utf16LE));
            const QStringList reads = readsOf(unparsed);
            QCOMPARE(readsOf(parsed), reads);
            QCOMPARE(readsOf(whole), reads);
            // A write must add a break after a last line that has none, and this comparison asks
            // that the deletion take it away again. Bytes that do not decode must come through as
            // well.
            QCOMPARE(parsed.toBytes(), bytes);
        }
    }

    // A table read once goes through the bytes without a document, and one read for a few keys
    // decodes only what it must; both must see what the document sees, as must the section names
    // read alone.
    void readsWithoutADocumentSeeWhatTheDocumentSees()
    {
        const QStringList keys = {"名称", "帐号", "密码"};
        const QList<QByteArray> files = hostileGbkFiles();
        for (const QByteArray &bytes : std::as_const(files)) {
            // Lists of pairs keep order and repeats. The files contain sections of the same name,
            // and a map would hide a pass that reports one of them too often or not at all.
            QList<std::pair<QString, QStringList>> fromDocument, inOnePass, ofKeys;
            const IniDocument document = IniDocument::fromBytes(bytes);
            document.forEachSection(keys, [&](const QString &name, QStringList &&values) {
                fromDocument.append({name, values});
            });
            IniDocument::forEachSectionIn(bytes, keys, [&](const QString &name, QStringList &&values) {
                inOnePass.append({name, values});
            });
            IniDocument::forEachSectionOfKeysIn(bytes, keys, [&](const QString &name, QStringList &&values) {
                ofKeys.append({name, values});
            });
            // The document is the measure for both passes: the one that goes through everything
            // and the one that decodes just what the keys need.
            QCOMPARE(inOnePass, fromDocument);
            QCOMPARE(ofKeys, fromDocument);
            // Against the file parsed whole, line by line: the names alone are found by their brackets.
            const IniDocument whole = IniDocument::fromBytes(
                *codec::encodeWithMark(codec::decodeProfile(bytes).text, TextEncoding::Utf16LE));
            QCOMPARE(IniDocument::sectionNamesIn(bytes), whole.ReadSections());
        }
    }

    // Sections added to a file's bytes as they stand give the bytes the document would write.
    void sectionsAppendedToTheBytesAreWhatTheDocumentWrites_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ends with a break") << gbk(u"[0]\r\n名称=A\r\n"_qs);
        // The addition has to begin with a break here, or the new header would become part of the
        // value "A".
        QTest::newRow("last line without a break") << gbk(u"[0]\r\n名称=A"_qs);
        QTest::newRow("bare CR at the end") << gbk(u"[0]\r名称=A\r"_qs);
        // The old bytes are not encoded again, so a file that does not decode cleanly can be added
        // to as well.
        QTest::newRow("bytes that decode to nothing") << QByteArray("[0]\r\nk=\x81 \xff\r\n");
    }
    void sectionsAppendedToTheBytesAreWhatTheDocumentWrites()
    {
        QFETCH(QByteArray, file);
        const QStringList keys = {"名称", "帐号"};
        NewProfileFile sections;
        // The views point at literals, which outlive the test. " blank" needs quotes and the empty
        // value still gets its line, so both ways of writing have a special case to agree on.
        const QList<QStringView> first = {u"新", u" blank"}, second = {u"b", u""};
        sections.appendSection(u"7", keys, first);
        sections.appendSection(u"8", keys, second);
        IniDocument document = IniDocument::fromBytes(file);
        for (qsizetype k = 0; k < keys.size(); ++k)
            document.WriteString("7", keys[k], first[k].toString());
        for (qsizetype k = 0; k < keys.size(); ++k)
            document.WriteString("8", keys[k], second[k].toString());
        // The result is just the part to add, not the whole file, which is why the comparison
        // below joins the two.
        const std::optional<QByteArray> appended = IniDocument::bytesAppending(file, sections);
        // QVERIFY leaves the test when there is no value, so the dereference below is not reached
        // with an empty optional.
        QVERIFY(appended);
        QCOMPARE(file + *appended, document.toBytes());
    }

    // Where the document would change its encoding, the bytes are left to it.
    void sectionsAreNotAppendedInAnotherEncoding()
    {
        NewProfileFile ansi, wide;
        const QList<QStringView> values = {u"a"};
        ansi.appendSection(u"0", {"k"}, values);
        const QList<QStringView> emoji = {u"😀"};
        wide.appendSection(u"0", {"k"}, emoji);
        // The emoji makes the list UTF-16, while the file is GBK and would have to be converted as
        // a whole. Bytes added at its end cannot do that, so there is no result.
        QCOMPARE(IniDocument::bytesAppending(gbk(u"[a]\r\n"_qs), wide), std::nullopt);
        QCOMPARE(IniDocument::bytesAppending(QByteArray("\xff\xfe[\0a\0]\0"), ansi), std::nullopt);
        // EF BB BF is the mark of UTF-8. GBK bytes at the end of a file that begins with it would
        // be read in the wrong encoding.
        QCOMPARE(IniDocument::bytesAppending(QByteArray("\xef\xbb\xbf[a]\r\n"), ansi), std::nullopt);
    }
};

// This main creates no application object; the tests call the classes directly and need no event
// loop. The include after it is required because a class with Q_OBJECT is defined in a source
// file, so its generated code has to be compiled here.
QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
