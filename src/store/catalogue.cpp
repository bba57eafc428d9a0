#include "catalogue.h"

#include "catalogue_keys.h"
#include "name_rules.h"
#include "regular_file.h"
#include "store_error.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <limits>
#include <sys/stat.h>

namespace vantrel {

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A folder copied from Windows may spell a name in another letter case ("CONFIG.INI", "config"):
// when the name itself is not there, the one entry that matches it without regard to case is it.
QString existingSpelling(const QString &folder, const QString &name)
{
    if (pathExists(folder + name))
        return folder + name;
    const QStringList matches =
        QDir(folder).entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return folder + (matches.size() == 1 ? matches.first() : name);
}

// The file name a stored path ends in, Windows or not; empty when it names no file.
QString storedFileName(const QString &stored)
{
    const QString name = stored.mid(std::max(stored.lastIndexOf(u'\\'), stored.lastIndexOf(u'/')) + 1);
    return name == u"." || name == u".." ? QString() : name;
}

} // namespace

Catalogue::Catalogue(const QString &appFolder, Use use)
    : m_appPath(withSeparator(QDir(appFolder).absolutePath())),
      m_configPath(withSeparator(existingSpelling(m_appPath, QStringLiteral("Config")))),
      m_configIni(existingSpelling(m_appPath, QStringLiteral("Config.ini"))),
      m_backup(m_appPath, m_configIni.path(), m_configPath)
{
    // Private: memos, accounts and hosts are there in the clear. A failure shows later, at the
    // first write into the folder.
    if (use == Use::ReadWrite && !pathExists(m_configPath))
        ::mkdir(QFile::encodeName(m_configPath).constData(), 0700);
    m_configIni.setBeforeWrite([this] { m_backup.beforeWrite(); });
    readFileSign();
}

void Catalogue::readFileSign()
{
    // A catalogue that cannot be read says so at the load; until then the counter starts at 0,
    // and new data files still never take a number in use.
    try {
        m_fileSign = m_configIni.ReadInteger(CatalogueKey::Global, CatalogueKey::Sign, 0);
    } catch (const StoreError &) {
        m_fileSign = 0;
    }
    if (!isFileSignInRange(m_fileSign))
        m_fileSign = 0;
}

bool Catalogue::isFileSignInRange(int sign)
{
    // Room above for the numbers drawn while taken ones are skipped.
    constexpr int largest = std::numeric_limits<int>::max() - 1000 - 1000000;
    return sign >= 0 && sign <= largest;
}

void Catalogue::restoreBackup(const QString &name)
{
    m_backup.restore(name);
    readFileSign();
}

QString Catalogue::resolveStoredPath(const QString &stored) const
{
    const QString name = storedFileName(stored);
    return name.isEmpty() ? QString() : m_configPath + name;
}

bool Catalogue::isSharedDataFile(const QString &entry, const QString &path) const
{
    // Another section can name the file only where the file's name stands, which is most often in
    // entry's own section alone: a search of the bytes tells, before any value is read.
    const QString name = storedFileName(path);
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const QByteArray ascii = name.toLatin1();
        const QStringList holding = m_configIni.document().sectionsThatMayHold(QLatin1StringView(ascii));
        if (std::all_of(holding.begin(), holding.end(),
                        [&entry](const QString &section) { return foldedEqual(section, entry); }))
            return false;
    }
    bool shared = false;
    m_configIni.forEachSection(
        {CatalogueKey::List, CatalogueKey::Memo}, [&](const QString &section, QStringList &&stored) {
            if (shared || foldedEqual(section, entry))
                return;
            for (const QString &file : stored)
                shared = shared || (!file.isEmpty() && resolveStoredPath(file) == path);
        });
    return shared;
}

QString Catalogue::NewDataFile(ProfileAccess &writes, const QString &entry, const QString &key,
                               const QString &extension)
{
    // The catalogue may have been replaced or its counter lost: a number is spent while a file of
    // either kind bears it or the catalogue still names one.
    QSet<QString> named;
    m_configIni.document().forEachSection({CatalogueKey::List, CatalogueKey::Memo},
                                          [&named](const QString &, QStringList &&paths) {
                                              for (const QString &path : paths)
                                                  named.insert(storedFileName(path).toLower());
                                          });
    const auto taken = [&](int sign) {
        const QString number = QString::number(sign + 1000);
        for (const QString &suffix : {QStringLiteral(".ini"), QStringLiteral(".txt")}) {
            if (pathExists(m_configPath + number + suffix) || named.contains(number + suffix))
                return true;
        }
        return false;
    };
    int sign = m_fileSign + 1;
    while (taken(sign))
        ++sign;
    const QString name = m_configPath + QString::number(sign + 1000) + extension;
    writes.WriteString(entry, key, name);
    writes.WriteInteger(CatalogueKey::Global, CatalogueKey::Sign, sign);
    m_fileSign = sign;
    return name;
}

bool LoadConfig(const Catalogue &catalogue, AccountTree &tree)
{
    if (!pathExists(catalogue.configFilePath()))
        return false;
    // One parse serves the whole load.
    const IniDocument &document = catalogue.configIni().document();
    tree.rebuild([&document](AccountTree &filled) {
        for (const QString &groupName : document.listedValues(CatalogueKey::GroupBy)) {
            TreeNode *group = filled.appendGroup(groupName);
            // A group named as the store's own section ("global") has no listing there.
            if (isReservedSectionName(groupName))
                continue;
            for (const QString &entryName : document.listedValues(groupName))
                filled.appendEntry(*group, entryName, document.ReadInteger(entryName, CatalogueKey::Img, 0));
        }
    });
    return true;
}

} // namespace vantrel
