// TMyHttp: one GET with a fixed set of request headers, a size limit and a deadline.
#include "my_http.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace vantrel {

namespace {

const QByteArray userAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 2.0.50727; MAXTHON 2.0)";

// Why a reply was cut off by the client itself.
struct Cutoff
{
    bool tooLarge = false;
    bool deadlinePassed = false;
};

HttpReply::Status statusOf(const QNetworkReply &reply, const Cutoff &cutoff)
{
    if (cutoff.tooLarge)
        return HttpReply::TooLarge;
    if (cutoff.deadlinePassed)
        return HttpReply::NetworkFailure;
    if (reply.error() == QNetworkReply::NoError)
        return reply.bytesAvailable() > TMyHttp::maxBodySize ? HttpReply::TooLarge : HttpReply::Received;
    // A status line arrived: the server was reached and said no. Without one, the network failed.
    const QVariant code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (code.isValid() && (code.toInt() < 200 || code.toInt() >= 300))
        return HttpReply::ErrorStatus;
    return HttpReply::NetworkFailure;
}

} // namespace

TMyHttp::TMyHttp(QObject *parent, std::chrono::milliseconds deadline) : QObject(parent), m_deadline(deadline)
{
}

void TMyHttp::HttpGetS(const QUrl &url, Done done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("User-Agent", userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = m_http.get(request);
    auto cutoff = std::make_shared<Cutoff>();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cutoff](qint64 received, qint64) {
        if (received > maxBodySize && !cutoff->tooLarge) {
            cutoff->tooLarge = true;
            reply->abort();
        }
    });
    // The reply is the timer's context: the deadline goes with it.
    QTimer::singleShot(m_deadline, reply, [reply, cutoff] {
        cutoff->deadlinePassed = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, cutoff, done = std::move(done)] {
        reply->deleteLater();
        HttpReply result{statusOf(*reply, *cutoff), {}};
        if (result.status == HttpReply::Received)
            result.body = reply->readAll();
        done(result);
    });
}

} // namespace vantrel
