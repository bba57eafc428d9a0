#include "ansi_code_page.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <string>
#endif

namespace vantrel {

#ifdef Q_OS_WIN
const char *ansiCodePageName()
{
    static const std::string name = "windows-" + std::to_string(GetACP());
    return name.c_str();
}
#else
// Other systems have no ANSI code page; the files come from Chinese-locale Windows, whose code
// page is 936. ICU's "GBK" is that table, with 0x80 as the euro sign and the user-defined areas
// in the private use area.
const char *ansiCodePageName()
{
    return "GBK";
}
#endif

} // namespace vantrel
