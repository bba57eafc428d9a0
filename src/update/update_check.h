// The update check's rules: where the version file is and what its reply means.
#pragma once

#include <QString>
#include <QUrl>

namespace vantrel {

inline constexpr QStringView currentVersion = u"1.1";
// The maker's download server, for the version file and for the address in the notice.
inline constexpr QStringView downloadHost = u"vantrel.example.org";

QUrl versionFileUrl();

struct UpdateOutcome
{
    enum Kind { NewVersion, UpToDate, Failed } kind = Failed;
    QString text; // the notice for a new version, the status text otherwise
};

// The reply compared whole with the current version: nothing is trimmed, so "1.1" and a line
// break is another version. A failed request or an empty body is a failed check, not "up to date".
UpdateOutcome judgeVersionReply(bool ok, const QString &body);

} // namespace vantrel
