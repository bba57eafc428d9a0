/*
 * Turns names typed by the user into nodes of the tree, reads standard input and writes results
 * for the commands. The lookups share one search and one step that turns a missing node into a
 * CliError, so callers get a reference and need no null test. Failures to read, decode or write
 * the raw bytes end in the same exception.
 */
#include "cli_support.h"

#include "codec.h"
#include "field_keys.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>

namespace vantrel::cli {

namespace {

// level 0 for a group, 1 for an entry, -1 for either; in display order.
TreeNode *findNode(const AccountTree &tree, const QString &name, int level)
{
    // A group is compared before its own entries, and the first match wins. With level -1 an entry
    // can therefore hide a later group: if the first group holds the entry "Mail" and the second
    // group is called "mail", the name "MAIL" gives the entry.
    for (const auto &group : tree.groups()) {
        if (level != 1 && foldedEqual(group->name(), name))
            return group.get();
        for (const auto &entry : group->children()) {
            if (level != 0 && foldedEqual(entry->name(), name))
                return entry.get();
        }
    }
    return nullptr;
}

// notFound: the message, with %1 for the name.
TreeNode &existing(TreeNode *node, const QString &notFound, const QString &name)
{
    // The node stays owned by the tree, so the reference is good only as long as the tree keeps
    // that node.
    if (!node)
        throw CliError{notFound.arg(name)};
    return *node;
}

void writeJson(const QJsonDocument &document)
{
    // The indented form already ends in a line break, so none is added.
    const QByteArray json = document.toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
}

} // namespace

TreeNode &nodeNamed(const AccountTree &tree, const QString &name)
{
    return existing(findNode(tree, name, -1), Texts::tr("no group or entry is named \"%1\""), name);
}

TreeNode &groupNamed(const AccountTree &tree, const QString &name)
{
    return existing(findNode(tree, name, 0), Texts::tr("no group is named \"%1\""), name);
}

TreeNode &entryNamed(const AccountTree &tree, const QString &name)
{
    return existing(findNode(tree, name, 1), Texts::tr("no entry is named \"%1\""), name);
}

TreeNode &listEntryNamed(const AccountTree &tree, const QString &name)
{
    TreeNode &entry = entryNamed(tree, name);
    // The type is optional and is tested before it is dereferenced; an entry without one is
    // refused like one of another type.
    if (!entry.entryType() || !isListType(*entry.entryType()))
        throw CliError{Texts::tr("\"%1\" is no general, bank or trade entry").arg(entry.name())};
    return entry;
}

TreeNode &generalEntryNamed(const AccountTree &tree, const QString &name)
{
    TreeNode &entry = entryNamed(tree, name);
    // An entry without a type compares unequal to General, so this one test covers it too.
    if (entry.entryType() != EntryType::General)
        throw CliError{
            Texts::tr("\"%1\" is no general entry: only those hold account lists").arg(entry.name())};
    return entry;
}

QString standardInput()
{
    // The message below promises that nothing was changed, so a command has to read its input
    // before it changes anything.
    const std::optional<DecodedText> decoded = codec::decodeByMarkOrContentExactly(standardInputBytes());
    if (!decoded)
        throw CliError{
            Texts::tr("standard input is neither UTF-8 nor GBK text throughout; nothing was changed")};
    return decoded->text;
}

QByteArray standardInputBytes()
{
    QFile input;
    // The QFile only borrows stdin; closing it leaves the C stream open.
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw CliError{Texts::tr("cannot read standard input")};
    return input.readAll();
}

bool isStandardOutput(const QString &path)
{
    return path == u"-";
}

void writeStandardOutput(const QByteArray &bytes)
{
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // fwrite may only have filled the buffer, so success is known only after the flush.
    if (std::fflush(stdout) != 0 || written != size_t(bytes.size())) {
        // errno is taken before the message is built, since later library calls may overwrite it.
        const QString reason = systemReason(errno);
        throw CliError{Texts::tr("cannot write to standard output: %1").arg(reason)};
    }
}

void printLine(const QString &text, FILE *stream)
{
    // The text is an argument and not the format, so a percent sign in a name is printed as it is.
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

void printKeyPlace(const UserKey &ring)
{
    const QString folder = QDir::toNativeSeparators(ring.folder());
    // Sealing is independent of the place, so this line can come before any of the three below. Of
    // those, the last is reached when the keys are in files and no reason is given, which is read
    // as the user's own choice.
    if (ring.isSealed())
        printLine(Texts::tr("the key ring is sealed with a master passphrase"), stdout);
    if (ring.keptInKeyring())
        printLine(Texts::tr("keys are kept in the system keyring"), stdout);
    else if (const std::optional<QString> why = ring.keptInFilesBecause())
        printLine(Texts::tr("keys are kept in files in %1, since %2: anyone with a copy of them reads the "
                            "passwords")
                      .arg(folder, *why),
                  stdout);
    else
        printLine(Texts::tr("keys are kept in files in %1, as VANTREL_KEY_STORE=file asks").arg(folder),
                  stdout);
}

void printJson(const QJsonObject &object)
{
    writeJson(QJsonDocument(object));
}

void printJson(const QStringList &list)
{
    writeJson(QJsonDocument(QJsonArray::fromStringList(list)));
}

} // namespace vantrel::cli
