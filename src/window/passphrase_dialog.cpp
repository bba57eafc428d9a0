/*
 * Asks for a passphrase in one masked field, or in two when a new one is chosen. The OK button
 * leads to accept, which closes the dialog only if the input passes its checks and otherwise shows
 * the reason in m_problem. passphrase gives out the text only once the dialog was accepted.
 */
#include "passphrase_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantrel {

PassphraseDialog::PassphraseDialog(Use use, const QString &caption, const QString &prompt, QWidget *parent)
    : QDialog(parent), m_first(passwordField("PassphraseEdit")), m_problem(new QLabel(this))
{
    setWindowTitle(caption);
    auto *fields = new QFormLayout;
    fields->addRow(prompt, m_first);
    // For Use::Open m_again stays null, which accept takes to mean that there is nothing to
    // compare.
    if (use == Use::New) {
        m_again = passwordField("PassphraseAgainEdit");
        fields->addRow(QStringLiteral("再次输入："), m_again);
    }
    m_problem->setObjectName(QStringLiteral("PassphraseProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    QPalette warning = m_problem->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_problem->setPalette(warning);
    m_problem->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PassphraseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PassphraseDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
}

QLineEdit *PassphraseDialog::passwordField(const char *name)
{
    // Called from the constructor's initialiser list too, when the other members are not set yet,
    // so it may rely only on the dialog base.
    auto *field = new QLineEdit(this);
    field->setObjectName(QLatin1StringView(name));
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(220);
    return field;
}

QString PassphraseDialog::passphrase() const
{
    // accept refuses an empty text, so an empty return means the dialog was cancelled or is not
    // finished.
    return result() == Accepted ? m_first->text() : QString();
}

void PassphraseDialog::accept()
{
    QString problem;
    if (m_first->text().isEmpty())
        problem = QStringLiteral("口令不能为空。");
    else if (m_again && m_again->text() != m_first->text())
        problem = QStringLiteral("两次输入的口令不一致，请重新输入。");
    if (problem.isEmpty()) {
        // The base version is named explicitly, since a plain accept would call this override
        // again.
        QDialog::accept();
        return;
    }
    m_problem->setText(problem);
    m_problem->show();
    // After a mismatch such as "abc" and "abd" the first entry is kept, and the second is cleared
    // and gets the focus. If the first is empty, the focus goes there and the second stays as
    // typed.
    if (m_again && !m_first->text().isEmpty())
        m_again->clear();
    (m_again && !m_first->text().isEmpty() ? m_again : m_first)->setFocus();
}

} // namespace vantrel
