/*
 * Puts text on the clipboard and takes a secret off again. copySecret remembers the text and
 * starts a single-shot timer; its timeout and the destructor both run clearIfOurs. That empties
 * the clipboard only while holdsOurSecret finds the remembered text there.
 */
#include "secret_clipboard.h"

#include <QClipboard>
#include <QMimeData>

namespace vantrel {

namespace {

const QByteArray secretHint = QByteArrayLiteral("secret");

} // namespace

SecretClipboard::SecretClipboard(QClipboard *clipboard, std::chrono::milliseconds clearDelay, QObject *parent)
    : QObject(parent), m_clipboard(clipboard)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(clearDelay);
    connect(&m_timer, &QTimer::timeout, this, &SecretClipboard::clearIfOurs);
}

SecretClipboard::~SecretClipboard()
{
    clearIfOurs();
}

void SecretClipboard::copyText(const QString &text)
{
    if (m_clipboard)
        m_clipboard->setText(text);
}

void SecretClipboard::copySecret(const QString &text)
{
    if (!m_clipboard)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(hintFormat.toString(), secretHint);
    m_clipboard->setMimeData(data); // the clipboard owns it
    m_secret = text;
    // Starting a running timer restarts it, so a second secret gets the full delay.
    m_timer.start();
}

bool SecretClipboard::holdsOurSecret() const
{
    const QMimeData *data = m_clipboard ? m_clipboard->mimeData() : nullptr;
    // The mark must match too: the same text copied from elsewhere without it is left alone.
    return data && !m_secret.isNull() && data->text() == m_secret &&
           data->data(hintFormat.toString()) == secretHint;
}

void SecretClipboard::clearIfOurs()
{
    m_timer.stop();
    if (holdsOurSecret())
        m_clipboard->clear();
    m_secret.clear();
}

} // namespace vantrel
