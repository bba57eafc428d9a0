// The update check's rules: the version file's address and the meaning of its reply.
#include "update_check.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace vantrel {

namespace {

const QString networkFailureText = QStringLiteral("检测新版失败，请检查网络连接。");
const QString invalidReplyText = QStringLiteral("检测新版失败：服务器回复无效。");
// Longer replies are not a version, whatever they hold.
constexpr qsizetype maxVersionLength = 32;

bool isVersion(const QString &text)
{
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return text.size() <= maxVersionLength && version.match(text).hasMatch();
}

} // namespace

QUrl versionFileUrl()
{
    return QUrl(QStringLiteral("http://") + downloadHost.toString() + QStringLiteral("/Vantrel.txt"));
}

UpdateOutcome judgeVersionReply(const HttpReply &reply)
{
    switch (reply.status) {
    case HttpReply::NetworkFailure:
        return {UpdateOutcome::Failed, networkFailureText};
    case HttpReply::ErrorStatus:
    case HttpReply::TooLarge:
        return {UpdateOutcome::Failed, invalidReplyText};
    case HttpReply::Received:
        break;
    }
    // The decoder drops a UTF-8 byte-order mark, which some editors put at the start.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString version = QString(utf8.decode(reply.body)).trimmed();
    if (!isVersion(version))
        return {UpdateOutcome::Failed, invalidReplyText};
    if (version == currentVersion)
        return {UpdateOutcome::UpToDate, QStringLiteral("已经是最新版。")};
    return {UpdateOutcome::NewVersion, QStringLiteral("发现新版") + version +
                                           QStringLiteral("，请到官网下载升级！\r\nhttp://") +
                                           downloadHost.toString()};
}

} // namespace vantrel
