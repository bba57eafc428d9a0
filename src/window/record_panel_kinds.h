// What sets the three record panels apart: their controls, which editor holds which field, their
// buttons, list and columns. One RecordPanel class serves all three.
#pragma once

#include "account_tree.h"
#include "panel_layout.h"

#include <span>

namespace vantrel {

// One column of a record list. A width of 0 means the list's columns share its width evenly.
struct RecordColumn
{
    QStringView caption;
    int width = 0;
};

struct RecordPanelKind
{
    EntryType type;
    const char *panel;
    std::span<const ControlPlace> places;
    // The editor of the name (the caption), then those of the sub-items in column order.
    const char *nameEditor;
    std::span<const char *const> fieldEditors;
    const char *confirmButton;
    const char *cancelButton;
    const char *list;
    std::span<const RecordColumn> columns;
    // The general panel's name choice; none on the others.
    const char *nameChoice = nullptr;
    // The bank and trade panels' "打开" and the address editor it opens.
    const char *openButton = nullptr;
    const char *addressEditor = nullptr;
};

const RecordPanelKind &recordPanelKind(EntryType type);

} // namespace vantrel
