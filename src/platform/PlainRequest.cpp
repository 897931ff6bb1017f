#include "platform/PlainRequest.h"

#include <QNetworkReply>
#include <QUrl>

namespace dorvanik::platform {

QNetworkRequest plainRequest(const QString& address, std::chrono::milliseconds stallBound)
{
    QNetworkRequest request(QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode));
    request.setTransferTimeout(static_cast<int>(stallBound.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void abortBeyond(QNetworkReply* reply, qint64 maxBytes)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) {
                         if (received > maxBytes) {
                             reply->abort();
                         }
                     });
}

} // namespace dorvanik::platform
