#include "catalogue.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

const QString configFileName = QStringLiteral("Config.ini");
const QString configFolderName = QStringLiteral("Config/");

} // namespace

Catalogue::Catalogue(const QString &appFolder, Use use)
    : m_appPath(withSeparator(QDir(appFolder).absolutePath())),
      m_configPath(m_appPath + configFolderName),
      m_configIni(m_appPath + configFileName)
{
    // A failure shows later, at the first write into the folder.
    if (use == Use::ReadWrite)
        QDir().mkpath(m_configPath);
    m_fileSign = m_configIni.ReadInteger(QStringLiteral("Global"), QStringLiteral("sign"), 0);
}

QString Catalogue::resolveStoredPath(const QString &stored) const
{
    const bool native = !stored.contains(u'\\') && QDir::isAbsolutePath(stored);
    if (native && QFileInfo::exists(stored))
        return stored;
    const QString name = stored.mid(std::max(stored.lastIndexOf(u'\\'), stored.lastIndexOf(u'/')) + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return native ? stored : QString();
    const QString local = m_configPath + name;
    if (!native || QFileInfo::exists(local))
        return local;
    return stored;
}

QString Catalogue::NewDataFile(ProfileAccess &writes, const QString &entry, const QString &key,
                               const QString &extension)
{
    // A number is spent when a file of either kind bears it: the catalogue may have been replaced.
    const auto taken = [this](int sign) {
        const QString stem = m_configPath + QString::number(sign + 1000);
        return QFileInfo::exists(stem + QStringLiteral(".ini")) || QFileInfo::exists(stem + QStringLiteral(".txt"));
    };
    int sign = m_fileSign + 1;
    while (taken(sign))
        ++sign;
    const QString name = m_configPath + QString::number(sign + 1000) + extension;
    writes.WriteString(entry, key, name);
    writes.WriteInteger(QStringLiteral("Global"), QStringLiteral("sign"), sign);
    m_fileSign = sign;
    return name;
}

bool LoadConfig(const Catalogue &catalogue, AccountTree &tree)
{
    if (!QFileInfo::exists(catalogue.configFilePath()))
        return false;
    // One parse serves the whole load.
    const IniDocument &document = catalogue.configIni().document();
    tree.rebuild([&document](AccountTree &filled) {
        const QString groupBy = QStringLiteral("GroupBy");
        const QString img = QStringLiteral("Img");
        for (const QString &groupName : document.sectionValues(groupBy)) {
            TreeNode *group = filled.appendGroup(groupName);
            for (const QString &entryName : document.sectionValues(groupName))
                filled.appendEntry(*group, entryName, document.ReadInteger(entryName, img, 0));
        }
    });
    return true;
}

} // namespace vantrel
