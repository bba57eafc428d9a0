// Protected values: the stored form, values this user cannot read kept whole, and the key file's rules.
#include "codec.h"
#include "ini_document.h"
#include "profile_file.h"
#include "protected_values.h"
#include "regular_file.h"
#include "store_error.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// Most tests store their one password under this section and name, and storedValue() reads it back
// from the same place, so the two must change together.
const QString section = QStringLiteral("QQ");
const QString name = QStringLiteral("Password");

// Mode bits of the path itself, not of what a link points to.
int modeOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. The
    // -1 for a failed lstat matches no real mode, so a comparison with 0600 or 0700 also fails
    // when the path is absent.
    return int(info.st_mode & 07777);
}

// Tells a file left alone from one replaced by another with equal bytes. A failed lstat gives 0,
// so a caller must check the first result against 0, or two failures would compare as equal.
ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Follows links, unlike modeOf(), so for a linked key file it returns the target's bytes. A file
// that cannot be opened looks the same as an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the entry past the protection, as the text the profile holds. The default keeps an absent
// entry apart from one stored as an empty string, which is how an empty password is kept.
QString storedValue(const ProfileAccess &profile)
{
    return profile.ReadString(section, name, QStringLiteral("<missing>"));
}

// Makes a ring member whose id is derived from its own bytes, as UserKey::add() demands. The
// caller picks the time, which lets a test decide which key counts as newer.
UserKey::Member randomKey(const QDateTime &madeAt)
{
    QByteArray bytes(UserKey::Size, Qt::Uninitialized);
    // The array starts uninitialized and is filled in 32-bit words, so UserKey::Size must be a
    // multiple of four or the last bytes would stay unset.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), UserKey::Size / 4);
    return {UserKey::idOf(bytes), bytes, madeAt};
}

// One value for each way of spoiling a good key file. Each needs a case in the switch of
// unsafeKeyFile_isRefusedAndNothingIsWritten() and a row in its data function.
enum class KeyFileDamage
{
    OpenToOthers,
    LinkToPrivateKey,
    FolderWritableByOthers,
    WrongLength
};

} // namespace

// Checks ProtectedValues and its key ring against real files. Qt Test runs initTestCase() first,
// which gives Alice and Bob a key each and fills m_aliceStored; later tests and data functions
// only read that value. Tests that create, damage or count key files work in a temporary folder of
// their own, so the two shared rings stay as they were set up. A slot ending in _data supplies the
// rows for the test of the same name.
class TestProtectedValues : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both initializers call m_dir.filePath(), so m_dir must stay declared above them. It is then
    // also destroyed after them.
    ProtectedValues m_alice{m_dir.filePath(QStringLiteral("alice"))};
    ProtectedValues m_bob{m_dir.filePath(QStringLiteral("bob"))};
    QString m_aliceStored; // a password of Alice's in its stored form

private slots:
    void initTestCase()
    {
        // A failure here stops the whole run, since Qt Test executes no test function once
        // initTestCase() has failed.
        QVERIFY(m_dir.isValid());
        // Without this leave, protect() on an empty ring throws StoreError, as
        // emptyRing_makesAKeyOnlyWhenAllowed() shows.
        m_alice.userKey().allowNewKey();
        m_bob.userKey().allowNewKey();
        m_aliceStored = m_alice.protect(QStringLiteral("爱丽丝的密码"));
        // Bob has a key of his own, so what he cannot read is down to the key, not to a missing one.
        QVERIFY(!m_bob.userKey().key().isEmpty());
    }

    // The search for key ids in bytes finds every whole form, one across the edge of two pieces of
    // a file included, and nothing that only looks like one.
    void keyIdsAreFoundWhereverTheyStand()
    {
        const QByteArray form = "vtp1:0badc0de:AAAA";
        // Only the first two ids count. The others fail in turn by uppercase digits, too few
        // digits, another version, and an input that ends after seven digits with no closing
        // colon.
        QCOMPARE(ProtectedValues::keyIdsNamedIn("k=" + form + "\r\nx=vtp1:12345678:B\r\n" +
                                                "vtp1:0BADC0DE:x vtp1:abc vtp2:99999999: vtp1:0badc0d"),
                 (QSet<QString>{"0badc0de", "12345678"}));
        QCOMPARE(ProtectedValues::keyIdsNamedIn(form), QSet<QString>{"0badc0de"});
        // Here the marker is followed at once by a second colon, so the eight digits do not stand
        // where an id belongs.
        QCOMPARE(ProtectedValues::keyIdsNamedIn("p1:vtp1::0badc0de:"), QSet<QString>());
        // These inputs are shorter than a whole form, some with a colon near the start or end, so
        // the search must stay within the bytes it is given.
        for (const QByteArray &bytes :
             {QByteArray(), QByteArray(":"), QByteArray("1::"), QByteArray("vtp1:")})
            QCOMPARE(ProtectedValues::keyIdsNamedIn(bytes), QSet<QString>());
        QTemporaryDir dir;
        const QString path = dir.filePath("pieces");
        // The part that names the id, "vtp1:0badc0de:", is 14 bytes long and the first piece ends
        // after byte 63. At 50 it fills bytes 50 to 63 and just fits, from 51 to 63 the edge cuts
        // it, and from 64 on it lies wholly behind the edge.
        for (qsizetype at = 40; at < 70; ++at) {
            QByteArray bytes(200, 'x');
            // Overwrites as many bytes as the form has, so the file stays 200 bytes long wherever
            // the form stands.
            bytes.replace(at, form.size(), form);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(bytes) == bytes.size());
            // Flushes the buffered bytes; the file is read through its path next, while this
            // object still exists.
            file.close();
            QSet<QString> ids;
            // keyIdsNamedIn() remembers nothing from one piece to the next, so a form cut by an
            // edge is found only if neighbouring pieces overlap by enough to hold it whole.
            // Finding it twice does no harm, because the ids go into a set.
            forEachPieceOfRegularFile(path, 64, ProtectedValues::keyIdFormLength(),
                                      [&](QByteArrayView piece) {
                                          // On failure this returns from the lambda only. The
                                          // failure is still recorded, but the remaining pieces
                                          // are visited.
                                          QVERIFY(piece.size() <= 64);
                                          ids.unite(ProtectedValues::keyIdsNamedIn(piece));
                                      });
            QCOMPARE(ids, QSet<QString>{"0badc0de"});
        }
    }

    void passwordsReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        QTest::newRow("chinese") << QStringLiteral("我的QQ密码");
        // Blanks at the ends, quotes and the equals sign are what an INI reader might trim or
        // split at. The stored form contains none of them.
        QTest::newRow("blanks, quotes and an equals sign") << QStringLiteral("  a \"b\" = 'c';  ");
        QTest::newRow("outside the code page") << QStringLiteral("ключ🔑");
        QTest::newRow("empty") << QString();
    }
    void passwordsReadBackAsWritten()
    {
        QFETCH(QString, password);
        IniDocument written;
        m_alice.WriteProtected(written, section, name, password);
        // Through the file's bytes: the format must carry the stored form unchanged.
        const IniDocument profile = IniDocument::fromBytes(written.toBytes());
        QCOMPARE(m_alice.ReadProtected(profile, section, name), password);

        const QString stored = storedValue(profile);
        // An empty password is stored as an empty value, not as a protected form, so the pattern
        // below does not apply to it.
        if (password.isEmpty()) {
            QCOMPARE(stored, QString());
            return;
        }
        // The marker with its version, eight lowercase hex digits of the key id, then URL-safe
        // base64 without padding.
        static const QRegularExpression storedForm(QStringLiteral("^vtp1:[0-9a-f]{8}:[A-Za-z0-9_-]+$"));
        QVERIFY2(storedForm.match(stored).hasMatch(), qPrintable(stored));
        QVERIFY(ProtectedValues::isProtectedForm(stored));
    }

    void plainValuesReadAsTheyStand_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        QTest::newRow("chinese") << QStringLiteral("旧密码");
        // A password may happen to begin like the marker. Without both a version and a colon it is
        // still plain text, whereas "vtp2:" in the damaged rows counts as protected.
        QTest::newRow("marker without a version") << QStringLiteral("vtp:abc");
        QTest::newRow("marker without a colon") << QStringLiteral("vtp1");
    }
    void plainValuesReadAsTheyStand()
    {
        QFETCH(QString, stored);
        IniDocument profile;
        // WriteString() stores the text without protecting it, which gives reveal() and
        // ReadProtected() a plain value to pass through.
        profile.WriteString(section, name, stored);
        QCOMPARE(m_alice.ReadProtected(profile, section, name), stored);
        const RevealedValue revealed = m_alice.reveal(stored);
        QCOMPARE(revealed.text, stored);
        QVERIFY(revealed.readable);
        QVERIFY(!ProtectedValues::isProtectedForm(stored));
    }

    void rewritingAnUnchangedPassword_keepsItsStoredForm()
    {
        IniDocument profile;
        m_alice.WriteProtected(profile, section, name, QStringLiteral("same"));
        const QString first = storedValue(profile);
        // Protecting again would give different text because of the fresh nonce. WriteProtected()
        // therefore has to recognise that the stored value already reads as this password and
        // leave it, or every save would alter the profile.
        m_alice.WriteProtected(profile, section, name, QStringLiteral("same"));
        QCOMPARE(storedValue(profile), first);

        m_alice.WriteProtected(profile, section, name, QStringLiteral("changed"));
        QVERIFY(storedValue(profile) != first);
        QCOMPARE(m_alice.ReadProtected(profile, section, name), QStringLiteral("changed"));
        // A fresh nonce each time: equal passwords do not show as equal stored values.
        QVERIFY(m_alice.protect(QStringLiteral("same")) != m_alice.protect(QStringLiteral("same")));
    }

    void anotherUsersPassword_isShownAsStoredAndSurvivesResave()
    {
        IniDocument profile;
        profile.WriteString(section, name, m_aliceStored);

        // A value under a key Bob lacks is no error: reveal() hands back the stored form as the
        // text and reports through readable that it is not the password.
        const RevealedValue seenByBob = m_bob.reveal(m_aliceStored);
        QCOMPARE(seenByBob.text, m_aliceStored);
        QVERIFY(!seenByBob.readable);
        QCOMPARE(m_bob.ReadProtected(profile, section, name), m_aliceStored);

        // What Bob writes back is the stored form itself. Were it protected again under his key,
        // Alice could no longer read her password.
        m_bob.WriteProtected(profile, section, name, m_bob.ReadProtected(profile, section, name));
        QCOMPARE(storedValue(profile), m_aliceStored);
        QCOMPARE(m_alice.ReadProtected(profile, section, name), QStringLiteral("爱丽丝的密码"));
    }

    void damagedValues_areKeptAsStored_data()
    {
        QTest::addColumn<QString>("damaged");
        const QString &good = m_aliceStored;
        // The colon after the marker is at index 4, so the search from 5 finds the one after the
        // key id, at 5 + 8 = 13, and the body starts at 14.
        const qsizetype bodyStart = good.indexOf(u':', 5) + 1;

        QString changed = good;
        // An 'A' becomes 'B' and anything else becomes 'A', so the character differs whatever the
        // random nonce produced.
        changed[bodyStart + 10] = changed[bodyStart + 10] == u'A' ? u'B' : u'A';
        QTest::newRow("one character changed") << changed;
        QString lastChanged = good;
        // The last character of unpadded base64 can carry bits that belong to no byte. The value
        // must count as damaged even if a tolerant decoder would get the same bytes from it.
        lastChanged.back() = lastChanged.back() == u'A' ? u'B' : u'A';
        QTest::newRow("last character changed") << lastChanged;
        // Four characters stand for three bytes, so what remains still has a valid base64 length
        // and is merely too short.
        QTest::newRow("truncated") << good.chopped(4);
        QTest::newRow("cut to the header") << good.left(bodyStart);
        QTest::newRow("cut inside the key id") << good.left(8);
        // Qt's base64 decoding skips foreign characters by default, which would restore the
        // original bytes here. This row and the blank and wide character rows require that such a
        // value is refused instead.
        QTest::newRow("character outside base64") << QString(good).insert(bodyStart + 6, u'*');
        QTest::newRow("padding added") << good + QStringLiteral("==");
        QTest::newRow("blank inside") << QString(good).insert(bodyStart + 6, u' ');
        QTest::newRow("wide character inside") << QString(good).insert(bodyStart + 6, QChar(0xFF21));
        QString otherId = good;
        // Index 5 is the first digit of the key id. The body is untouched, but the id now names a
        // key that is not in Alice's ring.
        otherId[5] = otherId[5] == u'0' ? u'1' : u'0';
        QTest::newRow("another key id") << otherId;
        QTest::newRow("later version") << QStringLiteral("vtp2") + good.mid(4);
        // 24 bytes encode to exactly 32 characters, so the body decodes without trouble but leaves
        // nothing after the nonce.
        const QByteArray nonceOnly(24, 'n');
        QTest::newRow("too short for nonce and tag")
            << good.left(bodyStart) + QString::fromLatin1(nonceOnly.toBase64(QByteArray::Base64UrlEncoding |
                                                                             QByteArray::OmitTrailingEquals));
        // Long enough, valid base64 and under Alice's real key id, so only the authentication of
        // the content can reject it.
        const QByteArray forged(64, 'f');
        QTest::newRow("well-formed but forged")
            << good.left(bodyStart) + QString::fromLatin1(forged.toBase64(QByteArray::Base64UrlEncoding |
                                                                          QByteArray::OmitTrailingEquals));
    }
    void damagedValues_areKeptAsStored()
    {
        QFETCH(QString, damaged);
        // Guards the rows themselves: an edit that changed nothing would be readable and prove
        // nothing.
        QVERIFY(damaged != m_aliceStored);
        // Damaged values must still be recognised as protected, or they would be taken for plain
        // passwords and protected anew on the next save.
        QVERIFY(ProtectedValues::isProtectedForm(damaged));

        const RevealedValue revealed = m_alice.reveal(damaged);
        QCOMPARE(revealed.text, damaged);
        QVERIFY(!revealed.readable);

        IniDocument profile;
        profile.WriteString(section, name, damaged);
        m_alice.WriteProtected(profile, section, name, m_alice.ReadProtected(profile, section, name));
        QCOMPARE(storedValue(profile), damaged);
    }

    void keyFile_isCreatedPrivateOnceAndReused()
    {
        QTemporaryDir dir;
        // None of the nested folders exists yet, so the first protect() has to create the whole
        // path.
        const QString folder = dir.filePath(QStringLiteral("data/deeper/vantrel"));
        ProtectedValues first(folder);
        first.userKey().allowNewKey();
        const QString stored = first.protect(QStringLiteral("secret"));
        const QString keyFile = first.userKey().filePath(first.userKey().keyId());

        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(keyFile), 0600);
        QCOMPARE(QFileInfo(keyFile).size(), UserKey::Size);
        // The temporary the key was written through is gone.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(keyFile).fileName()});
        const QByteArray key = contentOf(keyFile);
        const ino_t inode = inodeOf(keyFile);
        QVERIFY(inode != 0);

        // This object gets no leave to make a key, so it can reveal and protect only with the key
        // found in the file.
        const ProtectedValues second(folder);
        const RevealedValue revealed = second.reveal(stored);
        QVERIFY(revealed.readable);
        QCOMPARE(revealed.text, QStringLiteral("secret"));
        QCOMPARE(second.userKey().key().toByteArray(), key);
        second.protect(QStringLiteral("another"));
        // Equal bytes alone would not show a rewrite through a temporary file and rename; the
        // unchanged inode rules that out.
        QCOMPARE(inodeOf(keyFile), inode);
        QCOMPARE(contentOf(keyFile), key);
    }

    void ring_readsEveryKeyAndWritesWithTheNewest()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("keys"));
        QString older; // under the one key file of the time before the ring, made a day ago
        {
            ProtectedValues first(folder);
            first.userKey().allowNewKey();
            older = first.protect(QStringLiteral("old secret"));
            const QString olderFile = folder + QStringLiteral("/user.key");
            // The new name no longer contains the id, so the ring has to work it out from the
            // bytes, which the comparison of ids() below confirms.
            QVERIFY(QFile::rename(first.userKey().filePath(first.userKey().keyId()), olderFile));
            QFile file(olderFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The time can only be set on an open file. A whole day back puts this key clearly
            // behind the one added next, so the order of ids() does not hang on clock resolution.
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1),
                                     QFileDevice::FileModificationTime));
        }
        ProtectedValues ring(folder);
        QCOMPARE(ring.userKey().ids(), QStringList{ProtectedValues::keyIdOf(older)});
        const UserKey::Member newer = randomKey(QDateTime::currentDateTimeUtc());
        QVERIFY(ring.userKey().add(newer));
        QVERIFY(!ring.userKey().add(newer)); // the same key again changes nothing
        // A key brought in from elsewhere only reads, however new: the ring's own key writes.
        const QString newerStored = ring.protect(QStringLiteral("new secret"));
        QCOMPARE(ProtectedValues::keyIdOf(newerStored), ProtectedValues::keyIdOf(older));

        const ProtectedValues reader(folder);
        // A fresh object sees both keys, so add() has stored its key on disk. The newest comes
        // first.
        QCOMPARE(reader.userKey().ids(), (QStringList{newer.id, ProtectedValues::keyIdOf(older)}));
        QCOMPARE(reader.reveal(older).text, QStringLiteral("old secret"));
        QCOMPARE(reader.reveal(newerStored).text, QStringLiteral("new secret"));
        QVERIFY(reader.missingKeyIds().isEmpty());
        QVERIFY(!reader.reveal(m_aliceStored).readable);
        // reveal() notes the ids it found no key for, even on a const object. The list is
        // therefore checked as empty before Alice's value is tried and holds her id after.
        QCOMPARE(reader.missingKeyIds(), QStringList{ProtectedValues::keyIdOf(m_aliceStored)});
    }

    void emptyRing_makesAKeyOnlyWhenAllowed()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("keys"));
        ProtectedValues values(folder);
        // The ring is empty and has no leave, so protect() must throw. QFAIL is reached only if it
        // returns.
        try {
            values.protect(QStringLiteral("secret"));
            QFAIL("a key was made without leave");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("There is no key")),
                     qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(folder));
        // The earlier refusal does not stick: the same object makes its key once it has leave.
        values.userKey().allowNewKey();
        QCOMPARE(values.reveal(values.protect(QStringLiteral("secret"))).text, QStringLiteral("secret"));
    }

    void addingAKey_neverReplacesOneOrTakesAWrongId()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("keys"));
        QVERIFY(QDir().mkpath(folder));
        const UserKey::Member sitting = randomKey(QDateTime::currentDateTimeUtc());
        const UserKey::Member arriving = randomKey(QDateTime::currentDateTimeUtc());
        // Other bytes already stand under the arriving key's name.
        const QString path = folder + u'/' + arriving.id + QStringLiteral(".key");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(sitting.bytes), UserKey::Size);
            // The file must be private to its owner, or the ring would refuse it for its mode and
            // ids() could not list it below.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        UserKey ring(folder);
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.add(arriving));
        QCOMPARE(contentOf(path), sitting.bytes);
        UserKey::Member misnamed = arriving;
        // Picks an id other than the sitting key's, so that add() has to object to a name that
        // does not match the bytes.
        misnamed.id = sitting.id == QStringLiteral("00000000") ? QStringLiteral("00000001")
                                                               : QStringLiteral("00000000");
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.add(misnamed));
        // The file is named after the arriving key yet is listed under the sitting key's id: the
        // bytes decide, not the file name.
        QCOMPARE(ring.ids(), QStringList{sitting.id});
    }

    void reading_neverCreatesAKey()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("vantrel"));
        const ProtectedValues values(folder);
        QVERIFY(!values.reveal(m_aliceStored).readable);
        // Plain text needs no key, so it reads even where no key folder exists.
        QCOMPARE(values.reveal(QStringLiteral("plain")).text, QStringLiteral("plain"));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void unsafeKeyFile_isRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<KeyFileDamage>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("readable by group and others")
            << KeyFileDamage::OpenToOthers << QStringLiteral("is not private to this user");
        QTest::newRow("a link to a private key")
            << KeyFileDamage::LinkToPrivateKey << QStringLiteral("is not private to this user");
        QTest::newRow("folder writable by others")
            << KeyFileDamage::FolderWritableByOthers << QStringLiteral("The key folder");
        QTest::newRow("wrong length") << KeyFileDamage::WrongLength << QStringLiteral("is damaged");
    }
    void unsafeKeyFile_isRefusedAndNothingIsWritten()
    {
        QFETCH(KeyFileDamage, damage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("keys"));
        QString stored; // protected with the key before it was made unsafe
        QString keyFile;
        {
            // The scope ends the owner object, so the later refused object has to load the key
            // from the spoiled file.
            ProtectedValues owner(folder);
            owner.userKey().allowNewKey();
            stored = owner.protect(QStringLiteral("secret"));
            keyFile = owner.userKey().filePath(owner.userKey().keyId());
        }
        const QByteArray key = contentOf(keyFile);
        const QByteArray path = QFile::encodeName(keyFile);
        switch (damage) {
        case KeyFileDamage::OpenToOthers:
            QCOMPARE(::chmod(path.constData(), 0644), 0);
            break;
        case KeyFileDamage::LinkToPrivateKey: {
            const QString target = dir.filePath(QStringLiteral("elsewhere.key"));
            // The target keeps its private mode and correct bytes, leaving the link itself as the
            // one thing to object to.
            QVERIFY(QFile::rename(keyFile, target));
            QVERIFY(QFile::link(target, keyFile));
            break;
        }
        case KeyFileDamage::FolderWritableByOthers:
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
            break;
        case KeyFileDamage::WrongLength: {
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::Append));
            // One byte too many, with the mode unchanged. The file is closed at the end of this
            // case, before the snapshot below is taken.
            QCOMPARE(file.write("x", 1), 1);
            break;
        }
        }
        const QByteArray keyFileBefore = contentOf(keyFile);
        const int modeBefore = modeOf(keyFile);

        const ProtectedValues refused(folder);
        // Reading with an unusable key does not throw; the value just counts as unreadable. Only
        // writing below reports the reason.
        QVERIFY(!refused.reveal(stored).readable);
        ProfileFile profile(dir.filePath(QStringLiteral("accounts.ini")));
        try {
            refused.WriteProtected(profile, section, name, QStringLiteral("secret"));
            QFAIL("a password was written without a usable key");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Passwords cannot be protected: ")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(profile.path()));
        // Refusal must not repair, replace or tighten the key file, so content and mode are
        // compared with the state after the damage.
        QCOMPARE(contentOf(keyFile), keyFileBefore);
        QCOMPARE(modeOf(keyFile), modeBefore);
        // A prefix check, because the wrong-length case has an extra byte at the end; the original
        // key must still be there in full.
        QVERIFY(keyFileBefore.startsWith(key));
    }

    void savedPasswords_leaveNoTraceOnDisk()
    {
        QTemporaryDir dir;
        ProtectedValues values(dir.filePath(QStringLiteral("keys")));
        values.userKey().allowNewKey();
        const QStringList passwords{QStringLiteral("Tr0ub4dor&3"), QStringLiteral("我的密码很安全"),
                                    QStringLiteral("口令2012abc")};
        {
            // The profile goes out of scope before the folder is searched and the file is read
            // again.
            ProfileFile profile(dir.filePath(QStringLiteral("accounts.ini")));
            for (qsizetype i = 0; i < passwords.size(); ++i)
                values.WriteProtected(profile, QStringLiteral("Entry%1").arg(i), name, passwords[i]);
            // Stored plainly on purpose: finding it shows that the search below can find text.
            profile.WriteString(QStringLiteral("Entry0"), QStringLiteral("Name"), QStringLiteral("腾讯账号"));
        }

        QByteArray everything;
        QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            everything += contentOf(files.next());
        QVERIFY(everything.contains(codec::encodeAnsi(u"腾讯账号").value()));

        const ProfileFile reread(dir.filePath(QStringLiteral("accounts.ini")));
        for (qsizetype i = 0; i < passwords.size(); ++i) {
            const QString &password = passwords[i];
            QCOMPARE(values.ReadProtected(reread, QStringLiteral("Entry%1").arg(i), name), password);
            // The bytes as they lie in memory, two for each UTF-16 unit and without the
            // terminator.
            const QByteArray utf16(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
            // Each password is sought in the three encodings in which it might leak, the ANSI one
            // being what the profile uses for plain text, as the check for the name above shows.
            for (const QByteArray &form : {password.toUtf8(), codec::encodeAnsi(password).value(), utf16})
                QVERIFY2(!everything.contains(form), qPrintable(password));
        }
    }
};

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestProtectedValues)
#include "tst_protected_values.moc"
