// Test helper: one profile or text write in a process of its own, so that a test can run it as
// another user or with failing system calls. Usage: write_probe profile|text PATH VALUE
#include "profile_file.h"
#include "store_error.h"
#include "text_file.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    try {
        if (arguments[1] == u"profile") {
            vantrel::ProfileFile(arguments[2]).WriteString("s", "k", arguments[3]);
        } else {
            vantrel::LineList list;
            list.setText(arguments[3]);
            list.SaveToFile(arguments[2]);
        }
    } catch (const vantrel::StoreError &error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return 0;
}
