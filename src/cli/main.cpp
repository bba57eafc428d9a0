// vantrel-cli: the account store from the command line, without a window. Reads as the window
// shows, and changes the store through the very operations the window's commands use.
#include "backup_commands.h"
#include "core_dumps.h"
#include "data_folder.h"
#include "folder_check.h"
#include "folder_lock.h"
#include "heap_reuse.h"
#include "ini_command.h"
#include "key_commands.h"
#include "passphrase_input.h"
#include "password_commands.h"
#include "read_commands.h"
#include "store_error.h"
#include "texts.h"
#include "write_commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <new>
#include <optional>

using namespace vantrel;
using namespace vantrel::cli;

namespace {

// One row of the table that dispatch() searches. The flags tell run() what to prepare before it
// calls the function, so a command finds the lock, the open key ring and the tree already in place
// and a new row needs no code in run().
struct Command
{
    QStringView name;
    // Both bounds are inclusive: set has 2 and 3, so it takes ENTRY KEY as well as ENTRY KEY
    // VALUE.
    qsizetype minArguments, maxArguments; // after the command's name
    // Decides how the store is opened and how long the folder's lock is held: to the end of the
    // command for ReadWrite, only until the store is built for ReadOnly.
    Catalogue::Use use;
    // Whether it works on the tree, read before it runs. check reads the catalogue itself, so it can
    // report one it cannot read.
    bool readsTree;
    // Whether it reads or writes passwords, and so needs the master passphrase of a sealed ring.
    bool usesKeys;
    // Its result becomes the exit code of the process. Failures leave it as exceptions, which
    // main() turns into a message and a code.
    int (*run)(AccountStore &store, const Invocation &invocation);
};

// Short forms that keep each row of the table on one line.
constexpr auto reading = Catalogue::Use::ReadOnly;
constexpr auto writing = Catalogue::Use::ReadWrite;

// Argument counts leave options out; the help text below names each command's arguments.
// check --passwords uses the keys as well; check alone says that the ring is sealed.
constexpr Command commands[] = {
    {u"tree", 0, 0, reading, true, false, tree},
    {u"show", 1, 1, reading, true, true, show},
    {u"check", 0, 0, reading, false, false, check},
    {u"export", 2, 2, reading, true, true, exportAccounts},
    {u"export-csv", 1, 1, reading, true, true, exportCsv},
    {u"add-group", 1, 1, writing, true, false, addGroup},
    {u"add-entry", 2, 2, writing, true, false, addEntry},
    {u"set", 2, 3, writing, true, true, setSiteField},
    {u"add-record", 1, 1, writing, true, true, addRecord},
    {u"rm-record", 2, 2, writing, true, true, removeRecord},
    {u"memo", 1, 1, writing, true, true, setMemo},
    {u"rename", 2, 2, writing, true, false, rename},
    {u"rm", 1, 1, writing, true, false, remove},
    {u"move", 1, 1, writing, true, false, move},
    {u"import", 2, 2, writing, true, true, importAccounts},
    {u"import-csv", 1, 1, writing, true, true, importCsv},
    {u"backups", 0, 0, reading, false, false, listBackups},
    {u"restore", 1, 1, writing, false, false, restoreBackup},
};

// In parts, so that each part of the help is laid out in its own language.
QString description()
{
    // Nothing here is derived from the table or from dispatch(), so a new command or a changed
    // argument count has to be entered in this text by hand.
    return Texts::tr("Reads and changes a Vantrel data folder. Exit code 0: done; 1: refused by a rule of "
                     "the store "
                     "(its message on standard error) or, for check, something found; 2: an error.\n\n") +
           Texts::tr(
               "Reading:\n"
               "  tree                        the groups and entries as JSON\n"
               "  show NAME                   one entry as JSON (--show-protected: passwords too)\n"
               "  check                       what is wrong with the data folder; exit code 1 when "
               "anything is\n"
               "  export ENTRY FILE           a general entry's rows as \"----\" lines (mode 0600; - for\n"
               "                              standard output)\n"
               "  export-csv FILE             every entry as CSV in KeePassXC's columns (mode 0600; - for\n"
               "                              standard output)\n"
               "  where                       the data folder in use\n"
               "  backups                     the daily backups in Backup/, newest first: name, tab, "
               "entries\n") +
           Texts::tr(
               "Changing (refused with exit code 2 while another program, such as the window, has the "
               "folder):\n"
               "  add-group NAME              a new last group\n"
               "  add-entry GROUP NAME --type site|bank|general|trade\n"
               "                              a new, empty entry at the end of GROUP\n"
               "  set ENTRY KEY [VALUE]       one of a site entry's 13 keys; without VALUE, standard "
               "input\n"
               "                              (one final line break removed); passwords only so\n"
               "  add-record ENTRY            a record from a JSON object on standard input, keys as "
               "show\n"
               "                              prints them, e.g. {\"名称\": \"QQ号\", \"帐号\": \"10001\", "
               "\"密码\": \"pw\"}\n"
               "  rm-record ENTRY INDEX       the record at INDEX (from 0, in list order)\n"
               "  memo ENTRY                  the memo, from standard input (empty input clears it)\n"
               "  rename NAME NEW             a group or an entry\n"
               "  rm NAME                     an entry, or a group with all its entries\n"
               "  move NAME --before OTHER    an entry before an entry, a group before a group\n"
               "  move NAME --into GROUP      an entry to the end of GROUP\n"
               "  import ENTRY FILE [--with-name]\n"
               "                              \"----\" lines (account----password, or with --with-name\n"
               "                              account----password----name) appended to a general entry\n"
               "  restore DATE                the backup DATE (as backups lists it) in place of "
               "Config.ini and\n"
               "                              Config/; the present state is kept as a backup first\n") +
           Texts::tr(
               "Keys and moving the data (a passphrase is read from the terminal without echo, or from "
               "the first\n"
               "line of standard input when that is not a terminal):\n"
               "  key list                    the keys of this user's key ring\n"
               "  key export FILE             the key ring, sealed with a passphrase (mode 0600)\n"
               "  key import FILE             adds the keys of such a file to the key ring\n"
               "  key passphrase [--remove]   sets or changes the master passphrase that seals the key "
               "ring (the\n"
               "                              new one asked twice), or removes it; with one set, every "
               "command\n"
               "                              that uses the keys first asks for it\n"
               "  backup FILE                 Config.ini, Config/ and the keys their passwords need, "
               "sealed\n"
               "  restore FILE DIR            unpacks such a file into the empty folder DIR, keys to the "
               "ring\n") +
           Texts::tr("Moving in, and passwords:\n"
                     "  import-csv FILE [--group NAME]\n"
                     "                              a CSV export of KeePassXC, Bitwarden, Chrome, Edge, "
                     "Firefox or\n"
                     "                              Vantrel, as new groups (rows without a group into NAME, "
                     "default\n"
                     "                              导入); exit code 1 when rows were left out, as listed\n"
                     "  check --passwords           weak, reused and empty passwords, by where they are\n"
                     "  generate [--length N] [--no-symbols] [--no-digits] [--no-upper] [--no-lower]\n"
                     "           [--no-lookalikes] [--words N]\n"
                     "                              a new password (20 characters of every kind unless "
                     "told), or a\n"
                     "                              passphrase of N words\n") +
           Texts::tr(
               "Any profile file:\n"
               "  ini FILE get SECTION KEY [DEFAULT] | set SECTION KEY VALUE | sections | keys SECTION\n"
               "      | erase SECTION [KEY]");
}

// A change never makes a new key while the folder's passwords wait for one that is elsewhere: the
// folder would end up split between two keys. There is no one to ask, so the change is refused.
void allowFirstKey(AccountStore &store)
{
    // A sealed ring not opened makes no key: the command uses none.
    if (!store.protection().userKey().isUnlocked())
        return;
    // Ready needs nothing, MayCreate gives the ring leave to make a key when the command first
    // needs one, and Missing throws. As run() calls this before the command's function, a throw
    // here comes before that function has written anything.
    switch (store.keyReadiness()) {
    case KeyReadiness::Ready:
        return;
    case KeyReadiness::MayCreate:
        store.protection().userKey().allowNewKey();
        return;
    // The message names the missing keys on one line, separated by commas, and then gives each
    // entry of skippedFiles() a line of its own, since a skipped file may be where the key was
    // expected.
    case KeyReadiness::Missing:
        throw CliError{
            (QStringList{
                 Texts::tr("the passwords of this folder are protected with the key %1, which is not in "
                           "the key folder %2; restore it first (vantrel-cli key import FILE, or "
                           "the window's 主菜单 > 恢复密钥…). Nothing was changed.")
                     .arg(store.missingKeys().join(QStringLiteral(", ")),
                          QDir::toNativeSeparators(store.protection().userKey().folder()))} +
             store.protection().userKey().skippedFiles())
                .join(u'\n')};
    }
}

// Prepares the store for one row of the table, then runs it. The order matters: folder, lock,
// store, passphrase, tree, leave for a first key, command. Each step throws to stop the rest. The
// lock is declared before the store, so on the way out the store is destroyed first, while a write
// command still holds the lock.
int run(const Command &command, const Invocation &invocation)
{
    // A mistyped --dir ends here, with the path in the message, before a lock or a store is made
    // for it.
    if (!QFileInfo(invocation.folder).isDir())
        throw CliError{Texts::tr("there is no folder %1").arg(QDir::toNativeSeparators(invocation.folder))};
    // One writer per folder: a write command waits for no one, and changes nothing the window holds.
    // A reader takes the lock only to finish what an interrupted change left.
    std::optional<FolderLock> lock(std::in_place, invocation.folder);
    // The lock is broken only when it names another host and the user asked for it; with no such
    // host --break-lock changes nothing. A failed attempt stops read commands too, because the
    // option was given for a purpose that was not met.
    if (invocation.breakLock && !lock->otherHost().isEmpty() && !lock->breakOtherHostLock())
        throw CliError{otherHostText(lock->otherHost())};
    // The refusal is asked for in both cases but stops only a write. While the window has the
    // folder, tree still runs and rename ends with this message.
    if (const std::optional<QString> refusal = lock->writeRefusal();
        refusal && command.use == Catalogue::Use::ReadWrite)
        throw CliError{*refusal};
    // Built while the lock is held, for readers as well. The key ring comes from the user's
    // default place and not from --dir, so the same ring serves whichever folder is named.
    AccountStore store(invocation.folder, command.use, UserKey::defaultFolder());
    // From here a reader holds up no one, not even while it waits for the passphrase below. A
    // write command keeps the lock through that wait and until its function has returned.
    if (command.use == Catalogue::Use::ReadOnly)
        lock.reset();
    // Before the command reads its own input, which follows the passphrase's line.
    if (command.usesKeys || (command.name == u"check" && invocation.passwords))
        unlockRing(store.protection().userKey(), masterPassphrasePrompt());
    // Commands with readsTree false get a store whose tree is not loaded. Of these, check
    // --passwords loads it itself in passwordHealth().
    if (command.readsTree)
        store.loadTree();
    // A change that protects no value makes no key, so it does not read the ring for one.
    if (command.use == Catalogue::Use::ReadWrite && command.usesKeys)
        allowFirstKey(store);
    // The only call of a table function, reached when every step above has passed.
    return command.run(store, invocation);
}

// Picks the command by its name and its number of arguments together. Those that do not go through
// run(), and so open no store here and take no lock, are tried first; the table comes after them.
// A name with a wrong count matches nothing and ends in the error at the bottom.
int dispatch(const QString &name, const Invocation &invocation)
{
    // Options are not counted, as the parser has already taken them out: import ENTRY FILE
    // --with-name has a count of 2.
    const qsizetype count = invocation.arguments.size();
    // Two are needed at least, the file and what to do with it. The upper end is open because the
    // count depends on the verb, as in get SECTION KEY DEFAULT.
    if (name == u"ini" && count >= 2)
        return ini(invocation);
    // No count is tested, so key() also receives a bare "key" with an empty list and must not take
    // a first argument for granted.
    if (name == u"key")
        return key(invocation);
    if (name == u"backup" && count == 1)
        return backupData(invocation);
    // The count tells the two restores apart. restore FILE DIR has 2 and unpacks an archive here;
    // restore DATE has 1, falls through to the table and puts a daily backup back.
    if (name == u"restore" && count == 2)
        return restoreData(invocation);
    if (name == u"generate" && count == 0)
        return generate(invocation);
    // Prints the path whether or not such a folder exists, so it also answers where the data would
    // be. A relative --dir is completed from the current directory.
    if (name == u"where" && count == 0) {
        printLine(QDir(invocation.folder).absolutePath(), stdout);
        return 0;
    }
    // The first row that fits is used. A name may therefore stand in more than one row only if the
    // argument ranges do not overlap.
    for (const Command &command : commands) {
        if (name == command.name && count >= command.minArguments && count <= command.maxArguments)
            return run(command, invocation);
    }
    // The name is empty when no positional argument was given, since main() passes value(0) of an
    // empty list. Otherwise the words are repeated as they were understood, without the options:
    // "show" alone gives "wrong arguments: show".
    throw CliError{name.isEmpty() ? Texts::tr("no command given; try --help")
                                  : Texts::tr("unknown command or wrong arguments: %1; try --help")
                                        .arg((QStringList{name} + invocation.arguments).join(u' '))};
}

} // namespace

// Sets the process up, turns the command line into an Invocation and hands it to dispatch(). Every
// exception expected from a command ends here as one message on standard error and an exit code,
// so standard output carries only what a command prints.
int main(int argc, char *argv[])
{
    // Before anything holds a password: show, export and backup decrypt them.
    forbidCoreDumps();
    keepFreedHeapForReuse();
    // Has to exist before the parser reads arguments() and before applicationDirPath() is asked
    // for the default folder.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-cli"));
    // Chinese for a user whose locale is Chinese; the English it is written in for anyone else.
    installTexts(app, QLocale::system());

    // Everything given to the parser is translated at the moment it is built, so this part has to
    // stay after installTexts().
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    // Only declares the option. parse() does not act on it as process() would, so it is looked for
    // by hand below.
    const QCommandLineOption helpOption = parser.addHelpOption();
    // The last argument, the value's name, is what makes an option take a value; options without
    // one, such as --show-protected, are plain switches.
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        Texts::tr("The folder that holds Config.ini (default: this program's folder for a portable copy, "
                  "the user's data folder for an installed one; see where)."),
        QStringLiteral("DIR"));
    const QCommandLineOption showProtectedOption(QStringLiteral("show-protected"),
                                                 Texts::tr("show: print passwords instead of ******."));
    const QCommandLineOption typeOption(QStringLiteral("type"), Texts::tr("add-entry: the entry's type."),
                                        QStringLiteral("TYPE"));
    const QCommandLineOption beforeOption(QStringLiteral("before"), Texts::tr("move: the node to go before."),
                                          QStringLiteral("OTHER"));
    const QCommandLineOption intoOption(QStringLiteral("into"), Texts::tr("move: the group to go into."),
                                        QStringLiteral("GROUP"));
    const QCommandLineOption withNameOption(QStringLiteral("with-name"),
                                            Texts::tr("import: lines carry a name after the password."));
    const QCommandLineOption breakLockOption(
        QStringLiteral("break-lock"),
        Texts::tr(
            "Take over the lock a program on another computer left, when none there has the folder open."));
    const QCommandLineOption removeOption(QStringLiteral("remove"),
                                          Texts::tr("key passphrase: remove the master passphrase."));
    // The parser knows one set of options for the whole program and does not tie them to a
    // command. tree --group X is accepted, and tree does not look at the group.
    parser.addOptions({dirOption, showProtectedOption, typeOption, beforeOption, intoOption, withNameOption,
                       breakLockOption, removeOption});
    const QCommandLineOption groupOption(QStringLiteral("group"),
                                         Texts::tr("import-csv: the group of rows that name none."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption passwordsOption(QStringLiteral("passwords"),
                                             Texts::tr("check: weak, reused and empty passwords."));
    // Kept as text here and in the Invocation. generate() turns it into a number and checks the
    // range, so a bad value is reported as a CliError like other errors.
    const QCommandLineOption lengthOption(QStringLiteral("length"), Texts::tr("generate: the length."),
                                          QStringLiteral("N"));
    const QCommandLineOption wordsOption(
        QStringLiteral("words"), Texts::tr("generate: a passphrase of N words."), QStringLiteral("N"));
    const QCommandLineOption noUpperOption(QStringLiteral("no-upper"),
                                           Texts::tr("generate: no capital letters."));
    const QCommandLineOption noLowerOption(QStringLiteral("no-lower"),
                                           Texts::tr("generate: no small letters."));
    const QCommandLineOption noDigitsOption(QStringLiteral("no-digits"), Texts::tr("generate: no digits."));
    const QCommandLineOption noSymbolsOption(QStringLiteral("no-symbols"),
                                             Texts::tr("generate: no symbols."));
    const QCommandLineOption noLookalikesOption(QStringLiteral("no-lookalikes"),
                                                Texts::tr("generate: none of 0 O 1 l I |."));
    parser.addOptions({groupOption, passwordsOption, lengthOption, wordsOption, noUpperOption, noLowerOption,
                       noDigitsOption, noSymbolsOption, noLookalikesOption});
    // Serves the help text only: the parser does not enforce positional arguments, and dispatch()
    // does the counting.
    parser.addPositionalArgument(QStringLiteral("command"), Texts::tr("One of the commands above."));
    // process() would end with exit code 1, which tells a refusal by the store's rules.
    if (!parser.parse(QCoreApplication::arguments())) {
        // Reached for an option that is not declared or one that lacks its value, such as --length
        // at the end of the line.
        printLine(QStringLiteral("vantrel-cli: ") + parser.errorText(), stderr);
        return exitError;
    }
    // showHelp() prints the help and ends the process, so nothing below runs. As parsing comes
    // first, --help beside an unknown option gives the error instead.
    if (parser.isSet(helpOption))
        parser.showHelp(0);

    // A lone "-" counts as positional, which lets export ENTRY - name standard output. Words after
    // "--" are positional too, so a value that begins with a dash can be passed that way.
    const QStringList arguments = parser.positionalArguments();
    Invocation invocation;
    // For rename A B this leaves A and B; the command's name goes to dispatch() separately. With
    // no arguments at all mid(1) gives an empty list.
    invocation.arguments = arguments.mid(1);
    // The window's rule: beside the program for a portable copy, in the user's data folder when installed.
    invocation.folder = parser.isSet(dirOption) ? parser.value(dirOption)
                                                : dataFolderFor(QCoreApplication::applicationDirPath());
    // value() is empty for an option that was not given, so for these text options "absent" and
    // "given as empty" look the same to a command.
    invocation.type = parser.value(typeOption);
    invocation.before = parser.value(beforeOption);
    invocation.into = parser.value(intoOption);
    invocation.withName = parser.isSet(withNameOption);
    invocation.showProtected = parser.isSet(showProtectedOption);
    invocation.breakLock = parser.isSet(breakLockOption);
    invocation.remove = parser.isSet(removeOption);
    invocation.group = parser.value(groupOption);
    // Read in two places: run() unlocks the ring because of it, and check() then goes to
    // passwordHealth().
    invocation.passwords = parser.isSet(passwordsOption);
    invocation.length = parser.value(lengthOption);
    invocation.words = parser.value(wordsOption);
    // The switches take a kind away while the fields say that it is wanted, hence the negation.
    // With no switch given all four kinds are on.
    invocation.characterKinds.upper = !parser.isSet(noUpperOption);
    invocation.characterKinds.lower = !parser.isSet(noLowerOption);
    invocation.characterKinds.digits = !parser.isSet(noDigitsOption);
    invocation.characterKinds.symbols = !parser.isSet(noSymbolsOption);
    // Not negated, because this field is itself worded as an exclusion and is off unless asked
    // for.
    invocation.characterKinds.noLookalikes = parser.isSet(noLookalikesOption);
    try {
        // value(0) gives an empty string for an empty list, where indexing would be out of range;
        // dispatch() has a message for that case.
        return dispatch(arguments.value(0), invocation);
    } catch (const Refusal &refusal) {
        // Printed as the store words it, without the program's name in front, and with its own
        // exit code. A script can thus tell a broken rule from a command that could not be carried
        // out.
        printLine(refusal.message, stderr);
        return exitRefused;
    } catch (const CliError &error) {
        // Errors found on the command line's own side: arguments, the folder and its lock,
        // passphrases, an export's target.
        printLine(QStringLiteral("vantrel-cli: ") + error.message, stderr);
        return exitError;
    } catch (const StoreError &error) {
        printLine(QStringLiteral("vantrel-cli: ") + error.message(), stderr);
        return exitError;
    } catch (const std::bad_alloc &) {
        // Writes are whole or not at all, so running out of memory leaves the folder as it was.
        printLine(QStringLiteral("vantrel-cli: ") + Texts::tr("there is not enough memory for this command"),
                  stderr);
        return exitError;
    }
}
