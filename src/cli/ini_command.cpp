/*
 * Runs one action of a table on a profile file, chosen by the second argument and checked against
 * the table's argument counts. Reading, and writing to files elsewhere, goes straight to the file.
 * Setting or erasing in a file inside the data folder takes a longer way, with the folder's lock,
 * a check for password keys and a backup hook before the same action runs.
 */
#include "ini_command.h"

#include "data_folder.h"
#include "field_keys.h"
#include "folder_lock.h"
#include "profile_file.h"
#include "texts.h"

#include <algorithm>

namespace vantrel::cli {

namespace {

struct IniAction
{
    QStringView name;
    // Both bounds are inclusive: "get FILE SECTION KEY" leaves 2 arguments, and a default value
    // makes it 3.
    qsizetype minArguments, maxArguments; // after the action's name
    int (*run)(ProfileFile &file, const QStringList &arguments);
};

constexpr IniAction iniActions[] = {
    {u"get", 2, 3,
     [](ProfileFile &file, const QStringList &a) {
         // Without a third argument a.value(2) is an empty string, which then serves as the
         // default.
         printLine(file.ReadString(a[0], a[1], a.value(2)), stdout);
         return 0;
     }},
    {u"set", 3, 3,
     [](ProfileFile &file, const QStringList &a) {
         file.WriteString(a[0], a[1], a[2]);
         return 0;
     }},
    {u"sections", 0, 0,
     [](ProfileFile &file, const QStringList &) {
         printJson(file.ReadSections());
         return 0;
     }},
    {u"keys", 1, 1,
     [](ProfileFile &file, const QStringList &a) {
         printJson(file.ReadSection(a[0]));
         return 0;
     }},
    {u"erase", 1, 2,
     [](ProfileFile &file, const QStringList &a) {
         // One argument erases the whole section, two only the key in it.
         if (a.size() == 1)
             file.EraseSection(a[0]);
         else
             file.DeleteKey(a[0], a[1]);
         return 0;
     }},
};

bool isPasswordKey(const QString &key)
{
    // Only the key's name is compared, letter case aside, and not its section. A name that is
    // protected in one kind of entry is therefore refused throughout the data folder.
    const auto holds = [&key](const QList<FieldKey> &keys) {
        return std::any_of(keys.begin(), keys.end(), [&key](const FieldKey &field) {
            return field.isProtected && foldedEqual(field.key, key);
        });
    };
    return holds(siteFieldKeys()) || holds(recordKeys(EntryType::General)) ||
           holds(recordKeys(EntryType::Bank)) || holds(recordKeys(EntryType::Trade));
}

// A write into the data folder's own files is a write of the store: under its lock, after the
// day's backup, and never of a password in the clear.
int changeStoreFile(const Invocation &invocation, const IniAction &action, const QStringList &rest)
{
    // Declared first and so released last, after the file and the store are gone.
    const FolderLock lock(invocation.folder);
    if (const std::optional<QString> refusal = lock.writeRefusal())
        throw CliError{*refusal};
    if (action.name == u"set" && isPasswordKey(rest[1]))
        throw CliError{Texts::tr("%1 holds a password, which ini would store in the clear: use set ENTRY KEY "
                                 "(standard input) or add-record. Nothing was changed.")
                           .arg(rest[1])};
    // Opened only once the lock and the key have passed, so a refused command does not get this
    // far.
    AccountStore store(invocation.folder, Catalogue::Use::ReadWrite, UserKey::defaultFolder());
    ProfileFile file(invocation.arguments[0]);
    // The hook holds a reference to the store, which must outlive the file; the order of the
    // declarations sees to that.
    file.setBeforeWrite([&store] { store.catalogue().backup().beforeWrite(); });
    return action.run(file, rest);
}

} // namespace

int ini(const Invocation &invocation)
{
    const QStringList &arguments = invocation.arguments;
    // The caller must pass at least the file and the action, since arguments[1] is read below
    // without a check. Here rest is what follows these two, and may be empty.
    const QStringList rest = arguments.mid(2);
    for (const IniAction &action : iniActions) {
        if (arguments[1] != action.name)
            continue;
        // A wrong count leaves the loop for the usage error: "erase FILE" gives 0 arguments where
        // at least 1 is needed.
        if (rest.size() < action.minArguments || rest.size() > action.maxArguments)
            break;
        // A new action that writes must be added here, or it would change the store's files
        // without lock and backup.
        const bool writes = action.name == u"set" || action.name == u"erase";
        if (writes && isInsideFolder(invocation.folder, arguments[0]))
            return changeStoreFile(invocation, action, rest);
        ProfileFile file(arguments[0]);
        return action.run(file, rest);
    }
    throw CliError{
        Texts::tr("ini takes FILE and get, set, sections, keys or erase with their arguments; try --help")};
}

} // namespace vantrel::cli
