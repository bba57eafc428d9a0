// One window per program folder: the window holds the folder's lock while it is open, and a later
// start of the program on the same folder brings that window to the front instead of opening a
// second writer.
#pragma once

#include "folder_lock.h"

#include <QObject>
#include <chrono>

class QLocalServer;

namespace vantrel {

class Prompter;

class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Start
    {
        Open,        // this program holds the folder: it opens the window
        RaisedOther, // the window that holds the folder came to the front
        Refused,     // the folder is held and no window answered; the user was told
    };

    // Takes the lock of the program folder appPath. answerWait bounds the wait for the answer of
    // a window that holds the folder.
    explicit SingleInstance(const QString &appPath,
                            std::chrono::milliseconds answerWait = std::chrono::seconds(5),
                            QObject *parent = nullptr);
    ~SingleInstance() override;
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // Whether this program opens the window. If not, it has asked the window that holds the folder
    // to come to the front or, when none answers (a vantrel-cli write command holds the folder, or
    // the window hangs), told the user that the folder is in use.
    Start claim(Prompter &prompter);

    // The local server of a folder: short and valid whatever the path, the same for every
    // spelling of one folder.
    static QString serverName(const QString &appPath);

signals:
    // Another start of the program asked for the window.
    void raiseRequested();

private:
    void listen();
    void answerCallers();
    bool askHolderToRaise() const;

    QString m_appPath;
    std::chrono::milliseconds m_answerWait;
    FolderLock m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vantrel
