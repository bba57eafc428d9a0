// TMyHttp: the small HTTP client of the update check, on Qt Network.
#pragma once

#include <QNetworkAccessManager>
#include <QUrl>
#include <chrono>
#include <functional>

namespace vantrel {

// What a GET came to. Only a received reply has a body.
struct HttpReply
{
    enum Status
    {
        Received,       // a success status and the whole body
        NetworkFailure, // no connection, a dropped one, or the deadline passed
        ErrorStatus,    // the server answered with an error (or an unfollowed redirection)
        TooLarge,       // the body grew past maxBodySize
    };

    Status status = NetworkFailure;
    QByteArray body;
};

class TMyHttp final : public QObject
{
    Q_OBJECT

public:
    // For the whole request, from its start: a server that trickles its reply cannot hold it open.
    static constexpr std::chrono::milliseconds defaultDeadline{10000};
    // Larger replies are no version file.
    static constexpr qint64 maxBodySize = 4096;

    explicit TMyHttp(QObject *parent = nullptr, std::chrono::milliseconds deadline = defaultDeadline);
    Q_DISABLE_COPY_MOVE(TMyHttp)

    using Done = std::function<void(const HttpReply &reply)>;
    // GETs the address on the event loop, redirects followed, and calls done once when it ends.
    void HttpGetS(const QUrl &url, Done done);

private:
    QNetworkAccessManager m_http;
    std::chrono::milliseconds m_deadline;
};

} // namespace vantrel
