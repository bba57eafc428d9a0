// TMyHttp: the small HTTP client of the update check, on Qt Network.
#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <functional>

namespace vantrel {

class TMyHttp final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    // Larger replies are no version file.
    static constexpr qint64 maxBodySize = 4096;

    explicit TMyHttp(QObject *parent = nullptr, std::chrono::milliseconds timeout = defaultTimeout);
    Q_DISABLE_COPY_MOVE(TMyHttp)

    // ok is false for any failure: no connection, an error status, a time-out, a body too large.
    using Done = std::function<void(bool ok, const QString &body)>;
    // GETs the address on the event loop, redirects followed, and calls done once with the body.
    void HttpGetS(const QUrl &url, Done done);

private:
    QNetworkAccessManager m_http;
    std::chrono::milliseconds m_timeout;
};

} // namespace vantrel
