/*
 * Shows a generated password that the user can still edit, and keeps its strength rating beside
 * it. A change to an option runs regenerate(), which asks the generator for a new text and puts it
 * in the password field. The field's textChanged signal then runs showStrength(), so generated and
 * typed text are rated by the same path. When the options allow no password, regenerate() empties
 * the field and writes the reason where the strength normally stands.
 */
#include "password_generator_dialog.h"

#include "password_strength.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {

// Returns the control it was given, so a control can be created, named and stored within one
// member initializer.
template <typename Control> Control *named(Control *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// Scores outside the range are pulled to its nearest end: -1 reads 很弱 and 7 reads 很强.
QString strengthWord(int score)
{
    static const QStringList words = {u"很弱"_qs, u"弱"_qs, u"一般"_qs, u"强"_qs, u"很强"_qs};
    return words.value(qBound(0, score, 4));
}

QString strengthText(const QString &password)
{
    const PasswordStrength strength = passwordStrength(password);
    // The exponent is rounded down, so the guesses are not overstated: a guessesLog10 of 12.7 is
    // shown as 10^12.
    return u"%1（约 10^%2 次猜测）"_qs.arg(strengthWord(strength.score))
        .arg(int(std::floor(strength.guessesLog10)));
}

// Initial values are set before the signals are connected, so setting them up generates nothing;
// the regenerate() call at the end makes the first password once all controls are ready.
PasswordGeneratorDialog::PasswordGeneratorDialog(QWidget *parent)
    : QDialog(parent), m_password(named(new QLineEdit(this), "GeneratedPassword")),
      m_strength(named(new QLabel(this), "StrengthLabel")),
      m_characters(named(new QRadioButton(u"字符[&C]"_qs, this), "CharactersChoice")),
      m_words(named(new QRadioButton(u"单词[&W]"_qs, this), "WordsChoice")),
      m_length(named(new QSpinBox(this), "LengthBox")),
      m_wordCount(named(new QSpinBox(this), "WordCountBox")),
      m_upper(named(new QCheckBox(u"大写字母 A-Z"_qs, this), "UpperBox")),
      m_lower(named(new QCheckBox(u"小写字母 a-z"_qs, this), "LowerBox")),
      m_digits(named(new QCheckBox(u"数字 0-9"_qs, this), "DigitsBox")),
      m_symbols(named(new QCheckBox(u"符号 !@#…"_qs, this), "SymbolsBox")),
      m_noLookalikes(named(new QCheckBox(u"不用易混淆的字符 0 O 1 l I |"_qs, this), "NoLookalikesBox")),
      m_buttons(named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
                      "GeneratorButtons"))
{
    setObjectName(u"PasswordGeneratorDialog"_qs);
    setWindowTitle(u"生成密码"_qs);
    const PasswordOptions defaults;
    m_characters->setChecked(true);
    m_length->setRange(1, 128);
    m_length->setValue(defaults.length);
    m_wordCount->setRange(1, 20);
    m_wordCount->setValue(defaultPassphraseWords);
    for (QCheckBox *kind : {m_upper, m_lower, m_digits, m_symbols})
        kind->setChecked(true);
    m_password->setFont(QFont(u"monospace"_qs));
    // The default 20 characters are seen whole, and longer ones mostly.
    m_password->setMinimumWidth(QFontMetrics(m_password->font()).horizontalAdvance(QString(32, u'M')));
    m_strength->setTextFormat(Qt::PlainText);
    auto *regenerateButton = named(new QPushButton(u"重新生成[&R]"_qs, this), "RegenerateButton");
    // An auto-default button can take the Enter key in a dialog, and Enter would then replace the
    // password instead of accepting it.
    regenerateButton->setAutoDefault(false);
    m_buttons->button(QDialogButtonBox::Ok)->setText(u"使用"_qs);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_qs);

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(regenerateButton);
    auto *form = new QFormLayout;
    form->addRow(u"密码："_qs, passwordRow);
    form->addRow(u"强度："_qs, m_strength);
    auto *characterRow = new QHBoxLayout;
    characterRow->addWidget(m_characters);
    characterRow->addWidget(m_length);
    characterRow->addWidget(new QLabel(u"个字符"_qs, this));
    characterRow->addStretch();
    form->addRow(characterRow);
    for (QCheckBox *kind : {m_upper, m_lower, m_digits, m_symbols, m_noLookalikes})
        form->addRow(QString(), kind);
    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(m_words);
    wordRow->addWidget(m_wordCount);
    wordRow->addWidget(new QLabel(u"个英文单词，以“%1”连接"_qs.arg(passphraseSeparator), this));
    wordRow->addStretch();
    form->addRow(wordRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);

    connect(regenerateButton, &QPushButton::clicked, this, &PasswordGeneratorDialog::regenerate);
    for (QCheckBox *option : {m_upper, m_lower, m_digits, m_symbols, m_noLookalikes})
        connect(option, &QCheckBox::toggled, this, &PasswordGeneratorDialog::regenerate);
    // The two radio buttons share a parent and exclude each other, so m_characters toggles
    // whichever of them is chosen. Connecting m_words as well would generate twice for one change.
    connect(m_characters, &QRadioButton::toggled, this, &PasswordGeneratorDialog::regenerate);
    connect(m_length, &QSpinBox::valueChanged, this, &PasswordGeneratorDialog::regenerate);
    connect(m_wordCount, &QSpinBox::valueChanged, this, &PasswordGeneratorDialog::regenerate);
    connect(m_password, &QLineEdit::textChanged, this, &PasswordGeneratorDialog::showStrength);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    regenerate();
}

QString PasswordGeneratorDialog::password() const
{
    return m_password->text();
}

PasswordOptions PasswordGeneratorDialog::characterOptions() const
{
    // The values are matched by position, so their order must follow that of PasswordOptions.
    return {m_length->value(),     m_upper->isChecked(),   m_lower->isChecked(),
            m_digits->isChecked(), m_symbols->isChecked(), m_noLookalikes->isChecked()};
}

// Replaces whatever the field holds, including the user's own changes to it. Options of the kind
// not chosen are disabled but keep their values, so switching back restores them.
void PasswordGeneratorDialog::regenerate()
{
    const bool words = m_words->isChecked();
    // The list type is spelled out because spin boxes and check boxes have no common pointer type
    // to deduce.
    for (QWidget *option :
         std::initializer_list<QWidget *>{m_length, m_upper, m_lower, m_digits, m_symbols, m_noLookalikes})
        option->setEnabled(!words);
    m_wordCount->setEnabled(words);
    if (words) {
        m_password->setText(generatePassphrase(m_wordCount->value()));
        return;
    }
    const PasswordOptions options = characterOptions();
    // Clearing the field runs showStrength() with an empty text, which disables 使用 but does not
    // touch the label, so the reason written here stays visible.
    if (const std::optional<QString> problem = passwordOptionsProblem(options)) {
        m_password->clear();
        m_strength->setText(*problem);
        return;
    }
    m_password->setText(generatePassword(options));
}

void PasswordGeneratorDialog::showStrength()
{
    const QString password = m_password->text();
    // An empty password cannot be accepted, because QtPrompter::generatePassword gives an empty
    // text to mean that the dialog was cancelled.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!password.isEmpty());
    if (!password.isEmpty())
        m_strength->setText(strengthText(password));
}

} // namespace vantrel
