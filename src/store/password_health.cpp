/*
 * Finds the weak, reused and missing passwords in the store's tree. checkEntry picks the password
 * fields out of a site or record entry, and look judges each value. Every password that can be
 * read first becomes a finding, even a good one, because reuse is known only after the whole tree
 * has been seen. run then marks the shared ones and drops the findings without a flag. Scores and
 * places are looked up by keyed digest.
 */
#include "password_health.h"

#include "account_store.h"
#include "password_strength.h"
#include "record_rules.h"
#include "store_error.h"
#include "texts.h"

#include <QHash>
#include <sodium.h>

namespace vantrel {

namespace {

// A password stands in the reuse count by a keyed hash, made with a key drawn for this check: no
// copy of its text outlives the look at it.
class PasswordDigests
{
public:
    PasswordDigests()
    {
        if (sodium_init() < 0)
            throw StoreError(Texts::tr("The random number generator could not be started"));
        // The key differs for each object, so digests can be compared only within one check.
        randombytes_buf(m_key, sizeof m_key);
    }
    ~PasswordDigests() { sodium_memzero(m_key, sizeof m_key); }
    Q_DISABLE_COPY_MOVE(PasswordDigests)

    QByteArray of(const QString &password) const
    {
        QByteArray bytes = password.toUtf8();
        QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
        crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()),
                           reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
                           m_key, sizeof m_key);
        // toUtf8 made a buffer of its own, so this wipes the copy and leaves the caller's string
        // as it was.
        sodium_memzero(bytes.data(), size_t(bytes.size()));
        return digest;
    }

private:
    unsigned char m_key[crypto_generichash_KEYBYTES];
};

// Good for one run: run() moves the result out and leaves the counts and places behind.
class HealthCheck
{
public:
    explicit HealthCheck(AccountStore &store) : m_store(store) {}

    PasswordHealth run()
    {
        for (const auto &group : m_store.tree().groups()) {
            for (const auto &entry : group->children())
                checkEntry(*group, *entry);
        }
        // This must come before the removal below: the places are indexes into findings, and
        // removing one shifts those after it. A password at 0 and 4 marks both, even when they are
        // two fields of one record.
        for (const QList<qsizetype> &places : std::as_const(m_places)) {
            if (places.size() > 1) {
                for (const qsizetype place : places)
                    m_health.findings[place].reused = true;
            }
        }
        m_health.findings.removeIf([](const PasswordFinding &finding) {
            return !finding.weak && !finding.reused && !finding.empty;
        });
        return std::move(m_health);
    }

private:
    void checkEntry(const TreeNode &group, const TreeNode &entry)
    {
        const std::optional<EntryType> type = entry.entryType();
        if (!type)
            return;
        const ProtectedValues &protection = m_store.protection();
        // One finding serves as the pattern for the whole entry: the code below changes only
        // caption, field and row, and look appends a copy.
        PasswordFinding place{group.name(), entry.name(), {}, {}, -1};
        if (*type == EntryType::Site) {
            const SiteFields fields = m_store.entries().readStoredSiteFields(entry.name());
            for (const SiteLogin &login : siteLogins()) {
                place.caption = login.title;
                place.field = siteFieldKeys()[login.password].key;
                // Either a name or an address makes the login count as in use, so that its empty
                // password is reported.
                const bool holdsLogin =
                    !fields.value(login.username).isEmpty() || !fields.value(login.address).isEmpty();
                look(place, protection.reveal(fields.value(login.password)), holdsLogin);
            }
            return;
        }
        const QList<FieldKey> &keys = recordKeys(*type);
        const int mainPassword = copiedSubItem(*type, CopiedField::Password);
        const int account = copiedSubItem(*type, CopiedField::Account);
        int row = 0;
        m_store.entries().readStoredRecords(entry.name(), *type, [&](EntryRecord &&record) {
            place.caption = record.Caption;
            // Rows count every record visited, also those without a password, so the number
            // matches the record's position in the list.
            place.recordRow = row++;
            // A record without an account (a note, a card) needs no password.
            const bool holdsLogin = !record.SubItems.value(account).isEmpty();
            // The keys run one ahead of the sub-items: sub-item i belongs to keys[i + 1]. With
            // five keys, at most sub-items 0 to 3 are looked at, however many the record holds.
            for (qsizetype i = 0; i < record.SubItems.size() && i + 1 < keys.size(); ++i) {
                if (!keys[i + 1].isProtected)
                    continue;
                place.field = keys[i + 1].key;
                look(place, protection.reveal(record.SubItems[i]), i == mainPassword && holdsLogin);
            }
        });
    }

    // mustHold: an empty password here is a finding, as where the login holds a name or an address.
    void look(const PasswordFinding &place, const RevealedValue &password, bool mustHold)
    {
        // The text of an unreadable value is its stored form, so scoring it would rate the
        // ciphertext instead of the password.
        if (!password.readable) {
            ++m_health.undecryptable;
            return;
        }
        // Empty passwords never reach the digests, so two of them do not count as reuse, nor are
        // they counted as checked.
        if (password.text.isEmpty()) {
            if (mustHold) {
                m_health.findings.append(place);
                m_health.findings.last().empty = true;
            }
            return;
        }
        ++m_health.checked;
        const QByteArray digest = m_digests.of(password.text);
        // The strength estimate runs once for each distinct password; later uses take the score
        // from the table.
        auto score = m_scores.find(digest);
        if (score == m_scores.end())
            score = m_scores.insert(digest, passwordStrength(password.text).score);
        m_health.findings.append(place);
        // Scores 0 to 2 are weak, which means fewer than 10^8 estimated guesses.
        m_health.findings.last().weak = *score < weakScoreBelow;
        m_places[digest].append(m_health.findings.size() - 1);
    }

    AccountStore &m_store;
    PasswordDigests m_digests;
    QHash<QByteArray, int> m_scores;
    QHash<QByteArray, QList<qsizetype>> m_places; // findings of each password
    PasswordHealth m_health;
};

} // namespace

PasswordHealth checkPasswords(AccountStore &store)
{
    return HealthCheck(store).run();
}

} // namespace vantrel
