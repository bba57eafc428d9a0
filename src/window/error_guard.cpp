// The one guard around window handlers: errors become the error box, never a crash.
#include "error_guard.h"

#include "prompter.h"
#include "store_error.h"

#include <exception>

namespace vantrel {

QString errorBoxText(const QString &message)
{
    // The empty test comes first because back() needs a character. Letters sort after U+002E, so
    // "failed" becomes "failed."; a final "." is equal, not greater, and is not doubled.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

bool runGuarded(Prompter &prompter, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const StoreError &error) {
        prompter.error(errorBoxText(error.message()));
    } catch (const std::exception &error) {
        prompter.error(errorBoxText(QString::fromUtf8(error.what())));
    }
    // Reached only after a caught error; exceptions of other types pass through to the caller.
    return false;
}

std::function<void()> guarded(Prompter &prompter, std::function<void()> handler)
{
    return [&prompter, handler = std::move(handler)] { runGuarded(prompter, handler); };
}

} // namespace vantrel
