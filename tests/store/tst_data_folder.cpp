// Where the data is: beside a portable program, in the user's data folder for an installed one,
// whoever runs it.
#include "data_folder.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vantrel;

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void theRule_data()
    {
        QTest::addColumn<Installation>("installation");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("portable copy") << Installation::Portable << "/home/u/Vantrel";
        // Even root, who may write the program folder, keeps an installed program's data at home.
        QTest::newRow("installed") << Installation::Installed << "/root/.local/share/vantrel";
    }
    void theRule()
    {
        QFETCH(Installation, installation);
        QFETCH(QString, chosen);
        QCOMPARE(chooseDataFolder(installation, "/home/u/Vantrel", "/root/.local/share/vantrel"), chosen);
    }

    void userFolderFollowsXdg_data()
    {
        QTest::addColumn<QByteArray>("xdgDataHome"); // null: unset; HOME/ stands for the scratch home
        QTest::addColumn<QString>("expected");       // below the scratch home
        QTest::newRow("XDG_DATA_HOME set") << QByteArray("HOME/data") << "data/vantrel";
        QTest::newRow("XDG_DATA_HOME unset") << QByteArray() << ".local/share/vantrel";
        QTest::newRow("XDG_DATA_HOME relative, ignored") << QByteArray("rel") << ".local/share/vantrel";
    }
    void userFolderFollowsXdg()
    {
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_DATA_HOME", oldXdg);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        if (xdgDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdgDataHome.replace("HOME/", QFile::encodeName(home.path()) + '/'));
        QCOMPARE(userDataFolder(), home.filePath(expected));
    }

    // This build's rule on the real folders: the tests run a portable build, the package test the
    // installed one.
    void thisBuildKeepsItsDataWhereItsKindSays()
    {
        QTemporaryDir program, home;
        QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", oldXdg);
            QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));

        const QString folder = dataFolderFor(program.path());
        if (thisInstallation() == Installation::Portable) {
            // Beside the program even where it may not write: its writes fail and say why.
            QCOMPARE(folder, program.path());
            QVERIFY(!QFileInfo::exists(home.filePath("data")));
        } else {
            QCOMPARE(folder, home.filePath("data/vantrel"));
            struct stat made = {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &made), 0);
            QCOMPARE(made.st_mode & 07777, 0700u);
        }
    }
};

QTEST_APPLESS_MAIN(TestDataFolder)
#include "tst_data_folder.moc"
