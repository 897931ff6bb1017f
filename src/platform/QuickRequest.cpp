#include "platform/QuickRequest.h"

#include "platform/PlainRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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
    QNetworkRequest request = plainRequest(address, m_timeout);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    m_ticket = ticket;
    // Cut off, it finishes with an error: no answer.
    abortBeyond(reply, kMaxBodyBytes);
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
