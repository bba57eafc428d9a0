// Where the data is: beside a portable program, in the user's data folder for an installed one.
#include "data_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void theRule_data()
    {
        QTest::addColumn<bool>("programWritable");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("userWritable");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("portable copy") << true << "/home/u/.local/share/vantrel" << true << "/opt/vantrel";
        QTest::newRow("installed") << false << "/home/u/.local/share/vantrel" << true
                                   << "/home/u/.local/share/vantrel";
        QTest::newRow("installed, user folder unwritable")
            << false << "/home/u/.local/share/vantrel" << false << "/opt/vantrel";
        QTest::newRow("installed, no home") << false << "" << false << "/opt/vantrel";
    }
    void theRule()
    {
        QFETCH(bool, programWritable);
        QFETCH(QString, user);
        QFETCH(bool, userWritable);
        QFETCH(QString, chosen);
        QCOMPARE(chooseDataFolder("/opt/vantrel", programWritable, user, userWritable), chosen);
    }

    void userFolderFollowsXdg_data()
    {
        QTest::addColumn<bool>("xdgSet");
        QTest::newRow("XDG_DATA_HOME set") << true;
        QTest::newRow("XDG_DATA_HOME unset") << false;
    }
    void userFolderFollowsXdg()
    {
        QFETCH(bool, xdgSet);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        if (xdgSet)
            qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        else
            qunsetenv("XDG_DATA_HOME");
        const QString expected =
            xdgSet ? home.filePath("data/vantrel") : home.filePath(".local/share/vantrel");
        const QString folder = userDataFolder();
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldXdg);
        QCOMPARE(folder, expected);
    }

    void aWritableProgramFolderKeepsItsData()
    {
        QTemporaryDir program;
        QCOMPARE(dataFolderFor(program.path()), program.path());
    }
};

QTEST_APPLESS_MAIN(TestDataFolder)
#include "tst_data_folder.moc"
