#include "folder_check.h"

#include "catalogue_keys.h"
#include "entry_content.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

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
        try {
            LoadConfig(m_catalogue, tree);
        } catch (const StoreError &error) {
            m_keys.unread << error.message();
            return {error.message()};
        }
        checkLaterCopies();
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
        m_keys.used.sort();
        return m_findings;
    }

    const FolderKeys &keys() const { return m_keys; }

private:
    void checkName(const TreeNode &node)
    {
        const IniDocument::FoldedName folded(node.name());
        const auto seen = m_names.constFind(folded);
        if (seen == m_names.constEnd()) {
            m_names.insert(folded, node.name());
        } else if (*seen == node.name()) {
            if (!m_reported.contains(folded))
                m_findings << Texts::tr("\"%1\" is listed more than once").arg(node.name());
            m_reported.insert(folded);
        } else {
            m_findings << Texts::tr("\"%1\" and \"%2\" name the same section").arg(*seen, node.name());
        }
    }

    void checkLaterCopies()
    {
        for (const IniDocument::LaterCopies &copy : m_catalogue.configIni().document().laterCopies()) {
            m_findings << (copy.lines.isEmpty()
                               ? Texts::tr("section \"%1\" stands more than once; only the first is read, a "
                                           "later copy holds no keys")
                                     .arg(copy.section)
                               : Texts::tr("section \"%1\" stands more than once; only the first is read, a "
                                           "later copy holds: %2")
                                     .arg(copy.section, copy.lines.join(QStringLiteral(", "))));
        }
    }

    void checkEntry(const TreeNode &entry)
    {
        const QString &name = entry.name();
        const IniDocument &catalogue = m_catalogue.configIni().document();
        if (!catalogue.hasSection(name)) {
            m_findings << Texts::tr("entry \"%1\" has no section").arg(name);
            return;
        }
        if (!catalogue.value(name, CatalogueKey::Img))
            m_findings << Texts::tr("entry \"%1\" has no \"Img\"").arg(name);
        checkDataFile(name, CatalogueKey::List);
        checkDataFile(name, CatalogueKey::Memo);

        QStringList site = m_entries.readStoredSiteFields(name);
        forEachProtected(siteFieldKeys(), 0, site, [&](const FieldKey &key, const QString &value) {
            checkReadable(value, Texts::tr("entry \"%1\": %2").arg(name, key.key));
        });
        const std::optional<EntryType> type = entry.entryType();
        if (!type || !isListType(*type))
            return;
        const QList<FieldKey> &keys = recordKeys(*type);
        int row = 0;
        try {
            m_entries.readStoredRecords(name, *type, [&](EntryRecord &&record) {
                forEachProtected(keys, 1, record.SubItems, [&](const FieldKey &key, const QString &value) {
                    checkReadable(
                        value,
                        Texts::tr("entry \"%1\", record %2: %3").arg(name, QString::number(row), key.key));
                });
                ++row;
            });
        } catch (const StoreError &error) {
            m_findings << Texts::tr("entry \"%1\": %2").arg(name, error.message());
            m_keys.unread << m_findings.last();
        }
    }

    void checkDataFile(const QString &entry, const QString &key)
    {
        const QString stored = m_catalogue.configIni().ReadString(entry, key, QString());
        if (stored.isEmpty())
            return;
        const QString path = m_catalogue.resolveStoredPath(stored);
        const QString native = QDir::toNativeSeparators(path);
        if (path.isEmpty()) {
            m_findings
                << Texts::tr("entry \"%1\": its \"%2\" file \"%3\" names no file").arg(entry, key, stored);
        } else if (!pathExists(path)) {
            // Data files are read from the data folder only; one left in an old folder must be
            // copied in.
            if (QDir::isAbsolutePath(stored) && QFileInfo::exists(stored))
                m_findings << Texts::tr("entry \"%1\": its \"%2\" file is at %3, outside the data folder: "
                                        "copy it to %4")
                                  .arg(entry, key, QDir::toNativeSeparators(stored), native);
            else
                m_findings
                    << Texts::tr("entry \"%1\": its \"%2\" file %3 is missing").arg(entry, key, native);
        } else {
            if (const std::optional<QString> reason = notRegularFile(path))
                m_findings
                    << Texts::tr("entry \"%1\": its \"%2\" file %3: %4").arg(entry, key, native, *reason);
            m_usedFiles.insert(QFileInfo(path).fileName());
        }
    }

    void checkReadable(const QString &stored, const QString &where)
    {
        if (ProtectedValues::isProtectedForm(stored)) {
            m_keys.anyProtected = true;
            const QString id = ProtectedValues::keyIdOf(stored);
            if (!id.isEmpty() && !m_keys.used.contains(id))
                m_keys.used.append(id);
        }
        if (!m_protection.reveal(stored).readable)
            m_findings << Texts::tr("%1 cannot be decrypted").arg(where);
    }

    void checkUnusedFiles()
    {
        const QDir folder(m_catalogue.configPath());
        for (const QFileInfo &file :
             folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (!m_usedFiles.contains(file.fileName()))
                m_findings << Texts::tr("data file %1 is used by no entry")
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
    FolderKeys m_keys;
};

} // namespace

QStringList checkDataFolder(Catalogue &catalogue, const ProtectedValues &protection)
{
    return FolderCheck(catalogue, protection).run();
}

FolderKeys folderKeys(Catalogue &catalogue, const ProtectedValues &protection)
{
    FolderCheck check(catalogue, protection);
    check.run();
    return check.keys();
}

KeyReadiness keyReadiness(Catalogue &catalogue, const ProtectedValues &protection)
{
    // A ring that cannot be read says why; it is not taken for an empty one.
    if (!protection.userKey().isEmpty())
        return KeyReadiness::Ready;
    return folderKeys(catalogue, protection).anyProtected ? KeyReadiness::Missing : KeyReadiness::MayCreate;
}

} // namespace vantrel
