#include "passphrase_input.h"

#include "cli_support.h"
#include "texts.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace vantrel::cli {

namespace {

// Through the stdio buffer: what follows the line stays there for the command's own input.
QString readLine(FILE *stream)
{
    QByteArray line;
    for (int c = std::getc(stream); c != EOF && c != '\n'; c = std::getc(stream))
        line += char(c);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Echo off while the passphrase is typed, and back on whatever happens.
class EchoOff final
{
public:
    EchoOff()
    {
        m_active = ::tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (m_active) {
            struct termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    Q_DISABLE_COPY_MOVE(EchoOff)

private:
    struct termios m_saved = {};
    bool m_active = false;
};

QString askOnTerminal(const QString &prompt)
{
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    QString text;
    {
        const EchoOff echoOff;
        text = readLine(stdin);
    }
    std::fputs("\n", stderr);
    return text;
}

// One line: from the terminal without echo, or the next line of standard input.
QString ask(const QString &prompt)
{
    return ::isatty(STDIN_FILENO) ? askOnTerminal(prompt) : readLine(stdin);
}

QString twice(const QString &prompt, const QString &again)
{
    const QString text = ask(prompt);
    if (ask(again) != text)
        throw CliError{Texts::tr("the two passphrases differ; nothing was written")};
    if (text.isEmpty())
        throw CliError{Texts::tr("the passphrase is empty")};
    return text;
}

} // namespace

QString passphrase(bool newFile)
{
    // Standard input that is not a terminal gives it once: a script knows what it wrote.
    if (newFile && ::isatty(STDIN_FILENO))
        return twice(Texts::tr("Passphrase: "), Texts::tr("The passphrase again: "));
    const QString text = ask(Texts::tr("Passphrase: "));
    if (text.isEmpty())
        throw CliError{Texts::tr("the passphrase is empty")};
    return text;
}

QString newMasterPassphrase()
{
    return twice(Texts::tr("New master passphrase: "), Texts::tr("The new master passphrase again: "));
}

QString masterPassphrasePrompt()
{
    return Texts::tr("Master passphrase: ");
}

void unlockRing(UserKey &ring, const QString &prompt)
{
    if (ring.isUnlocked())
        return;
    const QString given = ask(prompt);
    if (given.isEmpty())
        throw CliError{Texts::tr("the key ring is sealed with a master passphrase, and none was given; "
                                 "nothing was changed")};
    if (!ring.unlock(given))
        throw CliError{Texts::tr("the master passphrase does not open the key ring; nothing was changed")};
}

} // namespace vantrel::cli
