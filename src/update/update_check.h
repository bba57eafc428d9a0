// The update check's rules: where the version file is and what its reply means.
#pragma once

#include "my_http.h"

#include <QString>
#include <QUrl>
#include <chrono>

namespace vantrel {

inline constexpr QStringView currentVersion = u"1.1";
// The maker's download server, for the version file and for the address in the notice.
inline constexpr QStringView downloadHost = u"vantrel.example.org";
// The status text while a check runs.
inline constexpr QStringView checkingText = u"正在检测新版…";

QUrl versionFileUrl();

// Where a check asks and how long it may take.
struct UpdateSource
{
    QUrl url = versionFileUrl();
    std::chrono::milliseconds deadline = TMyHttp::defaultDeadline;
};

struct UpdateOutcome
{
    enum Kind
    {
        NewVersion,
        UpToDate,
        Failed
    } kind = Failed;
    QString text; // the notice for a new version, the status text otherwise
};

// The version is the reply without surrounding white space (editors end the file with a line
// break): digit groups joined by dots, at most 32 characters. Anything else (an error page, a
// portal's HTML, an empty or oversized body) is a failed check, never a new version or "up to date".
UpdateOutcome judgeVersionReply(const HttpReply &reply);

} // namespace vantrel
