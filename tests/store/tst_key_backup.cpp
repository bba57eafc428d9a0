// Key backups and data archives: what goes in comes back, and a file that is wrong in any way is
// refused before anything is written.
#include "change_journal.h"
#include "data_archive.h"
#include "key_backup.h"
#include "passphrase_seal.h"
#include "store_error.h"
#include "test_files.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Checks that sealed key backups and data archives survive a round trip, and that a refused file
// leaves the disk as it was. Good files come from the real export and archive writers. Bad ones
// are made by changing bytes of a good file, or by sealing handmade content so that it opens and
// only its content is wrong. Refusals arrive as StoreError, which messageOf turns into text, and
// the tests then look at the folders for anything left behind. All of them share one temporary
// folder, so a file name used by one test is visible to the others.
const QString passphrase = QStringLiteral("correct horse 马");

// The id is computed from the bytes, so the member is consistent in itself. The time is the
// caller's, which lets a test fix the order of keys whose ids are random.
UserKey::Member randomKey(qint64 madeAtMs)
{
    QByteArray bytes(UserKey::Size, Qt::Uninitialized);
    // Fills whole 32-bit words. The buffer starts uninitialized, so Size has to be a multiple of 4
    // or the last bytes would stay unset.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), UserKey::Size / 4);
    return {UserKey::idOf(bytes), bytes, QDateTime::fromMSecsSinceEpoch(madeAtMs, Qt::UTC)};
}

// An archive's content by hand: no keys, then the items as (kind, path, bytes).
QByteArray archiveContent(const QList<std::tuple<char, QByteArray, QByteArray>> &items)
{
    QByteArray content(4, '\0');
    for (const auto &[kind, path, bytes] : items) {
        content += kind;
        char number[8];
        // Lengths are little-endian whatever the machine: the 10 characters of "Config.ini" become
        // 0a 00 00 00. Only these 4 of the buffer's 8 bytes are appended.
        qToLittleEndian<quint32>(quint32(path.size()), number);
        content.append(number, 4);
        content += path;
        // Only a file carries a length and bytes; any other kind ends with its path, and the bytes
        // given for it are ignored. "Config.ini" holding "[GroupBy]\r\n" takes 1 + 4 + 10 + 8 + 11
        // = 34 bytes.
        if (kind == 'F') {
            qToLittleEndian<quint64>(quint64(bytes.size()), number);
            content.append(number, 8);
            content += bytes;
        }
    }
    return content;
}

// Returns an empty string when nothing was thrown, so a caller that expects some text fails on a
// missing refusal too. Exceptions other than StoreError pass through.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const StoreError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Qt Test runs initTestCase first, then each slot once for every row its _data function adds. The
// shared folder lasts as long as this object and is removed with it.
class TestKeyBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to be set before anything is sealed, and the _data functions already seal files;
        // initTestCase runs ahead of them.
        qputenv("VANTREL_KDF_LIMITS", "min");
    }

    void keyBackup_bringsEveryKeyBackWithItsAge()
    {
        const QString file = m_dir.filePath(QStringLiteral("keys.backup"));
        UserKey ring(m_dir.filePath(QStringLiteral("ring")));
        const UserKey::Member older = randomKey(1'600'000'000'000);
        const UserKey::Member newer = randomKey(1'700'000'000'000);
        // The older key goes in first, so the newer-first lists below can only come from the keys'
        // times, not from the order of adding.
        QVERIFY(ring.add(older));
        QVERIFY(ring.add(newer));
        exportKeys(ring, file, passphrase);
        QCOMPARE(fileMode(file), 0600);
        QVERIFY(readBytes(file).startsWith("VANTREL-KEYS\n\x01"));
        // The key must not be readable in the file in its base64 form.
        QVERIFY(!readBytes(file).contains(older.bytes.toBase64()));

        UserKey restored(m_dir.filePath(QStringLiteral("restored")));
        KeysAdded outcome = importKeys(restored, file, passphrase);
        QCOMPARE(outcome.added, (QStringList{newer.id, older.id}));
        QCOMPARE(restored.ids(), (QStringList{newer.id, older.id})); // the newer key still writes
        QCOMPARE(restored.keyWithId(older.id).toByteArray(), older.bytes);
        // Importing the same file again is no error: nothing is added, and both keys are reported
        // as already held.
        outcome = importKeys(restored, file, passphrase);
        QVERIFY(outcome.added.isEmpty());
        QCOMPARE(outcome.alreadyHeld.size(), 2);
    }

    // A program cut off while it added keys leaves the staged copies of the keys and, after its
    // commit point, the record of the links still to make. The first reading of the ring finishes
    // the adding and removes the copies: a copy would outlive the deleting of its key.
    void interruptedAdding_isFinishedAtTheFirstReading_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("cut before the commit point") << false;
        QTest::newRow("cut after it") << true;
    }
    void interruptedAdding_isFinishedAtTheFirstReading()
    {
        QFETCH(bool, committed);
        QTemporaryDir dir;
        const QString folder = dir.filePath("keys");
        UserKey ring(folder);
        const UserKey::Member held = randomKey(1'700'000'000'000);
        QVERIFY(ring.add(held));
        // One millisecond newer than the held key, which puts it first in ids() once its adding is
        // finished.
        const UserKey::Member arriving = randomKey(1'700'000'000'001);
        const QString staged = "." + arriving.id + ".key-0123456789abcdef";
        writeBytes(folder + "/" + staged, arriving.bytes);
        QFile::setPermissions(folder + "/" + staged, QFile::ReadOwner | QFile::WriteOwner);
        // The record alone decides the outcome: with it the staged copy becomes a key, without it
        // the copy is only removed.
        if (committed)
            writeBytes(folder + "/.adding-keys",
                       changeRecord({{ChangeStep::Kind::Link, staged, arriving.id + ".key"}}));
        writeBytes(folder + "/.adding-keys.Xy12Ab", "a record never renamed into place");
        // Must survive, which shows that the clean-up goes by its own file names and does not
        // sweep every hidden file.
        writeBytes(folder + "/.notes", "not ours");

        const UserKey reopened(folder);
        const QStringList expected = committed ? QStringList({arriving.id, held.id}) : QStringList{held.id};
        QCOMPARE(reopened.ids(), expected);
        QCOMPARE(reopened.resolved().size(), committed ? 3 : 2);
        QStringList files = {".imported-keys", ".notes", held.id + ".key"};
        if (committed)
            files << arriving.id + ".key";
        // The ids come from random keys, so which of the two key files sorts first changes from
        // run to run.
        files.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    }

    void wrongFiles_areRefusedAndAddNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("message");
        UserKey ring(m_dir.filePath(QStringLiteral("source")));
        ring.add(randomKey(1'700'000'000'000));
        const QString good = m_dir.filePath(QStringLiteral("good.backup"));
        exportKeys(ring, good, passphrase);
        const QByteArray bytes = readBytes(good);
        QByteArray flipped = bytes;
        // Flips a single bit near the end, well behind the header fields that the later rows
        // change.
        flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 1);
        QByteArray later = bytes;
        // The header text is 13 bytes long, so index 13 is the version byte, which is 1 in a file
        // written now.
        later[13] = 2;
        QByteArray greedy = bytes; // asks for more memory than any file of ours may
        // The memory limit is a little-endian 64-bit number at 13 + 1 + 16 + 8 = 38. Index 45 is
        // its highest byte, so 0x7f there asks for at least 127 * 2^56 bytes.
        greedy[13 + 1 + 16 + 8 + 7] = char(0x7f);
        // 4 passes over 1 GiB: within libsodium's limits, and 18 s of work before a refusal.
        QByteArray costly = bytes;
        qToLittleEndian<quint64>(4, costly.data() + 13 + 1 + 16);
        qToLittleEndian<quint64>(quint64(1) << 30, costly.data() + 13 + 1 + 16 + 8);

        QTest::newRow("wrong passphrase") << bytes << "wrong"
                                          << "The passphrase does not open this Vantrel key backup";
        QTest::newRow("a changed byte") << flipped << passphrase << "or the file is damaged";
        // 40 bytes end two bytes into the memory limit, so the header itself is incomplete.
        QTest::newRow("cut short") << bytes.first(40) << passphrase << "The Vantrel key backup is damaged";
        QTest::newRow("impossible limits") << greedy << passphrase << "asks for more work to open";
        QTest::newRow("costly limits") << costly << passphrase << "asks for more work to open";
        QTest::newRow("a later version") << later << passphrase << "made by a later version";
        QTest::newRow("a data archive")
            << seal(dataArchiveKind, "x", passphrase) << passphrase << "This is not a Vantrel key backup";
        QTest::newRow("a text file") << QByteArray("[GroupBy]\r\n") << passphrase
                                     << "This is not a Vantrel key backup";
        // The seal is valid and the passphrase opens it, so the refusal has to come from reading
        // the lines inside.
        QTest::newRow("sealed but not key lines") << seal(keyBackupKind, "not a key\n", passphrase)
                                                  << passphrase << "The Vantrel key backup is damaged";
    }
    void wrongFiles_areRefusedAndAddNothing()
    {
        QFETCH(QByteArray, file);
        // Hides the file-wide passphrase, so that the row's own is the one tried.
        QFETCH(QString, passphrase);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("wrong.backup"));
        writeBytes(path, file);
        const QString folder = m_dir.filePath(QStringLiteral("untouched"));
        UserKey ring(folder);
        const QString error = messageOf([&] { importKeys(ring, path, passphrase); });
        QVERIFY2(error.contains(message), qPrintable(error));
        // The folder does not exist beforehand, so this also shows that neither making the ring
        // nor the failed import creates it.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void archive_refusesPathsOutsideTheDataAndWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray ini = "[GroupBy]\r\n";
        // Config is declared first, so the climbing path is the only thing wrong with this
        // archive. The other rows likewise aim at one fault each.
        QTest::newRow("a parent folder")
            << archiveContent({{'D', "Config", {}}, {'F', "Config/../../evil", ini}});
        QTest::newRow("an absolute path") << archiveContent({{'F', "/tmp/evil", ini}});
        QTest::newRow("an absolute folder") << archiveContent({{'D', "/tmp", {}}, {'F', "/tmp/evil", ini}});
        QTest::newRow("a folder named ..")
            << archiveContent({{'D', "Config", {}}, {'D', "Config/..", {}}, {'F', "Config/../evil.sh", ini}});
        QTest::newRow("a file beside the data") << archiveContent({{'F', "evil.sh", ini}});
        QTest::newRow("a file before its folder") << archiveContent({{'F', "Config/1001.ini", ini}});
        QTest::newRow("a link") << archiveContent({{'D', "Config", {}}, {'L', "Config/1001.ini", {}}});
        QTest::newRow("the same path twice")
            << archiveContent({{'F', "Config.ini", ini}, {'F', "Config.ini", "other"}});
        // The last two bytes are gone while the stored length still says 11, leaving 9 bytes to
        // read.
        QTest::newRow("cut short") << archiveContent({{'F', "Config.ini", ini}}).chopped(2);
    }
    void archive_refusesPathsOutsideTheDataAndWritesNothing()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("hostile.archive"));
        writeBytes(path, seal(dataArchiveKind, content, passphrase));
        QTemporaryDir target;
        // One level below the folder that is examined: "Config/../../evil" would land directly in
        // target, where the listing below would show it.
        const QString program = target.filePath(QStringLiteral("program"));
        UserKey ring(target.filePath(QStringLiteral("keys")));
        const QString error = messageOf([&] { restoreDataArchive(path, passphrase, program, ring); });
        // The whole message is compared, so every row has to be refused as damaged content and not
        // for some other reason, such as the passphrase.
        QCOMPARE(error, QStringLiteral("The Vantrel data archive is damaged"));
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void archive_isUnpackedOnlyWhereThereIsNoData()
    {
        QTemporaryDir source;
        writeBytes(source.filePath(QStringLiteral("Config.ini")), "[GroupBy]\r\n0=G\r\n");
        QVERIFY(QDir(source.path()).mkdir(QStringLiteral("Config")));
        writeBytes(source.filePath(QStringLiteral("Config/1001.txt")), "memo");
        Catalogue catalogue(source.path(), Catalogue::Use::ReadOnly);
        const ProtectedValues protection(m_dir.filePath(QStringLiteral("no keys")));
        const QString archive = m_dir.filePath(QStringLiteral("data.archive"));
        // Counts Config.ini and Config/1001.txt; the folder between them is not counted as a file.
        QCOMPARE(writeDataArchive(catalogue, protection, archive, passphrase).files, 2);

        QTemporaryDir target;
        writeBytes(target.filePath(QStringLiteral("Config.ini")), "mine");
        UserKey ring(m_dir.filePath(QStringLiteral("no keys")));
        const QString error =
            messageOf([&] { restoreDataArchive(archive, passphrase, target.path(), ring); });
        QVERIFY2(error.contains(QStringLiteral("already holds data")), qPrintable(error));
        QCOMPARE(readBytes(target.filePath(QStringLiteral("Config.ini"))), QByteArray("mine"));
        // The existing file is refused before any other part of the archive is unpacked, so not
        // even the folder appears.
        QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("Config"))));

        QTemporaryDir empty;
        QCOMPARE(restoreDataArchive(archive, passphrase, empty.path(), ring).files, 2);
        QCOMPARE(readBytes(empty.filePath(QStringLiteral("Config/1001.txt"))), QByteArray("memo"));
        // Unpacked folders and files are open to their owner alone.
        QCOMPARE(fileMode(empty.filePath(QStringLiteral("Config"))), 0700);
        QCOMPARE(fileMode(empty.filePath(QStringLiteral("Config.ini"))), 0600);
    }

    void archive_refusesALinkInTheData()
    {
        QTemporaryDir source;
        QVERIFY(QDir(source.path()).mkdir(QStringLiteral("Config")));
        // The link stands where an ordinary memo file would, so only its being a link can cause
        // the refusal.
        QVERIFY(
            QFile::link(QStringLiteral("/etc/passwd"), source.filePath(QStringLiteral("Config/1001.txt"))));
        Catalogue catalogue(source.path(), Catalogue::Use::ReadOnly);
        const ProtectedValues protection(m_dir.filePath(QStringLiteral("no keys")));
        const QString archive = m_dir.filePath(QStringLiteral("linked.archive"));
        const QString error =
            messageOf([&] { writeDataArchive(catalogue, protection, archive, passphrase); });
        QVERIFY2(error.contains(QStringLiteral("neither a plain file nor a folder")), qPrintable(error));
        // A failed write must not leave a partial archive that could be taken for a complete one.
        QVERIFY(!QFileInfo::exists(archive));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestKeyBackup)
#include "tst_key_backup.moc"
