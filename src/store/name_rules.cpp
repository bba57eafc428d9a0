#include "name_rules.h"

#include "catalogue_keys.h"
#include "ini_document.h"
#include "texts.h"

#include <algorithm>

namespace vantrel {

namespace {

bool hasControlCharacter(const QString &name)
{
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

bool isStorable(const QString &name)
{
    return !hasControlCharacter(name) && !name.contains(u'[') && !name.contains(u']') &&
           IniDocument::readsBackAsSectionName(name) && IniDocument::readsBackAsValue(name);
}

// Most names are made of unified ideographs: no case, no composition.
bool isUnifiedIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

// Characters that composition leaves as they are, whatever stands around them: those before the
// combining marks, and the unified ideographs.
bool staysComposed(QChar c)
{
    return c.unicode() < 0x300 || isUnifiedIdeograph(c);
}

QString composed(const QString &name)
{
    if (std::all_of(name.begin(), name.end(), staysComposed))
        return name;
    return name.normalized(QString::NormalizationForm_C);
}

// The comparison of the section lookup, so that no two nodes can share a section.
bool isTaken(const AccountTree &tree, const IniDocument &catalogue, const QString &name,
             const TreeNode *except)
{
    // Asked before except is looked at, so even a node that already bears a reserved name cannot
    // be renamed to another spelling of it.
    if (isReservedSectionName(name))
        return true;
    bool taken = false;
    tree.forEachNode([&](const TreeNode &node) {
        // The walk has no early end; once a match is found the flag only spares the remaining
        // comparisons.
        if (!taken && &node != except && sameName(node.name(), name))
            taken = true;
    });
    if (taken)
        return true;
    const QString composedName = composed(name);
    const QStringList sections = catalogue.ReadSections();
    return std::any_of(sections.begin(), sections.end(), [&](const QString &section) {
        // The section of the node being renamed is passed over, so "Mail" can become "mail"
        // although its own section is still there.
        return foldedEqual(composed(section), composedName) && !(except && sameName(except->name(), section));
    });
}

} // namespace

bool sameName(const QString &a, const QString &b)
{
    // Composed first, so that an accented letter written as one character equals the same letter
    // written as a base and a combining mark.
    return foldedEqual(composed(a), composed(b));
}

bool isReservedSectionName(const QString &name)
{
    // An ideograph stays itself when composed and case-folded, so a name that holds one, as most
    // group names do, is neither of the reserved names: no need to compose it.
    if (std::any_of(name.begin(), name.end(), isUnifiedIdeograph))
        return false;
    return sameName(name, CatalogueKey::Global) || sameName(name, CatalogueKey::GroupBy);
}

NameCheck checkName(const AccountTree &tree, const IniDocument &catalogue, const QString &name,
                    const TreeNode *except)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if (!isStorable(name))
        return NameCheck::Unstorable;
    if (isTaken(tree, catalogue, name, except))
        return NameCheck::Duplicate;
    return NameCheck::Accepted;
}

QString refusalNotice(NameCheck check)
{
    // There is no default: a new NameCheck value needs its own case, or it runs into
    // Q_UNREACHABLE, which is undefined behaviour in a release build.
    switch (check) {
    case NameCheck::Accepted:
        return {};
    case NameCheck::Duplicate:
        return QStringLiteral("名称重复，请更换！");
    case NameCheck::Empty:
        return Texts::tr("The name cannot be empty.");
    case NameCheck::Unstorable:
        return Texts::tr("The name holds a character that cannot be stored; please choose another.");
    }
    Q_UNREACHABLE();
}

} // namespace vantrel
