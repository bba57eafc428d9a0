// New passwords: characters of the chosen classes, or words of the shipped list, each drawn with
// libsodium's randombytes_uniform, which has no modulo bias.
#pragma once

#include <QStringList>

namespace vantrel {

struct PasswordOptions
{
    int length = 20;
    bool upper = true;
    bool lower = true;
    bool digits = true;
    bool symbols = true;
    bool noLookalikes = false; // leaves out 0 O 1 l I |
    bool operator==(const PasswordOptions &) const = default;
};

// The characters of each chosen class, look-alikes left out when asked.
QStringList characterClasses(const PasswordOptions &options);

// Why no password can be made with the options: no class chosen, or fewer characters than
// classes. Nothing when one can.
std::optional<QString> passwordOptionsProblem(const PasswordOptions &options);

// options.length characters with at least one of each chosen class, in random places; the others
// from all chosen classes together. Throws StoreError with passwordOptionsProblem's text.
QString generatePassword(const PasswordOptions &options);

inline constexpr int defaultPassphraseWords = 6;
inline constexpr QStringView passphraseSeparator = u"-";

// The English word list passphrases are drawn from: the EFF's long list, 7,776 words.
const QStringList &passphraseWords();

// words words of the list, joined by the separator. Throws StoreError for fewer than one word.
QString generatePassphrase(int words);

} // namespace vantrel
