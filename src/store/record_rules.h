// The editing rules of the three record lists, on plain values: the row a panel's editors make and
// the editors a row fills, the required editor, the general panel's name choice, where a confirmed
// record goes, which record is "the selected one", and the record popup's item states.
#pragma once

#include "entry_content.h"

#include <optional>

namespace vantrel {

// The general panel's name choice, by its item index.
enum class NameChoice
{
    QQNumber = 0,
    Mailbox = 1,
    Custom = 2
};

// The name editor is seen only for a custom name.
bool showsNameEditor(NameChoice choice);
// The reverse rule: the choice that gives a row this caption back; exact comparison.
NameChoice nameChoiceFor(const QString &caption);

// The texts of a list panel's editors. choice counts on the general panel only; name is the name
// editor's text, fields the sub-item editors in column order.
struct RecordEditors
{
    NameChoice choice = NameChoice::Custom;
    QString name;
    QStringList fields;
    bool operator==(const RecordEditors &) const = default;
};

// 3 for general rows, 8 for bank and trade rows, 0 for a site.
int subItemCount(EntryType type);

// The status text when the panel's required editor is empty; nothing when the record may be made.
// Only an empty text fails, blanks pass.
std::optional<QString> missingRequiredText(EntryType type, const RecordEditors &editors);

// The row the editors make, and the editors a row fills for its modification.
EntryRecord recordFromEditors(EntryType type, const RecordEditors &editors);
RecordEditors editorsFromRecord(EntryType type, const EntryRecord &record);

// The row a confirmed record is written to: rowCount to append in adding mode (editIndex -1), the
// row under modification otherwise; -1 when editIndex names no row.
int confirmedRow(int editIndex, int rowCount);

// The first of the selected rows in list order, -1 when none is selected.
int firstSelectedRow(const QList<int> &selectedRows);

// Where a row is once the given distinct rows are removed; -1 when it is one of them.
int rowAfterRemoval(int row, const QList<int> &removedRows);

// What the copy commands of the record popup take from a record.
enum class CopiedField
{
    Account,
    Password
};
// The sub-item of that field in a row of the list type: the account is "帐号", "卡号" or "主号",
// the password "密码" or the login password "登密"; -1 for a site.
int copiedSubItem(EntryType type, CopiedField field);

// The record popup's items as it opens on the list of the given entry type.
struct RecordMenuState
{
    bool editEnabled = false;
    bool importEnabled = false;
    bool exportEnabled = false;
    bool deleteEnabled = false;
    bool selectAllEnabled = false;
    bool generalItemsVisible = false; // import, export and select all
    bool operator==(const RecordMenuState &) const = default;
};
RecordMenuState recordMenuState(EntryType listType, bool hasSelectedRecord);

} // namespace vantrel
