// The window's settings file: the idle time before the window locks, as written by hand or by
// 自动锁定…, hostile values included.
#include "lock_settings.h"
#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

// Checks that the idle lock time is read from and written to real files in temporary folders. The
// read slot writes one row's bytes, builds the settings on that path and compares both the minutes
// and the delay derived from them. The write slots go the other way and then look at a fresh
// object, the same object or the raw bytes. Refused values and failed writes must leave the value
// that was in force before. Each slot makes its own temporary folder, so none depends on a file
// left by another.
class TestLockSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultPath_isInTheUsersConfigFolder()
    {
        QTemporaryDir config;
        // The variable stays set after this slot, pointing at a removed folder; the other slots
        // pass their path explicitly and do not notice.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QCOMPARE(LockSettings::defaultPath(), config.filePath(u"vantrel/vantrel.conf"_qs));
    }

    void idleMinutes_readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<double>("minutes");
        QTest::addColumn<std::chrono::milliseconds>("delay");
        QTest::newRow("no file") << QByteArray() << 10.0 << std::chrono::milliseconds(600000);
        QTest::newRow("no key") << QByteArray("[lock]\nother=1\n") << 10.0
                                << std::chrono::milliseconds(600000);
        QTest::newRow("whole") << QByteArray("[lock]\nidleMinutes=3\n") << 3.0
                               << std::chrono::milliseconds(180000);
        // 0.0005 × 60000 ms = 30 ms, so fractions must survive the conversion instead of being
        // rounded to whole minutes or seconds.
        QTest::newRow("fraction") << QByteArray("[lock]\nidleMinutes=0.0005\n") << 0.0005
                                  << std::chrono::milliseconds(30);
        // Zero is a valid setting and is kept, unlike a negative number, which falls back to 10
        // minutes.
        QTest::newRow("never") << QByteArray("[lock]\nidleMinutes=0\n") << 0.0
                               << std::chrono::milliseconds(0);
        QTest::newRow("negative") << QByteArray("[lock]\nidleMinutes=-5\n") << 10.0
                                  << std::chrono::milliseconds(600000);
        QTest::newRow("text") << QByteArray("[lock]\nidleMinutes=soon\n") << 10.0
                              << std::chrono::milliseconds(600000);
        QTest::newRow("not a number")
            << QByteArray("[lock]\nidleMinutes=nan\n") << 10.0 << std::chrono::milliseconds(600000);
        QTest::newRow("infinite") << QByteArray("[lock]\nidleMinutes=inf\n") << 10.0
                                  << std::chrono::milliseconds(600000);
        // Longer than a timer can wait: the longest it can.
        QTest::newRow("a century") << QByteArray("[lock]\nidleMinutes=52560000\n") << 52560000.0
                                   << std::chrono::milliseconds(std::numeric_limits<int>::max());
        // The length is passed because the zero byte would otherwise end the string after two
        // bytes.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00[lock]\nidleMinutes=\x01\x02\n", 23) << 10.0
                                << std::chrono::milliseconds(600000);
    }

    void idleMinutes_readsTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(double, minutes);
        QFETCH(std::chrono::milliseconds, delay);
        QTemporaryDir config;
        const QString path = config.filePath(u"vantrel.conf"_qs);
        if (!file.isEmpty())
            writeBytes(path, file);
        const LockSettings settings(path);
        // The minutes come back as written even where the delay is capped, as in the century row.
        QCOMPARE(settings.idleMinutes(), minutes);
        QCOMPARE(settings.idleDelay(), delay);
    }

    void setIdleMinutes_writesTheFileItReads()
    {
        QTemporaryDir config;
        // The vantrel subfolder does not exist yet, so the first write has to create it.
        const QString path = config.filePath(u"vantrel/vantrel.conf"_qs);
        LockSettings settings(path);
        QVERIFY(settings.setIdleMinutes(2.5));
        // A new object has nothing in memory, so the value must come from the file.
        QCOMPARE(LockSettings(path).idleMinutes(), 2.5);
        QVERIFY(settings.setIdleMinutes(0));
        QCOMPARE(LockSettings(path).idleDelay(), 0ms);
        // Looks at the raw key, whose spelling a round trip through the same class could not
        // check.
        QVERIFY(readBytes(path).contains("idleMinutes=0"));
    }

    void setIdleMinutes_refusesWhatItWouldNotRead_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::newRow("negative") << -1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void setIdleMinutes_refusesWhatItWouldNotRead()
    {
        QFETCH(double, minutes);
        QTemporaryDir config;
        const QString path = config.filePath(u"vantrel.conf"_qs);
        LockSettings settings(path);
        // Starting from 4 rather than the default shows both a refused value being taken and a
        // fall back to 10.
        QVERIFY(settings.setIdleMinutes(4));
        QVERIFY(!settings.setIdleMinutes(minutes));
        QCOMPARE(settings.idleMinutes(), 4.0);
    }

    void setIdleMinutes_failsWhereTheFileCannotBeWritten()
    {
        QTemporaryDir config;
        // A file stands where the folder would be made.
        writeBytes(config.filePath(u"vantrel"_qs), "not a folder");
        LockSettings settings(config.filePath(u"vantrel/vantrel.conf"_qs));
        QVERIFY(!settings.setIdleMinutes(1));
        // The failed write must not leave 1 in memory either, or the object would disagree with
        // the disk.
        QCOMPARE(settings.idleMinutes(), LockSettings::defaultIdleMinutes);
    }
};

QTEST_GUILESS_MAIN(TestLockSettings)
#include "tst_lock_settings.moc"
