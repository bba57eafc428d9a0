// How hard a password is to guess, estimated by zxcvbn (the C port Debian ships, which KeePassXC
// uses too): the guesses an attacker would need, and zxcvbn's score of them from 0 to 4.
#pragma once

#include <QString>

namespace vantrel {

struct PasswordStrength
{
    double guessesLog10 = 0; // log10 of the estimated guesses
    int score = 0;           // 0 to 4; below 3 is weak
};

PasswordStrength passwordStrength(const QString &password);

inline constexpr int weakScoreBelow = 3;

} // namespace vantrel
