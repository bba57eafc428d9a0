/*
 * Carries out the commands that change the store. Each function finds its node by the names in
 * invocation.arguments, checks the request, and hands the change to the store's TreeEditor or
 * EntryStore. A request that fails a check leaves as a CliError or a Refusal instead of a return
 * value. Edits inside an entry share editContent, which loads the whole content, changes it in
 * memory and saves it. The arguments are indexed without a count check, so the caller must have
 * verified their number.
 */
#include "write_commands.h"

#include "account_lines.h"
#include "csv_import.h"
#include "entry_content.h"
#include "record_json.h"
#include "record_rules.h"
#include "text_file.h"
#include "texts.h"
#include "tree_editor.h"

#include <algorithm>

namespace vantrel::cli {

namespace {

// Turns the editor's verdict into control flow: a caller gets past this only with Accepted.
// addEntry depends on that, because it dereferences the new node right after.
void requireAccepted(NameCheck check)
{
    if (check != NameCheck::Accepted)
        throw Refusal{refusalNotice(check)};
}

// The match is exact and case-sensitive: "bank" is taken, while "Bank" or an empty name ends in
// the error.
EntryType entryType(const QString &name)
{
    static const QList<std::pair<QString, EntryType>> types = {{u"site"_qs, EntryType::Site},
                                                               {u"bank"_qs, EntryType::Bank},
                                                               {u"general"_qs, EntryType::General},
                                                               {u"trade"_qs, EntryType::Trade}};
    for (const auto &[typeName, type] : types) {
        if (name == typeName)
            return type;
    }
    throw CliError{Texts::tr("--type must be site, bank, general or trade")};
}

// A value piped in ends with the line break of its last line (CR LF, LF or an old Mac's CR),
// which is no part of the value.
QString withoutFinalLineBreak(QString text)
{
    // CR LF has to be tested before the single characters, or a value ending in it would keep its
    // CR. One break goes and no more: "a\n\n" becomes "a\n".
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// Loads, changes and saves an entry's content, as the window's Save does after an edit.
template <typename Change> void editContent(AccountStore &store, TreeNode &entry, Change change)
{
    // Empty for a group, and for an entry whose picture number names no type, such as 7. Loading
    // and saving both need the type, so such a node stops here.
    const std::optional<EntryType> type = entry.entryType();
    if (!type)
        throw CliError{Texts::tr("\"%1\" has no entry type the store can save").arg(entry.name())};
    EntryStore &entries = store.entries();
    EntryContent content = entries.LoadEntry(entry.name(), *type);
    // change may throw to call the edit off: SaveEntry has not run yet, so nothing is saved.
    // removeRecord uses this for a bad record number.
    change(content);
    for (const QString &note : entries.SaveEntry(store.tree(), entry, *type, content))
        printLine(note, stdout);
}

// The result is a position in siteFieldKeys(), and setSiteField uses the same number in
// content.siteFields. The two lists must therefore keep the same order and length.
qsizetype siteKeyIndex(const QString &key)
{
    const QList<FieldKey> &keys = siteFieldKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (foldedEqual(keys[i].key, key))
            return i;
    }
    QStringList names;
    for (const FieldKey &field : keys)
        names << field.key;
    throw CliError{Texts::tr("a site entry has no key \"%1\"; its keys are %2").arg(key, names.join(u", "))};
}

} // namespace

int addGroup(AccountStore &store, const Invocation &invocation)
{
    TreeEditor &editor = store.editor();
    requireAccepted(editor.addGroup(invocation.arguments[0]));
    return 0;
}

// The window's new entry, saved at once with nothing in it.
int addEntry(AccountStore &store, const Invocation &invocation)
{
    const EntryType type = entryType(invocation.type);
    TreeNode &group = groupNamed(store.tree(), invocation.arguments[0]);
    TreeEditor &editor = store.editor();
    TreeNode *added = nullptr;
    // The node enters the tree as pending, and the save below completes it. added is filled by
    // this call and may be used only once the name was accepted.
    requireAccepted(editor.addPendingEntry(group, invocation.arguments[1], type, &added));
    EntryContent empty;
    // Site fields are addressed by position, so even an empty site entry needs one slot for each
    // key. The other types leave the list empty.
    if (type == EntryType::Site)
        empty.siteFields = SiteFields(siteFieldKeys().size());
    for (const QString &note : store.entries().SaveEntry(store.tree(), *added, type, empty))
        printLine(note, stdout);
    return 0;
}

int setSiteField(AccountStore &store, const Invocation &invocation)
{
    TreeNode &entry = entryNamed(store.tree(), invocation.arguments[0]);
    if (entry.entryType() != EntryType::Site)
        throw CliError{Texts::tr("\"%1\" is no site entry; list entries take add-record").arg(entry.name())};
    const qsizetype index = siteKeyIndex(invocation.arguments[1]);
    // Three arguments mean the value is on the command line; otherwise it comes from standard
    // input. An empty third argument still counts as given and sets the field to an empty text.
    const bool given = invocation.arguments.size() == 3;
    // Argument lists are seen by other users and kept in shell history.
    if (given && siteFieldKeys()[index].isProtected)
        throw CliError{Texts::tr("%1 is a password: give it on standard input, never as an argument")
                           .arg(siteFieldKeys()[index].key)};
    // Only piped text loses its final line break; a value given as an argument is stored as it
    // stands.
    const QString value = given ? invocation.arguments[2] : withoutFinalLineBreak(standardInput());
    editContent(store, entry, [&](EntryContent &content) { content.siteFields[index] = value; });
    return 0;
}

// Appends one record read as JSON from standard input. A missing required text is refused before
// AppendRecords is called, so a refused record leaves the entry as it was.
int addRecord(AccountStore &store, const Invocation &invocation)
{
    TreeNode &entry = listEntryNamed(store.tree(), invocation.arguments[0]);
    const EntryType type = *entry.entryType();
    const RecordEditors editors = recordEditorsFromJson(type, standardInput().toUtf8());
    if (const std::optional<QString> missing = missingRequiredText(type, editors))
        throw Refusal{*missing};
    for (const QString &note :
         store.entries().AppendRecords(store.tree(), entry, type, {recordFromEditors(type, editors)}))
        printLine(note, stdout);
    return 0;
}

int removeRecord(AccountStore &store, const Invocation &invocation)
{
    TreeNode &entry = listEntryNamed(store.tree(), invocation.arguments[0]);
    bool isNumber = false;
    const int index = invocation.arguments[1].toInt(&isNumber);
    editContent(store, entry, [&](EntryContent &content) {
        // The number counts from 0 and can be checked only here, once the content is loaded. With
        // three records, 0 to 2 are accepted, while "3", "-1" and "x" all end in the error.
        if (!isNumber || index < 0 || index >= content.records.size())
            throw CliError{
                Texts::tr("\"%1\" has no record %2; it has %3")
                    .arg(entry.name(), invocation.arguments[1], QString::number(content.records.size()))};
        content.records.removeAt(index);
    });
    return 0;
}

int setMemo(AccountStore &store, const Invocation &invocation)
{
    TreeNode &entry = entryNamed(store.tree(), invocation.arguments[0]);
    // The memo is replaced as a whole, not added to. Standard input is read before the entry is
    // loaded.
    const QString memo = memoText(standardInput());
    editContent(store, entry, [&](EntryContent &content) { content.memo = memo; });
    return 0;
}

int rename(AccountStore &store, const Invocation &invocation)
{
    TreeNode &node = nodeNamed(store.tree(), invocation.arguments[0]);
    TreeEditor &editor = store.editor();
    requireAccepted(editor.rename(node, invocation.arguments[1]));
    return 0;
}

int remove(AccountStore &store, const Invocation &invocation)
{
    TreeNode &node = nodeNamed(store.tree(), invocation.arguments[0]);
    store.editor().deleteNode(node);
    return 0;
}

// The tree's drop: an entry before an entry or to the end of a group, a group before a group.
int move(AccountStore &store, const Invocation &invocation)
{
    // The two are equal when both are missing or both are given, and either case is an error.
    if (invocation.before.isEmpty() == invocation.into.isEmpty())
        throw CliError{Texts::tr("move takes one of --before OTHER and --into GROUP")};
    TreeNode &moved = nodeNamed(store.tree(), invocation.arguments[0]);
    TreeNode &target = invocation.into.isEmpty() ? nodeNamed(store.tree(), invocation.before)
                                                 : groupNamed(store.tree(), invocation.into);
    // --before needs two nodes of one level. --into takes only an entry (level 1), since a group
    // cannot stand inside a group.
    const bool fits = invocation.into.isEmpty() ? target.level() == moved.level() : moved.level() == 1;
    // TreeV1DragOver takes the target first and the moved node second, the reverse of
    // TreeV1DragDrop below. Both are plain node pointers here, so swapping them would still
    // compile.
    if (!fits || !TreeEditor::TreeV1DragOver(&target, &moved))
        throw Refusal{
            Texts::tr("a group goes only before a group, an entry before an entry or into a group")};
    store.editor().TreeV1DragDrop(moved, &target);
    return 0;
}

int importAccounts(AccountStore &store, const Invocation &invocation)
{
    TreeNode &entry = generalEntryNamed(store.tree(), invocation.arguments[0]);
    ImportedAccounts imported = importAccountFile(
        invocation.arguments[1], invocation.withName ? ImportFormat::ThreeField : ImportFormat::TwoField);
    // An empty file ends quietly, with no save and no message. A file with lines but no separator
    // goes on and reports 0; of three lines with one lacking "----", 2 are counted.
    if (!imported.hadLines)
        return 0;
    const qsizetype count = imported.records.size();
    for (const QString &note :
         store.entries().AppendRecords(store.tree(), entry, EntryType::General, imported.records))
        printLine(note, stdout);
    printLine(QStringLiteral("成功导入 %1 个帐号").arg(count), stdout);
    return 0;
}

// Another password manager's CSV export, as new groups; all of it in one change.
int importCsv(AccountStore &store, const Invocation &invocation)
{
    // The group handed to the planner as the default when --group names none.
    const QString defaultGroup = invocation.group.isEmpty() ? u"导入"_qs : invocation.group;
    const CsvImportPlan plan = planCsvImportFile(invocation.arguments[0], store.tree(),
                                                 store.catalogue().configIni().document(), defaultGroup);
    // The plan is complete before this first change, so a file that cannot be planned throws with
    // no group added.
    addNewGroups(store, plan.groups);
    printLine(Texts::tr("%1 rows of %2's export imported").arg(plan.rowCount).arg(sourceName(plan.source)),
              stdout);
    for (const NewGroup &group : plan.groups) {
        QStringList entries;
        for (const NewEntry &entry : group.entries)
            entries << entry.name;
        printLine(Texts::tr("group \"%1\": %2").arg(group.name, entries.join(u", ")), stdout);
    }
    // Rows left out give exitRefused even though the planned groups have been added by now. That
    // exit code therefore does not mean the store is unchanged.
    if (plan.leftOut.isEmpty())
        return 0;
    printLine(Texts::tr("Not imported:"), stdout);
    for (const QString &row : plan.leftOut)
        printLine(u"  "_qs + row, stdout);
    return exitRefused;
}

} // namespace vantrel::cli
