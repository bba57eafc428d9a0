// The lock panel: what the window shows instead of the tree and the panels while it is locked, a
// field for the master passphrase and the 解锁 button.
#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class LockPanel final : public QFrame
{
    Q_OBJECT

public:
    explicit LockPanel(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(LockPanel)

    QLineEdit *passphraseField() const { return m_passphrase; }
    QPushButton *unlockButton() const { return m_unlock; }

    // Empty field, no problem shown, the button usable, the field focused.
    void reset();
    // Says why the passphrase did not open, and empties the field for another try.
    void showProblem(const QString &text);
    // While waiting after a wrong passphrase the button cannot be used, nor Enter in the field.
    void setWaiting(bool waiting);

signals:
    void unlockRequested(const QString &passphrase);

private:
    void requestUnlock();

    QLineEdit *m_passphrase;
    QPushButton *m_unlock;
    QLabel *m_problem;
};

} // namespace vantrel
