// Test helper: a start of the window program without its window, in a process of its own. Claims
// the folder and prints the outcome: "open" (then "raised" for every later start that calls it,
// until its standard input closes), "raised-other" or "refused" with each notice on a line.
// Usage: instance_holder DIR
#include "scripted_prompter.h"
#include "single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

using namespace vantrel;

namespace {

void say(const QString &line)
{
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 1;
    SingleInstance instance(app.arguments()[1]);
    test::ScriptedPrompter prompter;
    switch (instance.claim(prompter)) {
    case SingleInstance::Start::RaisedOther:
        say("raised-other");
        return 0;
    case SingleInstance::Start::Refused:
        say("refused");
        for (const test::ScriptedPrompter::Call &call : prompter.calls())
            say(call.text);
        return 2;
    case SingleInstance::Start::Open:
        break;
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] { say("raised"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    say("open");
    return QCoreApplication::exec();
}
