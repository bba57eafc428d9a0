// What the edit session needs of the window: the panels that show an entry, filled from the store
// and read back for a save.
#pragma once

#include "entry_content.h"

#include <optional>

namespace vantrel {

class EntryView
{
public:
    EntryView() = default;
    virtual ~EntryView() = default;

    // A group, or nothing, is shown: the About panel in front.
    virtual void showAbout() = 0;
    // The entry's panel in front, holding content, its record editors empty and in adding mode.
    // For an entry of no known type only the memo is emptied and the About panel hidden.
    virtual void showEntry(std::optional<EntryType> type, const EntryContent &content) = 0;
    // The emptied panel of a new entry's type in front.
    virtual void showNewEntry(EntryType type) = 0;
    // What the panels hold, for a save as an entry of type.
    virtual EntryContent enteredContent(EntryType type) const = 0;

private:
    Q_DISABLE_COPY_MOVE(EntryView)
};

} // namespace vantrel
