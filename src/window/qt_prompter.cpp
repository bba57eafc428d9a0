// The prompts as real Qt dialogs: QInputDialog, QMessageBox and QFileDialog.
#include "qt_prompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace vantrel {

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
    QMessageBox box(QMessageBox::Information, noticeCaption.toString(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, m_owner);
    // Enter on a question that may delete something must not say yes.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

int QtPrompter::askYesNoCancel(const QString &text)
{
    QMessageBox box(QMessageBox::Question, applicationTitle.toString(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_owner);
    box.setDefaultButton(QMessageBox::Yes);
    // With an escape button, the caption's close button and Esc both answer Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

void QtPrompter::notice(const QString &text)
{
    QMessageBox box(QMessageBox::Information, noticeCaption.toString(), text, QMessageBox::Ok, m_owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void QtPrompter::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle.toString(), text, QMessageBox::Ok, m_owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

QString QtPrompter::openFileName(const QString &caption, const QString &filter)
{
    // A filter entry shows its name only, as in "*.txt", not "*.txt (*.txt)".
    return QFileDialog::getOpenFileName(m_owner, caption, QString(), filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtPrompter::saveFileName(const QString &caption, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_owner, caption, QString(), filter);
}

} // namespace vantrel
