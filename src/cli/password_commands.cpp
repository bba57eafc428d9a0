/*
 * Makes new passwords and reports on the stored ones. Generating works from the options alone,
 * while the health check loads the store's tree, has every finding computed first and then prints
 * one line for each. Bad numbers and impossible options leave as CliError before anything is
 * printed.
 */
#include "password_commands.h"

#include "password_health.h"
#include "store_error.h"
#include "texts.h"

namespace vantrel::cli {

namespace {

// toInt() fails on empty text, trailing letters and overflow, so "12x" and "1001" get the same
// message.
int positiveNumber(const QString &text, const QString &option)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber || number < 1 || number > 1000)
        throw CliError{Texts::tr("%1 takes a number from 1 to 1000").arg(option)};
    return number;
}

// One password can have several problems: weak and reused gives "weak, reused".
QString problemsOf(const PasswordFinding &finding)
{
    QStringList problems;
    if (finding.weak)
        problems << Texts::tr("weak");
    if (finding.reused)
        problems << Texts::tr("reused");
    if (finding.empty)
        problems << Texts::tr("empty");
    return problems.join(u", ");
}

} // namespace

int generate(const Invocation &invocation)
{
    // --words wins: --length and the character switches are then not looked at.
    if (!invocation.words.isEmpty()) {
        printLine(generatePassphrase(positiveNumber(invocation.words, u"--words"_qs)), stdout);
        return 0;
    }
    PasswordOptions options = invocation.characterKinds;
    if (!invocation.length.isEmpty())
        options.length = positiveNumber(invocation.length, u"--length"_qs);
    if (const std::optional<QString> problem = passwordOptionsProblem(options))
        throw CliError{*problem};
    printLine(generatePassword(options), stdout);
    return 0;
}

int passwordHealth(AccountStore &store, const Invocation &)
{
    // run() does not load the tree for check.
    store.loadTree();
    const PasswordHealth health = checkPasswords(store);
    for (const PasswordFinding &finding : health.findings) {
        const QString place = QStringList{finding.group, finding.entry, finding.caption}.join(u" / ");
        printLine(Texts::tr("%1: %2 (%3)").arg(problemsOf(finding), place, finding.field), stdout);
    }
    if (health.undecryptable > 0)
        printLine(Texts::tr("%1 passwords cannot be decrypted with this user's keys and were not checked")
                      .arg(health.undecryptable),
                  stdout);
    printLine(
        Texts::tr("%1 passwords checked, %2 places found").arg(health.checked).arg(health.findings.size()),
        stdout);
    // Undecryptable passwords are reported but do not change the exit code.
    return health.findings.isEmpty() ? 0 : exitRefused;
}

} // namespace vantrel::cli
