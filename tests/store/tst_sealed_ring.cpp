// The key ring sealed with a master passphrase, kept in files: sealed, nothing is used without the
// passphrase and a wrong one changes nothing; opened, every password reads and new keys join the
// sealed ring; changing and removing the passphrase keep every password; a sealing cut off after
// its commit point is finished at the next opening.
#include "protected_values.h"
#include "store_error.h"
#include "test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

UserKey::Member randomKey(qint64 madeAtMs)
{
    QByteArray bytes(UserKey::Size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), UserKey::Size / 4);
    return {UserKey::idOf(bytes), bytes, QDateTime::fromMSecsSinceEpoch(madeAtMs, Qt::UTC)};
}

// Every file under folder with its bytes: what a refused or failed change must leave alone.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator all(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        files.insert(path, readBytes(path));
    }
    return files;
}

QStringList keyFiles(const QString &folder)
{
    return QDir(folder).entryList({"*.key"}, QDir::Files | QDir::Hidden);
}

// What a ring's members are, bytes aside: id, time made, imported.
QStringList describe(const std::vector<UserKey::Member> &members)
{
    QStringList described;
    for (const UserKey::Member &member : members)
        described << QString("%1 %2 %3")
                         .arg(member.id, member.madeAt.toString(Qt::ISODateWithMs),
                              member.imported ? "imported" : "own");
    return described;
}

} // namespace

class TestSealedRing : public QObject
{
    Q_OBJECT

    // A key folder with a key of this user's own, a newer imported one, and a password.
    struct Fixture
    {
        QTemporaryDir dir;
        QString folder = dir.filePath("keys");
        QString own; // a password in its stored form
        QStringList members;
        QList<QByteArray> keys; // their bytes
        Fixture()
        {
            ProtectedValues values(folder);
            values.userKey().allowNewKey();
            own = values.protect("own password");
            values.userKey().add(randomKey(1'700'000'000'000));
            members = describe(values.userKey().members());
            for (const UserKey::Member &member : values.userKey().members())
                keys << member.bytes;
        }
    };

    static void sealWith(const QString &folder, const QString &passphrase)
    {
        UserKey ring(folder);
        ring.setPassphrase(passphrase);
        QVERIFY(ring.isSealed());
        QVERIFY(ring.isUnlocked());
    }

    static void requireLocked(const UserKey &ring)
    {
        QVERIFY(ring.isSealed());
        QVERIFY(!ring.isUnlocked());
        // Never taken for a ring without keys: every use says why it cannot.
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.ids());
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.keyWithId(u"00000000"));
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.key());
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.isEmpty());
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.hasOwnKey());
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.members());
        try {
            ring.ids();
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains("locked with a master passphrase"),
                     qPrintable(error.message()));
        }
    }

private slots:
    void initTestCase() { qputenv("VANTREL_KDF_LIMITS", "min"); }

    void sealing_hidesEveryKeyUntilThePassphraseOpensIt()
    {
        Fixture fixture;
        const QString folder = fixture.folder;
        sealWith(folder, "master one");
        QCOMPARE(keyFiles(folder), QStringList());
        QCOMPARE(fileMode(folder + "/ring.sealed"), 0600);
        // No key is on the disk in the clear any more.
        for (const QByteArray &bytes : folderBytes(folder)) {
            for (const QByteArray &key : fixture.keys)
                QVERIFY(!bytes.contains(key) && !bytes.contains(key.toBase64()));
        }
        const QString ownId = ProtectedValues::keyIdOf(fixture.own);

        ProtectedValues values(folder);
        UserKey &ring = values.userKey();
        requireLocked(ring);
        QVERIFY_THROWS_EXCEPTION(StoreError, values.reveal(fixture.own));
        QVERIFY_THROWS_EXCEPTION(StoreError, values.protect("new"));
        QVERIFY_THROWS_EXCEPTION(StoreError, ring.add(randomKey(1'000)));

        const QMap<QString, QByteArray> before = folderBytes(folder);
        QVERIFY(!ring.unlock("master two"));
        QVERIFY(!ring.unlock(""));
        requireLocked(ring);
        QCOMPARE(folderBytes(folder), before);

        QVERIFY(ring.unlock("master one"));
        QVERIFY(ring.isUnlocked());
        QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
        QCOMPARE(describe(ring.members()), fixture.members);
        QCOMPARE(ring.keyId(), ownId); // the imported key, though newer, still only reads
        QCOMPARE(folderBytes(folder), before);

        ring.lock();
        requireLocked(ring);
        QVERIFY_THROWS_EXCEPTION(StoreError, values.reveal(fixture.own));
        QVERIFY(ring.unlock("master one"));
        QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
    }

    void lock_onAnUnsealedRing_readsItAgain()
    {
        Fixture fixture;
        ProtectedValues values(fixture.folder);
        QVERIFY(!values.userKey().isSealed());
        QVERIFY(values.userKey().isUnlocked());
        values.userKey().lock();
        QVERIFY(values.userKey().isUnlocked());
        QVERIFY(values.userKey().unlock("anything")); // nothing to open
        QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
    }

    void changingAndRemovingThePassphrase_keepEveryPassword()
    {
        Fixture fixture;
        const QString folder = fixture.folder;
        sealWith(folder, "first");
        {
            ProtectedValues values(folder);
            QVERIFY(values.userKey().unlock("first"));
            values.userKey().setPassphrase("second");
        }
        {
            ProtectedValues values(folder);
            QVERIFY(!values.userKey().unlock("first"));
            QVERIFY(values.userKey().unlock("second"));
            QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
            QCOMPARE(describe(values.userKey().members()), fixture.members);
            values.userKey().removePassphrase();
            QVERIFY(!values.userKey().isSealed());
            QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
        }
        QVERIFY(!QFileInfo::exists(folder + "/ring.sealed"));
        ProtectedValues values(folder);
        QVERIFY(!values.userKey().isSealed());
        QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
        // The key files come back with their times and the imported key's mark.
        QCOMPARE(describe(values.userKey().members()), fixture.members);
        QCOMPARE(keyFiles(folder).size(), 2);
    }

    void newKeys_joinTheSealedRing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("keys");
        sealWith(folder, "master"); // sealed while it holds no key yet
        QString stored;
        const UserKey::Member imported = randomKey(1'600'000'000'000);
        {
            ProtectedValues values(folder);
            requireLocked(values.userKey());
            QVERIFY(values.userKey().unlock("master"));
            QVERIFY(values.userKey().isEmpty());
            values.userKey().allowNewKey();
            stored = values.protect("first password");
            QVERIFY(values.userKey().add(imported));
        }
        QCOMPARE(keyFiles(folder), QStringList());
        ProtectedValues values(folder);
        requireLocked(values.userKey());
        QVERIFY(values.userKey().unlock("master"));
        QCOMPARE(values.reveal(stored).text, QString("first password"));
        QCOMPARE(values.userKey().ids().size(), 2);
        QVERIFY(values.userKey().members().back().imported);
    }

    // A sealing cut off after the sealed ring was written leaves the key files; a key file may also
    // come from an older program. The next opening takes both into the sealed ring.
    void plainKeysBesideTheSealedRing_joinItWhenItOpens()
    {
        Fixture fixture;
        const QString folder = fixture.folder;
        const QMap<QString, QByteArray> plain = folderBytes(folder);
        sealWith(folder, "master");
        for (auto file = plain.begin(); file != plain.end(); ++file) {
            if (file.key().endsWith(".key"))
                writeBytes(file.key(), file.value());
            QVERIFY(QFile::setPermissions(file.key(), QFile::ReadOwner | QFile::WriteOwner));
        }
        const UserKey::Member stray = randomKey(1'800'000'000'000);
        writeBytes(folder + "/" + stray.id + ".key", stray.bytes);
        QVERIFY(
            QFile::setPermissions(folder + "/" + stray.id + ".key", QFile::ReadOwner | QFile::WriteOwner));

        {
            UserKey ring(folder);
            requireLocked(ring); // the plain keys are not used while the sealed ring is shut
            QVERIFY(ring.unlock("master"));
            QCOMPARE(ring.ids().size(), 3);
            QVERIFY(!ring.resolved().isEmpty());
        }
        QCOMPARE(keyFiles(folder), QStringList());
        ProtectedValues values(folder);
        QVERIFY(values.userKey().unlock("master"));
        QCOMPARE(values.userKey().ids().size(), 3);
        QVERIFY(values.userKey().ids().contains(stray.id));
        QCOMPARE(values.reveal(fixture.own).text, QString("own password"));
    }

    // Two programs hold the ring open; what one changes the other never overwrites with what it
    // read before.
    void aChangeByAnotherProgram_isNeverOverwritten()
    {
        Fixture fixture;
        sealWith(fixture.folder, "first");
        UserKey window(fixture.folder);
        QVERIFY(window.unlock("first"));
        UserKey other(fixture.folder);
        QVERIFY(other.unlock("first"));
        other.setPassphrase("second");
        const QMap<QString, QByteArray> changed = folderBytes(fixture.folder);

        QVERIFY_THROWS_EXCEPTION(StoreError, window.add(randomKey(1'000)));
        QVERIFY_THROWS_EXCEPTION(StoreError, window.setPassphrase("third"));
        QVERIFY_THROWS_EXCEPTION(StoreError, window.removePassphrase());
        QCOMPARE(folderBytes(fixture.folder), changed);
        window.lock();
        QVERIFY(window.unlock("second"));
        QCOMPARE(describe(window.members()), fixture.members);
    }

    // A damaged header is told as such; damaged sealed content cannot be told from another
    // passphrase, and opens nothing either way.
    void damagedSealedRing_opensNothing_data()
    {
        QTest::addColumn<int>("cutTo"); // -1: a byte of the content flipped instead
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<bool>("throws");
        QTest::newRow("empty") << 0 << QByteArray() << true;
        QTest::newRow("another kind") << -1 << QByteArray("VANTREL-KEYS\n") << true;
        QTest::newRow("header cut short") << 30 << QByteArray() << true;
        QTest::newRow("content flipped") << -1 << QByteArray() << false;
    }
    void damagedSealedRing_opensNothing()
    {
        QFETCH(int, cutTo);
        QFETCH(QByteArray, magic);
        QFETCH(bool, throws);
        Fixture fixture;
        sealWith(fixture.folder, "master");
        const QString path = fixture.folder + "/ring.sealed";
        QByteArray bytes = readBytes(path);
        if (cutTo >= 0)
            bytes.truncate(cutTo);
        else if (magic.isEmpty())
            bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 1);
        else
            bytes.replace(0, magic.size(), magic);
        writeBytes(path, bytes);
        UserKey ring(fixture.folder);
        QVERIFY(ring.isSealed());
        if (throws)
            QVERIFY_THROWS_EXCEPTION(StoreError, ring.unlock("master"));
        else
            QVERIFY(!ring.unlock("master"));
        requireLocked(ring);
    }
};

QTEST_GUILESS_MAIN(TestSealedRing)
#include "tst_sealed_ring.moc"
