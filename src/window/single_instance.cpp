#include "single_instance.h"

#include "prompter.h"
#include "regular_file.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace vantrel {

namespace {

// What the window answers a caller once it has come to the front.
constexpr QByteArrayView raisedReply = "raised\n";

} // namespace

SingleInstance::SingleInstance(const QString &appPath, std::chrono::milliseconds answerWait, QObject *parent)
    : QObject(parent), m_appPath(appPath), m_answerWait(answerWait), m_lock(appPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &appPath)
{
    const QFileInfo folder(appPath);
    const QString path =
        folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    // A socket path is limited to about a hundred bytes: the name carries a digest, not the path.
    return QStringLiteral("vantrel-") +
           QString::fromLatin1(
               QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

SingleInstance::Start SingleInstance::claim(Prompter &prompter)
{
    // A lock left on another computer (the folder was copied while a window had it open) is
    // taken over only when the user says no program there has the folder any more.
    if (!m_lock.otherHost().isEmpty() &&
        prompter.askYesNo(u"资料文件正被另一台电脑（%1）上的程序使用，或复制时正被使用。\r\n\r\n"
                          u"若那台电脑上已没有程序打开此文件夹，是否接管？"_qs.arg(m_lock.otherHost())) &&
        m_lock.breakOtherHostLock()) {
        listen();
        return Start::Open;
    }
    if (!m_lock.heldElsewhere()) {
        // Nothing can hold a lock file that is no regular file: the user is told what to remove.
        if (notRegularFile(FolderLock::lockFilePath(m_appPath))) {
            prompter.notice(*m_lock.writeRefusal());
            return Start::Refused;
        }
        listen();
        return Start::Open;
    }
    if (!m_lock.otherHost().isEmpty()) {
        prompter.notice(*m_lock.writeRefusal());
        return Start::Refused;
    }
    if (askHolderToRaise())
        return Start::RaisedOther;
    prompter.notice(folderInUseText());
    return Start::Refused;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only this user's programs may call the window to the front.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answerCallers);
    // A window that died leaves its socket behind; holding the lock, no living window listens.
    const QString name = serverName(m_appPath);
    QLocalServer::removeServer(name);
    // Should it fail, later starts are told that the folder is in use; this window works on.
    m_server->listen(name);
}

void SingleInstance::answerCallers()
{
    while (QLocalSocket *caller = m_server->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        emit raiseRequested();
        caller->write(raisedReply.data(), raisedReply.size());
        caller->disconnectFromServer(); // after the reply is written
    }
}

bool SingleInstance::askHolderToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_appPath));
    const int wait = int(m_answerWait.count());
    if (!socket.waitForConnected(wait))
        return false;
    QByteArray reply;
    while (reply.size() < raisedReply.size() && socket.waitForReadyRead(wait))
        reply += socket.readAll();
    return reply.startsWith(raisedReply);
}

} // namespace vantrel
