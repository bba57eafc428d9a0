#include "my_http.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace vantrel {

namespace {

const QByteArray userAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 2.0.50727; MAXTHON 2.0)";

} // namespace

TMyHttp::TMyHttp(QObject *parent, std::chrono::milliseconds timeout) : QObject(parent), m_timeout(timeout) {}

void TMyHttp::HttpGetS(const QUrl &url, Done done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("User-Agent", userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(m_timeout.count()));

    QNetworkReply *reply = m_http.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        if (received > maxBodySize && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError && !*tooLarge && body.size() <= maxBodySize;
        done(ok, ok ? QString::fromUtf8(body) : QString());
    });
}

} // namespace vantrel
