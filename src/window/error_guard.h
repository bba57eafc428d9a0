// Runs a window handler so that an escaping error is shown in the error box and the program goes on.
#pragma once

#include <QString>
#include <functional>

namespace vantrel {

class Prompter;

// The error box's text: a full stop is added when the last character sorts after "." in code order
// (UTF-16 code units), so "x!" stays as it is but "x）" and "x！" get one. An empty message stays empty.
QString errorBoxText(const QString &message);

// Runs the handler; a StoreError or other std::exception that escapes it ends it there (writes made
// before stay) and is shown through prompter.error. Returns whether the handler ran to its end.
bool runGuarded(Prompter &prompter, const std::function<void()> &handler);

// The handler wrapped in runGuarded, for connecting to a signal. The prompter must outlive the result.
std::function<void()> guarded(Prompter &prompter, std::function<void()> handler);

} // namespace vantrel
