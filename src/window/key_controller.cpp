/*
 * Carries out the key and data commands of the main menu as a series of questions. Each command
 * gets a path and a passphrase from fileToWrite() or fileToRead(), ends quietly when the user
 * gives up, passes both on to the backup or archive functions and reports the result in a message.
 * Besides that it warns about keys the ring lacks and about keys kept in files. A flag for each of
 * the two warnings, shared by the ways that lead to it, holds it to one showing in the life of the
 * object.
 */
#include "key_controller.h"

#include "account_store.h"
#include "data_archive.h"
#include "entry_edit_session.h"
#include "key_backup.h"
#include "prompter.h"
#include "undecryptable_text.h"
#include "window_services.h"

#include <QDir>

namespace vantrel {

namespace {

const QString keyFilter = u"密钥备份 (*.vkeys);;所有文件 (*)"_qs;
const QString dataFilter = u"全部资料 (*.vdata);;所有文件 (*)"_qs;
const QString keySuffix = u"vkeys"_qs;
const QString dataSuffix = u"vdata"_qs;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

KeyController::KeyController(AccountStore &store, WindowServices &services, EntryEditSession &session,
                             QObject *parent)
    : QObject(parent), m_store(store), m_services(services), m_session(session)
{
    // Each entry shown brings the check again with the key ids that protection reports missing, so
    // the warning appears at the first entry that needs an absent key.
    connect(&session, &EntryEditSession::entryShown, this,
            [this] { noticeMissingKeys(m_store.protection().missingKeyIds()); });
}

std::optional<KeyController::SealedFile>
KeyController::fileToWrite(const QString &caption, const QString &filter, const QString &suffix)
{
    Prompter &prompter = m_services.prompter();
    const QString path = prompter.saveFileName(caption, filter, suffix);
    // An empty path means the user gave up, and the passphrase is then not asked for. An empty
    // passphrase ends it too, so a SealedFile from here has both parts filled.
    if (path.isEmpty())
        return std::nullopt;
    const QString passphrase = prompter.newPassphrase(caption, u"保护此文件的口令："_qs);
    if (passphrase.isEmpty())
        return std::nullopt;
    return SealedFile{path, passphrase};
}

std::optional<KeyController::SealedFile> KeyController::fileToRead(const QString &caption,
                                                                   const QString &filter)
{
    Prompter &prompter = m_services.prompter();
    const QString path = prompter.openFileName(caption, filter);
    if (path.isEmpty())
        return std::nullopt;
    const QString passphrase = prompter.passwordBox(caption, u"此文件的口令："_qs);
    if (passphrase.isEmpty())
        return std::nullopt;
    return SealedFile{path, passphrase};
}

void KeyController::KeyBackupClick()
{
    UserKey &ring = m_store.protection().userKey();
    // Comes before the questions, so that a ring with nothing to export is noticed before the user
    // has picked a file and thought up a passphrase.
    requireKeysToExport(ring);
    const std::optional<SealedFile> file = fileToWrite(u"密钥备份"_qs, keyFilter, keySuffix);
    if (!file)
        return;
    exportKeys(ring, file->path, file->passphrase);
    m_services.Msg(u"密钥已备份到：\r\n"_qs + native(file->path));
}

void KeyController::KeyRestoreClick()
{
    const std::optional<SealedFile> file = fileToRead(u"恢复密钥"_qs, keyFilter);
    if (!file)
        return;
    const KeysAdded outcome = importKeys(m_store.protection().userKey(), file->path, file->passphrase);
    m_services.Msg(u"已恢复 %1 个密钥，%2 个原已存在。重新选择项目即可看到密码。"_qs.arg(outcome.added.size())
                       .arg(outcome.alreadyHeld.size()));
}

void KeyController::DataExportClick()
{
    const std::optional<SealedFile> file = fileToWrite(u"导出全部资料"_qs, dataFilter, dataSuffix);
    if (!file)
        return;
    const ArchiveSummary summary =
        writeDataArchive(m_store.catalogue(), m_store.protection(), file->path, file->passphrase);
    QString text = u"已导出 %1 个文件和 %2 个密钥到：\r\n"_qs.arg(summary.files).arg(summary.keyIds.size()) +
                   native(file->path);
    // Missing keys do not stop the export. The message names them, because the passwords under
    // them stay unreadable wherever the archive is taken.
    if (!summary.missingKeyIds.isEmpty())
        text += u"\r\n\r\n本机缺少密钥 %1，它保护的密码在别处也无法读取。"_qs.arg(
            summary.missingKeyIds.join(u", "));
    m_services.Msg(text);
}

// Only into this program's folder, and only while it holds no data: nothing is ever overwritten.
void KeyController::DataImportClick()
{
    const QString folder = m_store.catalogue().appPath();
    // Tested before changeTree() and before any question, so a refusal leaves the session and the
    // tree alone.
    if (holdsData(folder)) {
        m_services.Msg(u"本程序目录已有资料。全部资料只能导入尚无资料的程序目录：\r\n"_qs + native(folder));
        return;
    }
    // The function answers false when the user gives up and true only after the files are restored
    // and the tree is loaded from them; loadTree() has to follow the restoring, or it would read
    // the folder as it was.
    const bool imported = m_session.changeTree([&] {
        const std::optional<SealedFile> file = fileToRead(u"导入全部资料"_qs, dataFilter);
        if (!file)
            return false;
        const ArchiveSummary summary =
            restoreDataArchive(file->path, file->passphrase, folder, m_store.protection().userKey());
        m_store.loadTree();
        m_services.Msg(u"已导入 %1 个文件和 %2 个密钥。"_qs.arg(summary.files).arg(summary.keyIds.size()));
        return true;
    });
    // Emitted after changeTree() has returned, so receivers act on the new tree once the change is
    // over.
    if (imported)
        emit treeReloaded();
}

void KeyController::noticeMissingCatalogueKeys()
{
    // The two quick ways out come first; the tree is walked only when the warning is still due and
    // the ring lacks a key named in the data.
    if (m_missingKeysNoticed || m_store.ringHoldsEveryNamedKey())
        return;
    QStringList siteEntries;
    m_store.tree().forEachNode([&](const TreeNode &node) {
        if (node.entryType() == EntryType::Site)
            siteEntries.append(node.name());
    });
    noticeMissingKeys(m_store.entries().siteKeyIds(siteEntries));
}

void KeyController::noticeMissingKeys(const QStringList &needed)
{
    if (m_missingKeysNoticed)
        return;
    const QStringList held = m_store.protection().userKey().ids();
    QStringList missing;
    for (const QString &id : needed) {
        // Each missing id is listed once: for needed ids A, B, A with B in the ring, the list is
        // just A.
        if (!held.contains(id) && !missing.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        return;
    // Set before the message opens, so a call that arrives while it is on screen does not bring a
    // second one. It stays unset when nothing is missing, and a later entry can still cause the
    // warning.
    m_missingKeysNoticed = true;
    missing.sort();
    const std::optional<QString> keyringFailure = m_store.protection().userKey().keyringFailure();
    const QString keyring =
        keyringFailure ? u"系统密钥环没有交出密钥：%1\r\n\r\n"_qs.arg(*keyringFailure) : QString();
    // The numbers follow the order of the arguments, not their place in the text: %4 is the
    // keyring's failure, empty when there was none. Passing all four in one arg() call keeps a
    // percent sign in a path from being taken for a placeholder.
    m_services.Msg(u"本资料的部分密码用以下密钥保护，但本机的密钥环中没有它：\r\n%1\r\n\r\n"
                   u"%4密钥文件存放在：\r\n%2\r\n\r\n"
                   u"在恢复密钥之前，这些密码显示为“%3”，保存时原样保留。"
                   u"请用 主菜单 > “恢复密钥…” 从密钥备份恢复。"_qs.arg(
                       missing.join(u", "), native(m_store.protection().userKey().folder()),
                       undecryptableText, keyring));
}

void KeyController::noticeKeysInFiles()
{
    if (m_keysInFilesNoticed)
        return;
    // Without a reason the flag stays unset, so a later call asks the ring again.
    const std::optional<QString> why = m_store.protection().userKey().keptInFilesBecause();
    if (!why)
        return;
    m_keysInFilesNoticed = true;
    m_services.Msg(
        u"本机没有可用的系统密钥环（Secret Service），保护密码的密钥保存在文件中：\r\n%1\r\n\r\n"
        u"这些文件只有您能读取，但任何人拿到它们的副本（备份盘、同步的文件夹、未加密的磁盘）"
        u"就能读出全部密码。有系统密钥环的桌面（GNOME 密钥环、KWallet）会在下次启动时把密钥移入其中。"
        u"若有意使用文件，请设置环境变量 VANTREL_KEY_STORE=file，此提示便不再出现。\r\n\r\n"
        u"原因：%2"_qs.arg(native(m_store.protection().userKey().folder()), *why));
}

} // namespace vantrel
