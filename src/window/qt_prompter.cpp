// The prompts as real Qt dialogs: QInputDialog, QMessageBox, QFileDialog, the passphrase dialog and
// the password generator.
#include "qt_prompter.h"

#include "passphrase_dialog.h"
#include "password_generator_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QStyle>
#include <memory>

namespace vantrel {

namespace {

// What the caption needs in a window manager's title bar: its text, drawn bold as most title bars
// draw it, and room for the window icon and up to three caption buttons. Qt sizes a box to its text
// and buttons, so a short notice would otherwise cut its own caption short.
int captionBarWidth(const QMessageBox &box)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int buttonWidth = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    constexpr int captionButtonsAndIcon = 4;
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + captionButtonsAndIcon * buttonWidth;
}

// Every box shows its text as it is: a name, a path or a server's reply is never read as HTML,
// so it cannot become a link, load a picture or change the box's look.
std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                        QMessageBox::StandardButtons buttons, QWidget *owner)
{
    auto box = std::make_unique<QMessageBox>(icon, caption, QString(), buttons, owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // A row of no height that the box's own sizing cannot go below. It shares the bottom row with
    // the buttons, so it adds no height of its own.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const int bottomRow = grid->rowCount() - 1;
        grid->addItem(new QSpacerItem(captionBarWidth(*box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      bottomRow, 0, 1, grid->columnCount());
    }
    return box;
}

} // namespace

QString QtPrompter::inputBox(const QString &caption, const QString &prompt, const QString &initial,
                             bool *accepted)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_owner, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (accepted)
        *accepted = ok;
    return ok ? text : QString();
}

bool QtPrompter::confirm(const QString &text)
{
    const auto box = messageBox(QMessageBox::Information, noticeCaption.toString(), text,
                                QMessageBox::Ok | QMessageBox::Cancel, m_owner);
    // Enter on a question that may delete something must not say yes.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    return box->exec() == QMessageBox::Ok;
}

int QtPrompter::askYesNoCancel(const QString &text)
{
    const auto box = messageBox(QMessageBox::Question, applicationTitle.toString(), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_owner);
    box->setDefaultButton(QMessageBox::Yes);
    // With an escape button, the caption's close button and Esc both answer Cancel.
    box->setEscapeButton(QMessageBox::Cancel);
    switch (box->exec()) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

bool QtPrompter::askYesNo(const QString &text)
{
    const auto box = messageBox(QMessageBox::Question, noticeCaption.toString(), text,
                                QMessageBox::Yes | QMessageBox::No, m_owner);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

QString QtPrompter::passwordBox(const QString &caption, const QString &prompt, bool *accepted)
{
    PassphraseDialog dialog(PassphraseDialog::Use::Open, caption, prompt, m_owner);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    return dialog.passphrase();
}

QString QtPrompter::newPassphrase(const QString &caption, const QString &prompt)
{
    PassphraseDialog dialog(PassphraseDialog::Use::New, caption, prompt, m_owner);
    dialog.exec();
    return dialog.passphrase();
}

void QtPrompter::notice(const QString &text)
{
    const auto box =
        messageBox(QMessageBox::Information, noticeCaption.toString(), text, QMessageBox::Ok, m_owner);
    box->setDefaultButton(QMessageBox::Ok);
    box->exec();
}

void QtPrompter::error(const QString &text)
{
    const auto box =
        messageBox(QMessageBox::Critical, applicationTitle.toString(), text, QMessageBox::Ok, m_owner);
    box->setDefaultButton(QMessageBox::Ok);
    box->exec();
}

QString QtPrompter::openFileName(const QString &caption, const QString &filter)
{
    // A filter entry shows its name only, as in "*.txt", not "*.txt (*.txt)".
    return QFileDialog::getOpenFileName(m_owner, caption, QString(), filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtPrompter::saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(m_owner, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added before the dialog asks whether to replace a file of that name.
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

int QtPrompter::chooseItem(const QString &caption, const QString &prompt, const QStringList &items)
{
    QInputDialog dialog(m_owner);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // A list shows every choice at once; a drop-down would hide all but one.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return int(items.indexOf(dialog.textValue()));
}

QString QtPrompter::generatePassword()
{
    PasswordGeneratorDialog dialog(m_owner);
    return dialog.exec() == QDialog::Accepted ? dialog.password() : QString();
}

} // namespace vantrel
