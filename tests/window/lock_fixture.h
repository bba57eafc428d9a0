// A data folder whose passwords and memo the lock tests look for, under this user's key ring,
// sealed with a master passphrase or not, and the window on it.
#pragma once

#include "lock_controller.h"
#include "lock_panel.h"
#include "main_form.h"
#include "protected_values.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "started_window.h"
#include "test_files.h"
#include "window_controls.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace vantrel::test {

inline const QString masterPassphrase = u"master pass 主密码"_qs;

// What the window shows of the fixture once unlocked, and nothing of which may remain once locked.
inline const QStringList fixtureSecrets{u"Rdp-Pw-1"_qs, u"Ftp-Pw-2"_qs, u"List-Pw-3"_qs, u"Memo-Note-4"_qs};

class LockFixture
{
public:
    // Keys and settings in folders of this fixture's own.
    LockFixture()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        qputenv("VANTREL_KDF_LIMITS", "min");
    }

    // Site entry "a" with two passwords and a domain, general entry "qq" with a list and a memo.
    void writeData(bool sealed)
    {
        ProtectedValues own(m_home.filePath(u"vantrel"_qs));
        own.userKey().allowNewKey();
        writeCatalogue(m_folder.path(),
                       u"[GroupBy]\n0=G\n[G]\n0=a\n1=qq\n[a]\nImg=2\n3389Pas="_qs +
                           own.protect(fixtureSecrets[0]) + u"\nFtpPas="_qs + own.protect(fixtureSecrets[1]) +
                           u"\nDomain=old.example\n[qq]\nImg=4\nList=1001.ini\nMemo=1002.txt\n"_qs);
        QVERIFY(QDir(m_folder.path()).mkpath(u"Config"_qs));
        writeBytes(
            m_folder.filePath(u"Config/1001.ini"_qs),
            gbk(u"[0]\r\n名称=QQ号\r\n帐号=10001\r\n密码="_qs + own.protect(fixtureSecrets[2]) + u"\r\n"_qs));
        writeBytes(m_folder.filePath(u"Config/1002.txt"_qs), gbk(fixtureSecrets[3] + u"\r\n"_qs));
        if (sealed)
            own.userKey().setPassphrase(masterPassphrase);
    }

    // With the scripted prompter unless another is given.
    void startWindow(Prompter *prompter = nullptr)
    {
        m_ui.reset();
        m_window.reset();
        m_window =
            std::make_unique<TMainForm>(m_folder.path(), prompter ? *prompter : m_prompter, m_launcher);
        m_ui = std::make_unique<WindowControls>(*m_window);
        showStarted(*m_window);
        QApplication::setActiveWindow(m_window.get());
    }

    TMainForm &window() const { return *m_window; }
    const WindowControls &ui() const { return *m_ui; }
    ScriptedPrompter &prompter() { return m_prompter; }
    UserKey &ring() const { return m_window->store().protection().userKey(); }
    const LockController &lock() const { return m_window->lock(); }
    bool isLocked() const { return lock().isLocked(); }
    LockPanel *panel() const { return lock().panel(); }
    QModelIndex entry(int row) const
    {
        return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0));
    }

    // The passphrase typed into the lock panel and 解锁 clicked.
    void unlockWith(const QString &passphrase) const
    {
        panel()->passphraseField()->setText(passphrase);
        panel()->unlockButton()->click();
    }

    void closeWindow()
    {
        m_ui.reset();
        m_window.reset();
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_config;
    QTemporaryDir m_folder;
    ScriptedPrompter m_prompter;
    RecordingLauncher m_launcher;
    std::unique_ptr<TMainForm> m_window;
    std::unique_ptr<WindowControls> m_ui;
};

} // namespace vantrel::test
