#include "platform/QuickRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace dorvanik::platform {

QuickRequest::QuickRequest(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_timeout(timeout)
{}

QuickRequest::~QuickRequest()
{
    abort();
}

void QuickRequest::get(quint64 ticket, const QString& address)
{
    abort();
    if (m_network == nullptr) {
        m_network = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode));
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    m_ticket = ticket;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply && reply->bytesAvailable() > kMaxBodyBytes) {
            const quint64 cutOff = m_ticket;
            abort();
            Q_EMIT answered(cutOff, 0, QByteArray());
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void QuickRequest::abort()
{
    if (m_reply != nullptr) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr; // its finished() now reports nothing
        reply->abort();
    }
}

void QuickRequest::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply) {
        return; // aborted: superseded or given up
    }
    m_reply = nullptr;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A timeout or a failed connection has no status; an HTTP error status comes with its page.
    const bool answeredAtAll = status.isValid() && (reply->error() == QNetworkReply::NoError ||
                                                    reply->error() > QNetworkReply::UnknownProxyError);
    const QByteArray body = answeredAtAll ? reply->readAll() : QByteArray();
    Q_EMIT answered(m_ticket, answeredAtAll ? status.toInt() : 0,
                    body.size() > kMaxBodyBytes ? QByteArray() : body);
}

} // namespace dorvanik::platform
