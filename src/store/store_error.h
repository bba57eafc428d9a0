// The one error type of the store: a message in the user's words, shown by the window's error box.
#pragma once

#include <QString>
#include <exception>

namespace vantrel {

class StoreError final : public std::exception
{
public:
    explicit StoreError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The file errors keep their English words in every language; only the reason is translated.
    static StoreError unableToWrite(const QString &path, const QString &reason);
    static StoreError cannotOpen(const QString &path, const QString &reason);
    static StoreError cannotCreate(const QString &path, const QString &reason);

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace vantrel
