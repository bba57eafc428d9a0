/*
 * Converts between the texts of a list panel's editors and the record stored for a row, and
 * answers the row and menu questions that go with editing. The key list of the entry type drives
 * the conversions: its first key stands for the caption, the rest for the sub-items in column
 * order. The functions keep no state, so a caller passes in the selection, row count and edit
 * index each time.
 */
#include "record_rules.h"

#include <algorithm>

namespace vantrel {

namespace {

struct NameChoiceItem
{
    QStringView caption;
    int image;
};

// The items of the name choice in index order; the custom item's caption is typed.
constexpr NameChoiceItem nameChoiceItems[] = {{u"QQ号", 5}, {u"邮箱", 16}, {u"自定义", 4}};

const NameChoiceItem &itemOf(NameChoice choice)
{
    // The enum value is the array index, unchecked, so the items must stay in the order of
    // NameChoice.
    return nameChoiceItems[int(choice)];
}

} // namespace

bool showsNameEditor(NameChoice choice)
{
    return choice == NameChoice::Custom;
}

NameChoice nameChoiceFor(const QString &caption)
{
    if (caption == itemOf(NameChoice::QQNumber).caption)
        return NameChoice::QQNumber;
    if (caption == itemOf(NameChoice::Mailbox).caption)
        return NameChoice::Mailbox;
    // A custom name typed exactly like a fixed caption also comes back as that fixed choice.
    return NameChoice::Custom;
}

int subItemCount(EntryType type)
{
    // Without the lower bound, a type with no keys would give -1 instead of 0.
    return std::max(int(recordKeys(type).size()) - 1, 0);
}

std::optional<QString> missingRequiredText(EntryType type, const RecordEditors &editors)
{
    if (type == EntryType::General) {
        // An empty custom name passes here; value(0) also reads an empty field list as empty text.
        if (editors.fields.value(0).isEmpty())
            return u"帐号信息为空，不能添加！"_qs;
        return std::nullopt;
    }
    if (editors.name.isEmpty())
        return u"名称信息为空，不能添加！"_qs;
    return std::nullopt;
}

EntryRecord recordFromEditors(EntryType type, const RecordEditors &editors)
{
    EntryRecord record;
    if (type == EntryType::General) {
        const NameChoiceItem &item = itemOf(editors.choice);
        record.Caption = editors.choice == NameChoice::Custom ? editors.name : item.caption.toString();
        record.ImageIndex = item.image;
    } else {
        record.Caption = editors.name;
        record.ImageIndex = imageOf(type);
    }
    const int count = subItemCount(type);
    record.SubItems.reserve(count);
    // Missing fields become empty texts and surplus ones are dropped, so the row has exactly count
    // sub-items.
    for (int i = 0; i < count; ++i)
        record.SubItems.append(editors.fields.value(i));
    return record;
}

RecordEditors editorsFromRecord(EntryType type, const EntryRecord &record)
{
    RecordEditors editors;
    editors.choice = type == EntryType::General ? nameChoiceFor(record.Caption) : NameChoice::Custom;
    if (editors.choice == NameChoice::Custom)
        editors.name = record.Caption;
    const int count = subItemCount(type);
    for (int i = 0; i < count; ++i)
        editors.fields.append(record.SubItems.value(i));
    return editors;
}

int confirmedRow(int editIndex, int rowCount)
{
    if (editIndex == -1)
        return rowCount;
    // With 3 rows, index 2 gives 2, while 3 or -2 gives -1.
    return editIndex >= 0 && editIndex < rowCount ? editIndex : -1;
}

int firstSelectedRow(const QList<int> &selectedRows)
{
    return selectedRows.isEmpty() ? -1 : *std::min_element(selectedRows.cbegin(), selectedRows.cend());
}

int rowAfterRemoval(int row, const QList<int> &removedRows)
{
    int before = 0;
    for (const int removed : removedRows) {
        if (removed == row)
            return -1;
        if (removed < row)
            ++before;
    }
    // Row 5 with rows 1, 3 and 7 removed becomes 3; a row listed twice would be subtracted twice.
    return row - before;
}

RecordMenuState recordMenuState(EntryType listType, bool hasSelectedRecord)
{
    RecordMenuState state;
    state.editEnabled = hasSelectedRecord;
    state.importEnabled = true;
    state.exportEnabled = hasSelectedRecord;
    state.deleteEnabled = hasSelectedRecord;
    state.selectAllEnabled = true;
    state.generalItemsVisible = listType == EntryType::General;
    return state;
}

int copiedSubItem(EntryType type, CopiedField field)
{
    const QStringList names = field == CopiedField::Account ? QStringList{u"帐号"_qs, u"卡号"_qs, u"主号"_qs}
                                                            : QStringList{u"密码"_qs, u"登密"_qs};
    const QList<FieldKey> &keys = recordKeys(type);
    // The first key is the caption's; sub-items count from the second.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        // The earliest matching column wins, whatever the order in names; a match at key 2 gives
        // sub-item 1.
        if (names.contains(keys[i].key))
            return int(i - 1);
    }
    return -1;
}

} // namespace vantrel
