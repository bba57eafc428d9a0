#include "password_strength.h"

#include <cmath>
#include <zxcvbn.h>

namespace vantrel {

namespace {

// zxcvbn's own steps from guesses to score: 10^3, 10^6, 10^8 and 10^10 guesses.
int scoreOf(double guessesLog10)
{
    if (guessesLog10 < 3)
        return 0;
    if (guessesLog10 < 6)
        return 1;
    if (guessesLog10 < 8)
        return 2;
    if (guessesLog10 < 10)
        return 3;
    return 4;
}

} // namespace

PasswordStrength passwordStrength(const QString &password)
{
    // The C port reports entropy in bits: log2 of the guesses.
    const double bits = ZxcvbnMatch(password.toUtf8().constData(), nullptr, nullptr);
    const double guessesLog10 = bits * std::log10(2.0);
    return {guessesLog10, scoreOf(guessesLog10)};
}

} // namespace vantrel
