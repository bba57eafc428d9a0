/*
 * Draws passwords and passphrases with libsodium's random numbers. The options become one string
 * of characters per chosen class, and both the check of the options and the drawing work from
 * those strings, so they agree on what was chosen. A password takes one character from each class,
 * fills up from all of them and is then shuffled. A passphrase joins words drawn from a list that
 * is loaded once and kept.
 */
#include "password_generator.h"

#include "store_error.h"
#include "texts.h"

#include <QFile>
#include <sodium.h>

namespace vantrel {

namespace {

constexpr QStringView upperLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr QStringView lowerLetters = u"abcdefghijklmnopqrstuvwxyz";
constexpr QStringView digitCharacters = u"0123456789";
constexpr QStringView symbolCharacters = u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr QStringView lookalikes = u"0O1lI|";

// A number from 0 to bound - 1, each as likely.
quint32 uniform(qsizetype bound)
{
    // Calling this again is harmless: sodium_init returns 1 when the library is already set up,
    // and only a negative result is a failure.
    if (sodium_init() < 0)
        throw StoreError(Texts::tr("The random number generator could not be started"));
    // The bound must be at least 1: for 0 the result is 0 as well, which is no valid index into an
    // empty list. Callers rule out empty input first.
    return randombytes_uniform(quint32(bound));
}

QChar drawFrom(QStringView characters)
{
    return characters[uniform(characters.size())];
}

} // namespace

QStringList characterClasses(const PasswordOptions &options)
{
    QStringList classes;
    const auto add = [&](bool chosen, QStringView characters) {
        if (!chosen)
            return;
        QString kept;
        for (const QChar c : characters) {
            if (!options.noLookalikes || !lookalikes.contains(c))
                kept += c;
        }
        // No class runs empty without its look-alikes: 24 upper, 25 lower, 8 digits and 31 symbols
        // remain, so drawFrom has something to draw.
        classes << kept;
    };
    add(options.upper, upperLetters);
    add(options.lower, lowerLetters);
    add(options.digits, digitCharacters);
    add(options.symbols, symbolCharacters);
    return classes;
}

std::optional<QString> passwordOptionsProblem(const PasswordOptions &options)
{
    const qsizetype classes = characterClasses(options).size();
    if (classes == 0)
        return Texts::tr("Choose at least one kind of character.");
    if (options.length < classes)
        return Texts::tr("A password of %1 kinds of character needs at least %1 characters.").arg(classes);
    return std::nullopt;
}

QString generatePassword(const PasswordOptions &options)
{
    if (const std::optional<QString> problem = passwordOptionsProblem(options))
        throw StoreError(*problem);
    const QStringList classes = characterClasses(options);
    const QString all = classes.join(QString());
    QString password;
    password.reserve(options.length);
    for (const QString &characters : classes)
        password += drawFrom(characters);
    // Drawing from the joined string makes each character equally likely, not each class: with all
    // four classes, 10 of the 94 characters are digits.
    while (password.size() < options.length)
        password += drawFrom(all);
    // Fisher-Yates: the characters of each class end up anywhere, every order as likely.
    for (qsizetype i = password.size() - 1; i > 0; --i)
        std::swap(password[i], password[uniform(i + 1)]);
    return password;
}

const QStringList &passphraseWords()
{
    static const QStringList words = [] {
        QFile list(QStringLiteral(":/vantrel/words/eff_large_wordlist.txt"));
        if (!list.open(QIODevice::ReadOnly))
            return QStringList();
        // Skipping empty parts drops the piece after a final line break, which could otherwise be
        // drawn as an empty word.
        return QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }();
    return words;
}

QString generatePassphrase(int words)
{
    if (words < 1)
        throw StoreError(Texts::tr("A passphrase needs at least one word."));
    const QStringList &list = passphraseWords();
    if (list.isEmpty())
        throw StoreError(Texts::tr("The word list is missing from this program"));
    QStringList drawn;
    // Words are drawn independently, so one may come up twice.
    for (int i = 0; i < words; ++i)
        drawn << list[uniform(list.size())];
    return drawn.join(passphraseSeparator);
}

} // namespace vantrel
