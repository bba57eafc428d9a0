#include "update_check.h"

namespace vantrel {

QUrl versionFileUrl()
{
    return QUrl(QStringLiteral("http://") + downloadHost.toString() + QStringLiteral("/Vantrel.txt"));
}

UpdateOutcome judgeVersionReply(bool ok, const QString &body)
{
    if (!ok || body.isEmpty())
        return {UpdateOutcome::Failed, QStringLiteral("检测新版失败，请检查网络连接。")};
    if (body == currentVersion)
        return {UpdateOutcome::UpToDate, QStringLiteral("已经是最新版。")};
    return {UpdateOutcome::NewVersion, QStringLiteral("发现新版") + body + QStringLiteral("，请到官网下载升级！\r\nhttp://")
                                           + downloadHost.toString()};
}

} // namespace vantrel
