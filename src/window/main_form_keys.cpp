// The key ring and the whole data in the window: backup and restore of the keys, export and import
// of everything, and the notice when passwords need a key that is not here.
#include "data_archive.h"
#include "entry_content.h"
#include "key_backup.h"
#include "labeled_edit.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "prompter.h"
#include "record_table_model.h"

#include <QDir>

namespace vantrel {

namespace {

// Moves keys and the whole data between this program and passphrase-protected files, and handles
// stored passwords whose key is not held here. Each command asks for a path, then a passphrase,
// and does its work last, so an empty answer to either ends it before a file is written or read
// in. For passwords that cannot be read, m_undecryptable links an editor to its stored text, which
// the record code takes in place of the placeholder when it collects the editors.
const QString keyFilter = u"密钥备份 (*.vkeys)"_qs;
const QString dataFilter = u"全部资料 (*.vdata)"_qs;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// An empty result means stop: the first answer was empty, or the second differed from it. The user
// is told only of the difference, so callers return without a message of their own.
QString TMainForm::newPassphrase(const QString &caption)
{
    const QString first = m_prompter.passwordBox(caption, u"请输入保护此文件的口令："_qs);
    if (first.isEmpty())
        return {};
    if (m_prompter.passwordBox(caption, u"请再次输入口令："_qs) != first) {
        Msg(u"两次输入的口令不一致，未写入任何文件。"_qs);
        return {};
    }
    return first;
}

QString TMainForm::passphrase(const QString &caption)
{
    return m_prompter.passwordBox(caption, u"请输入此文件的口令："_qs);
}

void TMainForm::KeyBackupClick()
{
    // Comes before the dialogs and returns nothing that is read here, so only an exception from it
    // can end the command.
    requireKeysToExport(m_protection.userKey());
    const QString caption = u"密钥备份"_qs;
    const QString path = m_prompter.saveFileName(caption, keyFilter);
    if (path.isEmpty())
        return;
    const QString secret = newPassphrase(caption);
    if (secret.isEmpty())
        return;
    exportKeys(m_protection.userKey(), path, secret);
    Msg(u"密钥已备份到：\r\n"_qs + native(path));
}

void TMainForm::KeyRestoreClick()
{
    const QString caption = u"恢复密钥"_qs;
    const QString path = m_prompter.openFileName(caption, keyFilter);
    if (path.isEmpty())
        return;
    const QString secret = passphrase(caption);
    if (secret.isEmpty())
        return;
    const KeysAdded outcome = importKeys(m_protection.userKey(), path, secret);
    Msg(u"已恢复 %1 个密钥，%2 个原已存在。重新选择项目即可看到密码。"_qs.arg(outcome.added.size())
            .arg(outcome.alreadyHeld.size()));
}

void TMainForm::DataExportClick()
{
    const QString caption = u"导出全部资料"_qs;
    const QString path = m_prompter.saveFileName(caption, dataFilter);
    if (path.isEmpty())
        return;
    const QString secret = newPassphrase(caption);
    if (secret.isEmpty())
        return;
    const ArchiveSummary summary = writeDataArchive(*m_catalogue, m_protection, path, secret);
    // The path is appended after both counts are filled in, so a "%1" within a folder name is not
    // taken for a place marker.
    QString text = u"已导出 %1 个文件和 %2 个密钥到：\r\n"_qs.arg(summary.files).arg(summary.keyIds.size()) +
                   native(path);
    if (!summary.missingKeyIds.isEmpty())
        text += u"\r\n\r\n本机缺少密钥 %1，它保护的密码在别处也无法读取。"_qs.arg(
            summary.missingKeyIds.join(u", "));
    Msg(text);
}

// Only into this program's folder, and only while it holds no data: nothing is ever overwritten.
void TMainForm::DataImportClick()
{
    const QString folder = m_catalogue->appPath();
    if (holdsData(folder)) {
        Msg(u"本程序目录已有资料。全部资料只能导入尚无资料的程序目录：\r\n"_qs + native(folder));
        return;
    }
    const QString caption = u"导入全部资料"_qs;
    const QString path = m_prompter.openFileName(caption, dataFilter);
    if (path.isEmpty())
        return;
    const QString secret = passphrase(caption);
    if (secret.isEmpty())
        return;
    const ArchiveSummary summary = restoreDataArchive(path, secret, folder, m_protection.userKey());
    // The files on disk have just been replaced under the window, so its state is read from them
    // again.
    LoadConfig();
    Msg(u"已导入 %1 个文件和 %2 个密钥。"_qs.arg(summary.files).arg(summary.keyIds.size()));
}

QStringList TMainForm::catalogueKeyIds() const
{
    QStringList siteEntries;
    m_tree.forEachNode([&](const TreeNode &node) {
        if (node.level() == 1 && node.image() == EntryType::Site)
            siteEntries.append(node.name());
    });
    return m_entries->siteKeyIds(siteEntries);
}

void TMainForm::noticeMissingKeys(const QStringList &needed)
{
    if (m_missingKeysNoticed)
        return;
    const QStringList held = m_protection.userKey().ids();
    QStringList missing;
    for (const QString &id : needed) {
        // The second test drops repeats: with A held, a needed list of B, A, B leaves just B.
        if (!held.contains(id) && !missing.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        return;
    // Set only once something is missing, so earlier calls that found nothing do not use up the
    // single notice.
    m_missingKeysNoticed = true;
    missing.sort();
    Msg(u"本资料的部分密码用以下密钥保护，但本机的密钥目录中没有它：\r\n%1\r\n\r\n"
        u"密钥文件存放在：\r\n%2\r\n\r\n"
        u"在恢复密钥之前，这些密码显示为“%3”，保存时原样保留。"
        u"请用 主菜单 > “恢复密钥…” 从密钥备份恢复。"_qs.arg(
            missing.join(u", "), native(m_protection.userKey().folder()), undecryptableText));
}

// The editor is made read-only because text typed over the placeholder would be ignored in favour
// of the stored text.
void TMainForm::showUndecryptable(LabeledEdit &editor, const QString &stored)
{
    m_undecryptable.insert(&editor, stored);
    editor.setText(undecryptableText.toString());
    editor.setReadOnly(true);
}

void TMainForm::clearUndecryptable()
{
    // The editors must be unlocked before the map is emptied, as it is the only list of them here.
    // The placeholder stays in each editor until the caller overwrites or clears it.
    for (auto editor = m_undecryptable.keyBegin(); editor != m_undecryptable.keyEnd(); ++editor)
        (*editor)->setReadOnly(false);
    m_undecryptable.clear();
}

} // namespace vantrel
