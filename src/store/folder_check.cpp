#include "folder_check.h"

#include "entry_content.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace vantrel {

namespace {

class FolderCheck
{
public:
    FolderCheck(Catalogue &catalogue, const ProtectedValues &protection)
        : m_catalogue(catalogue), m_protection(protection), m_entries(catalogue, protection)
    {
    }

    QStringList run()
    {
        AccountTree tree;
        LoadConfig(m_catalogue, tree);
        tree.forEachNode([this](const TreeNode &node) { checkName(node); });
        // One section serves every node whose name folds to it: check each section once.
        QSet<IniDocument::FoldedName> checked;
        tree.forEachNode([&](const TreeNode &node) {
            const IniDocument::FoldedName folded(node.name());
            if (node.level() == 1 && !checked.contains(folded)) {
                checked.insert(folded);
                checkEntry(node);
            }
        });
        checkUnusedFiles();
        return m_findings;
    }

private:
    void checkName(const TreeNode &node)
    {
        const IniDocument::FoldedName folded(node.name());
        const auto seen = m_names.constFind(folded);
        if (seen == m_names.constEnd()) {
            m_names.insert(folded, node.name());
        } else if (*seen == node.name()) {
            if (!m_reported.contains(folded))
                m_findings << QStringLiteral("\"%1\" is listed more than once").arg(node.name());
            m_reported.insert(folded);
        } else {
            m_findings << QStringLiteral("\"%1\" and \"%2\" name the same section").arg(*seen, node.name());
        }
    }

    void checkEntry(const TreeNode &entry)
    {
        const QString &name = entry.name();
        const IniDocument &catalogue = m_catalogue.configIni().document();
        if (!catalogue.hasSection(name)) {
            m_findings << QStringLiteral("entry \"%1\" has no section").arg(name);
            return;
        }
        if (!catalogue.value(name, QStringLiteral("Img")))
            m_findings << QStringLiteral("entry \"%1\" has no \"Img\"").arg(name);
        checkDataFile(name, QStringLiteral("List"));
        checkDataFile(name, QStringLiteral("Memo"));

        const SiteFields site = m_entries.readStoredSiteFields(name);
        const QList<FieldKey> &siteKeys = siteFieldKeys();
        for (qsizetype i = 0; i < siteKeys.size(); ++i) {
            if (siteKeys[i].isProtected)
                checkReadable(site[i], QStringLiteral("entry \"%1\": %2").arg(name, siteKeys[i].key));
        }
        const QList<FieldKey> &keys = recordKeys(entry.image());
        int row = 0;
        m_entries.readStoredRecords(name, entry.image(), [&](EntryRecord &&record) {
            for (qsizetype i = 0; i < record.SubItems.size(); ++i) {
                if (keys[i + 1].isProtected)
                    checkReadable(record.SubItems[i],
                                  QStringLiteral("entry \"%1\", record %2: %3").arg(name).arg(row).arg(keys[i + 1].key));
            }
            ++row;
        });
    }

    void checkDataFile(const QString &entry, const QString &key)
    {
        if (m_catalogue.configIni().ReadString(entry, key, QString()).isEmpty())
            return;
        const QString path = m_entries.dataFilePath(entry, key);
        if (path.isEmpty() || !QFileInfo::exists(path))
            m_findings << QStringLiteral("entry \"%1\": its \"%2\" file %3 is missing")
                              .arg(entry, key, QDir::toNativeSeparators(path));
        else
            m_usedFiles.insert(QFileInfo(path).canonicalFilePath());
    }

    void checkReadable(const QString &stored, const QString &where)
    {
        if (!m_protection.reveal(stored).readable)
            m_findings << where + QStringLiteral(" cannot be decrypted");
    }

    void checkUnusedFiles()
    {
        const QDir folder(m_catalogue.configPath());
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            if (!m_usedFiles.contains(file.canonicalFilePath()))
                m_findings << QStringLiteral("data file %1 is used by no entry")
                                  .arg(QDir::toNativeSeparators(file.filePath()));
        }
    }

    Catalogue &m_catalogue;
    const ProtectedValues &m_protection;
    EntryStore m_entries;
    QStringList m_findings;
    QHash<IniDocument::FoldedName, QString> m_names; // the first spelling of each section name
    QSet<IniDocument::FoldedName> m_reported;
    QSet<QString> m_usedFiles;
};

} // namespace

QStringList checkDataFolder(Catalogue &catalogue, const ProtectedValues &protection)
{
    return FolderCheck(catalogue, protection).run();
}

} // namespace vantrel
