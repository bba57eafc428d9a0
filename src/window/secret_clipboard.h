// Account names and passwords on the clipboard: a password is marked so that clipboard managers
// leave it out of their history, and is taken off the clipboard again after a while, or when the
// program ends, as long as it is still the clipboard's content.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>

class QClipboard;

namespace vantrel {

class SecretClipboard final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultClearDelay{10000};
    // The mark KDE's Klipper and other clipboard managers honour: "secret" keeps it out of history.
    static constexpr QStringView hintFormat = u"x-kde-passwordManagerHint";

    explicit SecretClipboard(QClipboard *clipboard, std::chrono::milliseconds clearDelay = defaultClearDelay,
                             QObject *parent = nullptr);
    ~SecretClipboard() override;
    Q_DISABLE_COPY_MOVE(SecretClipboard)

    void copyText(const QString &text);
    // Puts the password on the clipboard with its mark and starts the clearing delay.
    void copySecret(const QString &text);

    // Whether a password put there is waiting for its clearing.
    bool isClearPending() const { return m_timer.isActive(); }

public slots:
    // Empties the clipboard when it still holds the password put there last; what the user copied
    // since is left alone.
    void clearIfOurs();

private:
    bool holdsOurSecret() const;

    QPointer<QClipboard> m_clipboard;
    QTimer m_timer;
    QString m_secret;
};

} // namespace vantrel
