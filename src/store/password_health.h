// Which stored passwords are weak, used in more than one place, or missing from a login that holds
// everything else. Passwords are decrypted in memory for the check and told by where they stand,
// never by their text.
#pragma once

#include <QList>
#include <QString>

namespace vantrel {

class AccountStore;

struct PasswordFinding
{
    QString group, entry;
    QString caption;    // the record's caption, or the site login's name
    QString field;      // the password's key: "3389Pas", "密码", "登密"…
    int recordRow = -1; // the record's row in its list; -1 for a site field
    bool weak = false;  // zxcvbn scores it below 3
    bool reused = false;
    bool empty = false;
    bool operator==(const PasswordFinding &) const = default;
};

struct PasswordHealth
{
    QList<PasswordFinding> findings; // in tree order
    int checked = 0;                 // passwords looked at
    int undecryptable = 0;           // stored passwords this user cannot decrypt, left out
};

PasswordHealth checkPasswords(AccountStore &store);

} // namespace vantrel
