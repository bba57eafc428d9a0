#include "ini_command.h"

#include "profile_file.h"
#include "texts.h"

namespace vantrel::cli {

namespace {

struct IniAction
{
    QStringView name;
    qsizetype minArguments, maxArguments; // after the action's name
    int (*run)(ProfileFile &file, const QStringList &arguments);
};

constexpr IniAction iniActions[] = {
    {u"get", 2, 3,
     [](ProfileFile &file, const QStringList &a) {
         printLine(file.ReadString(a[0], a[1], a.value(2)), stdout);
         return 0;
     }},
    {u"set", 3, 3,
     [](ProfileFile &file, const QStringList &a) {
         file.WriteString(a[0], a[1], a[2]);
         return 0;
     }},
    {u"sections", 0, 0,
     [](ProfileFile &file, const QStringList &) {
         printJson(file.ReadSections());
         return 0;
     }},
    {u"keys", 1, 1,
     [](ProfileFile &file, const QStringList &a) {
         printJson(file.ReadSection(a[0]));
         return 0;
     }},
    {u"erase", 1, 2,
     [](ProfileFile &file, const QStringList &a) {
         if (a.size() == 1)
             file.EraseSection(a[0]);
         else
             file.DeleteKey(a[0], a[1]);
         return 0;
     }},
};

} // namespace

int ini(const Invocation &invocation)
{
    const QStringList &arguments = invocation.arguments;
    const QStringList rest = arguments.mid(2);
    for (const IniAction &action : iniActions) {
        if (arguments[1] != action.name)
            continue;
        if (rest.size() < action.minArguments || rest.size() > action.maxArguments)
            break;
        ProfileFile file(arguments[0]);
        return action.run(file, rest);
    }
    throw CliError{
        Texts::tr("ini takes FILE and get, set, sections, keys or erase with their arguments; try --help")};
}

} // namespace vantrel::cli
