// vantrel-cli: the account store from the command line, without a window.
#include "catalogue.h"
#include "entry_content.h"
#include "folder_check.h"
#include "store_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace vantrel;

namespace {

constexpr int exitFound = 1;
constexpr int exitError = 2;

void printLine(const QString &text, FILE *stream)
{
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

void print(const QJsonObject &object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
}

int fail(const QString &message)
{
    printLine(QStringLiteral("vantrel-cli: ") + message, stderr);
    return exitError;
}

QJsonObject treeAsJson(const Catalogue &catalogue, const AccountTree &tree)
{
    QJsonArray groups;
    for (const auto &group : tree.groups()) {
        QJsonArray entries;
        for (const auto &entry : group->children())
            entries.append(QJsonObject{{"name", entry->name()}, {"type", entry->image()}});
        groups.append(QJsonObject{{"name", group->name()}, {"entries", entries}});
    }
    return QJsonObject{{"sign", catalogue.fileSign()}, {"groups", groups}};
}

const TreeNode *findEntry(const AccountTree &tree, const QString &name)
{
    const TreeNode *found = nullptr;
    tree.forEachNode([&](const TreeNode &node) {
        if (!found && node.level() == 1 && foldedEqual(node.name(), name))
            found = &node;
    });
    return found;
}

// Builds the JSON of one entry, hiding passwords unless asked to show them.
class EntryPrinter
{
public:
    EntryPrinter(const ProtectedValues &protection, bool showProtected, QString entry)
        : m_protection(protection), m_showProtected(showProtected), m_entry(std::move(entry))
    {
    }

    QJsonObject fields(const QList<FieldKey> &keys, qsizetype firstKey, const QStringList &values) const
    {
        QJsonObject object;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const FieldKey &key = keys[i + firstKey];
            object.insert(key.key, key.isProtected ? password(key.key, values[i]) : QJsonValue(values[i]));
        }
        return object;
    }

private:
    QJsonValue password(const QString &key, const QString &stored) const
    {
        const RevealedValue revealed = m_protection.reveal(stored);
        if (!revealed.readable) {
            printLine(QStringLiteral("vantrel-cli: the %1 of \"%2\" cannot be decrypted").arg(key, m_entry), stderr);
            return QJsonValue::Null;
        }
        return m_showProtected || revealed.text.isEmpty() ? revealed.text : QStringLiteral("******");
    }

    const ProtectedValues &m_protection;
    bool m_showProtected;
    QString m_entry;
};

int show(Catalogue &catalogue, const ProtectedValues &protection, const QString &name, bool showProtected)
{
    AccountTree tree;
    LoadConfig(catalogue, tree);
    const TreeNode *entry = findEntry(tree, name);
    if (!entry)
        return fail(QStringLiteral("no entry is named \"%1\"").arg(name));

    EntryStore store(catalogue, protection);
    const EntryPrinter printer(protection, showProtected, entry->name());
    const int type = entry->image();
    QJsonObject object{{"name", entry->name()}, {"group", entry->parent()->name()}, {"type", type}};
    if (type == EntryType::Site) {
        object.insert("fields", printer.fields(siteFieldKeys(), 0, store.readStoredSiteFields(entry->name())));
    } else if (isListType(type)) {
        QJsonArray records;
        store.readStoredRecords(entry->name(), type, [&](EntryRecord &&record) {
            records.append(QJsonObject{{"caption", record.Caption},
                                       {"image", record.ImageIndex},
                                       {"fields", printer.fields(recordKeys(type), 1, record.SubItems)}});
        });
        object.insert("records", records);
    }
    const std::optional<QString> memo = store.ReadMemo(entry->name());
    object.insert("memo", memo ? QJsonValue(*memo) : QJsonValue::Null);
    print(object);
    return 0;
}

int check(Catalogue &catalogue, const ProtectedValues &protection)
{
    const QStringList findings = checkDataFolder(catalogue, protection);
    for (const QString &finding : findings)
        printLine(finding, stdout);
    return findings.isEmpty() ? 0 : exitFound;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads a Vantrel data folder without changing it.\n\n"
                                                    "Commands:\n"
                                                    "  tree        the groups and entries as JSON\n"
                                                    "  show NAME   one entry as JSON\n"
                                                    "  check       what is wrong with the data folder; exit code 1 when "
                                                    "anything is"));
    parser.addHelpOption();
    const QCommandLineOption dirOption(
        QStringLiteral("dir"), QStringLiteral("The program folder that holds Config.ini (default: this program's folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption showProtectedOption(QStringLiteral("show-protected"),
                                                 QStringLiteral("show: print passwords instead of ******."));
    parser.addOptions({dirOption, showProtectedOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("tree, show NAME or check."));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    const QString folder = parser.isSet(dirOption) ? parser.value(dirOption) : QCoreApplication::applicationDirPath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("there is no folder %1").arg(QDir::toNativeSeparators(folder)));
    const ProtectedValues protection(UserKey::defaultFolder());
    try {
        Catalogue catalogue(folder, Catalogue::Use::ReadOnly);
        if (command == u"tree" && arguments.size() == 1) {
            AccountTree tree;
            LoadConfig(catalogue, tree);
            print(treeAsJson(catalogue, tree));
            return 0;
        }
        if (command == u"show" && arguments.size() == 2)
            return show(catalogue, protection, arguments[1], parser.isSet(showProtectedOption));
        if (command == u"check" && arguments.size() == 1)
            return check(catalogue, protection);
        return fail(arguments.isEmpty() ? QStringLiteral("no command given; try --help")
                                        : QStringLiteral("unknown command: %1").arg(arguments.join(u' ')));
    } catch (const StoreError &error) {
        return fail(error.message());
    }
}
