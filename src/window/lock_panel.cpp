/*
 * Builds a small centred form and turns a button click or Enter into one signal that carries the
 * typed text. The panel judges nothing itself: the receiver of unlockRequested answers through
 * showProblem(), setWaiting() or reset(). The wait has no flag of its own; it is the button's
 * enabled state.
 */
#include "lock_panel.h"

#include "program_resources.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

LockPanel::LockPanel(QWidget *parent)
    : QFrame(parent), m_passphrase(new QLineEdit(this)), m_unlock(new QPushButton(u"解锁"_qs, this)),
      m_problem(new QLabel(this))
{
    setObjectName(u"LockPanel"_qs);
    setAutoFillBackground(true);
    auto *picture = new QLabel(this);
    picture->setPixmap(resources::programIcon().pixmap(48, 48));
    auto *title = new QLabel(u"Vantrel 已锁定"_qs, this);
    title->setObjectName(u"LockTitle"_qs);
    QFont bigger = title->font();
    bigger.setPixelSize(18);
    bigger.setBold(true);
    title->setFont(bigger);
    auto *prompt = new QLabel(u"请输入主密码解锁："_qs, this);
    // A password field in password mode neither copies nor cuts, and leaves the selection
    // clipboard alone, so the passphrase never leaves it.
    m_passphrase->setObjectName(u"LockPassphraseEdit"_qs);
    m_passphrase->setEchoMode(QLineEdit::Password);
    m_passphrase->setContextMenuPolicy(Qt::NoContextMenu);
    m_passphrase->setFixedWidth(220);
    m_unlock->setObjectName(u"UnlockButton"_qs);
    m_unlock->setDefault(true);
    m_problem->setObjectName(u"LockProblem"_qs);
    // Plain text, so that markup characters in a message are shown as they are.
    m_problem->setTextFormat(Qt::PlainText);
    QPalette warning = m_problem->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_problem->setPalette(warning);

    auto *field = new QHBoxLayout;
    field->addWidget(m_passphrase);
    field->addWidget(m_unlock);
    // Its natural size, in the middle of the panel.
    auto *middle = new QWidget(this);
    auto *column = new QVBoxLayout(middle);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(prompt);
    column->addLayout(field);
    column->addWidget(m_problem);
    auto *layout = new QGridLayout(this);
    layout->addWidget(middle, 0, 0, Qt::AlignCenter);

    connect(m_unlock, &QPushButton::clicked, this, &LockPanel::requestUnlock);
    connect(m_passphrase, &QLineEdit::returnPressed, this, &LockPanel::requestUnlock);
    reset();
}

// setText, unlike clear(), also empties the field's undo history, which would keep the passphrase.
void LockPanel::reset()
{
    m_passphrase->setText(QString());
    m_problem->clear();
    setWaiting(false);
    m_passphrase->setFocus();
}

// Leaves the button as it is: a wait is started separately with setWaiting(). The message stays
// until the next reset() or showProblem().
void LockPanel::showProblem(const QString &text)
{
    m_problem->setText(text);
    m_passphrase->setText(QString());
}

// Only the button is switched; the field stays open, so the next try can be typed during the wait.
void LockPanel::setWaiting(bool waiting)
{
    m_unlock->setEnabled(!waiting);
}

// The field still emits returnPressed while the button is disabled, so without this check Enter
// would send a try during the wait.
void LockPanel::requestUnlock()
{
    if (m_unlock->isEnabled())
        emit unlockRequested(m_passphrase->text());
}

} // namespace vantrel
