// vantrel-cli speaks the user's language: Chinese when the locale is Chinese, read from the
// environment as Qt reads it (no generated locale needed), and the English it is written in for
// anyone else. The file error texts keep their English words in every language.
#include "cli_run.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace vantrel::test;

namespace {

using Environment = QList<std::pair<QByteArray, QByteArray>>;

} // namespace

class TestCliLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home, m_files;

    // Runs vantrel-cli with the variables set on top of the test's C locale.
    Run runIn(const Environment &environment, const QStringList &arguments, const QByteArray &input = {})
    {
        QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
        for (const auto &[name, value] : environment) {
            saved.append(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, value);
        }
        const auto restore = qScopeGuard([&] {
            for (const auto &[name, value] : saved)
                value ? qputenv(name, *value) : qunsetenv(name);
        });
        return runCli(m_files.path(), m_home.path(), arguments, input);
    }

private slots:
    void messagesFollowTheLocale_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("C.UTF-8") << Environment{} << false;
        QTest::newRow("LANG zh_CN") << Environment{{"LANG", "zh_CN.UTF-8"}} << true;
        QTest::newRow("LANG zh_TW") << Environment{{"LANG", "zh_TW.UTF-8"}} << true;
        QTest::newRow("LC_MESSAGES zh_CN") << Environment{{"LC_MESSAGES", "zh_CN.UTF-8"}} << true;
        QTest::newRow("LANGUAGE zh_CN")
            << Environment{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN"}} << true;
        QTest::newRow("LC_ALL C over LANG zh_CN")
            << Environment{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "C"}} << false;
        QTest::newRow("LANG de_DE") << Environment{{"LANG", "de_DE.UTF-8"}} << false;
    }

    void messagesFollowTheLocale()
    {
        QFETCH(Environment, environment);
        QFETCH(bool, chinese);
        const QString notABackup = m_files.filePath("notes.txt");
        QFile file(notABackup);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a key backup\n");
        file.close();
        const QString missing = m_files.filePath("missing.vkeys");

        // A store error, and a file error whose reason alone is translated.
        const Run wrongFile = runIn(environment, {"key", "import", notABackup}, "phrase\n");
        QCOMPARE(wrongFile.exitCode, 2);
        QCOMPARE(wrongFile.err, chinese ? u"vantrel-cli: 这不是 Vantrel 密钥备份"_qs
                                        : u"vantrel-cli: This is not a Vantrel key backup"_qs);
        const Run missingFile = runIn(environment, {"key", "import", missing}, "phrase\n");
        QCOMPARE(missingFile.err,
                 u"vantrel-cli: Cannot open file \"%1\". %2"_qs.arg(
                     missing, chinese ? u"文件或目录不存在"_qs : u"No such file or directory"_qs));
        // The program's own words: an error and its help.
        const Run noCommand = runIn(environment, {});
        QCOMPARE(noCommand.err, chinese ? u"vantrel-cli: 没有给出命令；请看 --help"_qs
                                        : u"vantrel-cli: no command given; try --help"_qs);
        const QString help = QString::fromUtf8(runIn(environment, {"--help"}).out);
        QVERIFY2(help.contains(chinese ? u"\n读取：\n"_qs : u"\nReading:\n"_qs), qPrintable(help));
    }
};

QTEST_APPLESS_MAIN(TestCliLanguage)
#include "tst_cli_language.moc"
