// 生成密码: a new password, or a passphrase, with the options it is made with and zxcvbn's estimate
// of its strength. The password stays in the dialog until the user takes it.
#pragma once

#include "password_generator.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace vantrel {

// The plain word for a zxcvbn score from 0 to 4: 很弱, 弱, 一般, 强, 很强.
QString strengthWord(int score);
// "强（约 10^12 次猜测）": the word and the estimated guesses.
QString strengthText(const QString &password);

class PasswordGeneratorDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordGeneratorDialog(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PasswordGeneratorDialog)

    // The password shown, as the user may have changed it.
    QString password() const;
    // A new password with the options chosen, or the reason there can be none.
    void regenerate();

private:
    PasswordOptions characterOptions() const;
    void showStrength();

    QLineEdit *m_password;
    QLabel *m_strength;
    QRadioButton *m_characters;
    QRadioButton *m_words;
    QSpinBox *m_length;
    QSpinBox *m_wordCount;
    QCheckBox *m_upper;
    QCheckBox *m_lower;
    QCheckBox *m_digits;
    QCheckBox *m_symbols;
    QCheckBox *m_noLookalikes;
    QDialogButtonBox *m_buttons;
};

} // namespace vantrel
