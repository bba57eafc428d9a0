// The operations of a profile (INI) file, shared by the file itself, a batch of writes on it and
// the parsed document in memory.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

class ProfileAccess
{
public:
    virtual ~ProfileAccess() = default;

    // Key names of the section, in file order; empty for a missing section or file.
    virtual QStringList ReadSection(const QString &section) const = 0;
    // Section names, in file order.
    virtual QStringList ReadSections() const = 0;
    virtual QString ReadString(const QString &section, const QString &key,
                               const QString &defaultValue) const = 0;
    virtual int ReadInteger(const QString &section, const QString &key, int defaultValue) const;

    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
    void WriteInteger(const QString &section, const QString &key, int value);
    virtual void EraseSection(const QString &section) = 0;
    // Removes the key from the section, every line of that name, so that a read gives the default;
    // the section stays, even when it is left without keys.
    virtual void DeleteKey(const QString &section, const QString &key) = 0;
    // The section's keys become exactly keys, with values, in that order; no section when there
    // are none. How every listing ("GroupBy", a group's entries) is written: whole, from the tree.
    virtual bool replaceSection(const QString &section, const QStringList &keys,
                                const QStringList &values) = 0;

protected:
    ProfileAccess() = default;
    ProfileAccess(const ProfileAccess &) = default;
    ProfileAccess &operator=(const ProfileAccess &) = default;
};

// The integer rule of profile files: decimal, or hexadecimal after "$", "x" or "0x"; an optional
// sign; the whole text must be read and fit 32 bits, else the default.
int parseProfileInteger(QStringView text, int defaultValue);

} // namespace vantrel
