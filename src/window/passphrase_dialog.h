// The dialog that asks for a passphrase: once to open a file, twice for a new one. An empty
// passphrase, or two that differ, are said in the dialog, which stays open until the user gives
// a usable one or cancels.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vantrel {

class PassphraseDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class Use
    {
        Open,
        New,
    };

    PassphraseDialog(Use use, const QString &caption, const QString &prompt, QWidget *parent);
    Q_DISABLE_COPY_MOVE(PassphraseDialog)

    QString passphrase() const;

    void accept() override;

private:
    QLineEdit *passwordField(const char *name);

    QLineEdit *m_first;
    QLineEdit *m_again = nullptr;
    QLabel *m_problem;
};

} // namespace vantrel
