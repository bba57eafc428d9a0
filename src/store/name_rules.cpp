#include "name_rules.h"

#include "catalogue_keys.h"
#include "ini_document.h"
#include "texts.h"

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

// The comparison of the section lookup, so that no two nodes can share a section.
bool isTaken(const AccountTree &tree, const QString &name, const TreeNode *except)
{
    if (foldedEqual(name, CatalogueKey::Global) || foldedEqual(name, CatalogueKey::GroupBy))
        return true;
    bool taken = false;
    tree.forEachNode([&](const TreeNode &node) {
        if (!taken && &node != except && foldedEqual(node.name(), name))
            taken = true;
    });
    return taken;
}

} // namespace

NameCheck checkName(const AccountTree &tree, const QString &name, const TreeNode *except)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if (!isStorable(name))
        return NameCheck::Unstorable;
    if (isTaken(tree, name, except))
        return NameCheck::Duplicate;
    return NameCheck::Accepted;
}

QString refusalNotice(NameCheck check)
{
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
