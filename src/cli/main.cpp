// vantrel-cli: the account store from the command line, without a window.
#include "catalogue.h"
#include "store_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace vantrel;

namespace {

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

void print(const QJsonObject &object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "vantrel-cli: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads a Vantrel data folder."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("The program folder that holds Config.ini (default: this program's folder)."),
                                       QStringLiteral("DIR"));
    parser.addOption(dirOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("tree: print the groups and entries as JSON."));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        return fail(QStringLiteral("no command given; try --help"));
    const QString folder = parser.isSet(dirOption) ? parser.value(dirOption) : QCoreApplication::applicationDirPath();

    try {
        if (arguments.first() == u"tree" && arguments.size() == 1) {
            Catalogue catalogue(folder);
            AccountTree tree;
            LoadConfig(catalogue, tree);
            print(treeAsJson(catalogue, tree));
            return 0;
        }
        return fail(QStringLiteral("unknown command: %1").arg(arguments.join(u' ')));
    } catch (const StoreError &error) {
        return fail(error.message());
    }
}
