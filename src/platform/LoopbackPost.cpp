/*
 * Posts JSON to a local program and turns each reply into one signal, either the body or a kind of
 * failure. The pointer to the current reply ties it together: posting sets it, while finishing or
 * cancelling clears it, so a reply that is no longer current reports nothing.
 */
#include "platform/LoopbackPost.h"

#include "platform/PlainRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>

#include <chrono>

namespace dorvanik::platform {

namespace {

// Anki adds many notes in one go, and may be busy with its own work meanwhile.
constexpr std::chrono::milliseconds kStall{30'000};
constexpr qint64 kLargestAnswer = qint64{16} * 1024 * 1024;

} // namespace

LoopbackPost::LoopbackPost(quint16 port, QObject* parent)
    : QObject(parent), m_port(port), m_network(new QNetworkAccessManager(this))
{
    // A proxy of the environment would see what goes to the local program.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

LoopbackPost::~LoopbackPost()
{
    cancel();
}

void LoopbackPost::post(const QByteArray& json)
{
    cancel();
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(QStringLiteral("127.0.0.1"));
    address.setPort(m_port);
    address.setPath(QStringLiteral("/"));
    QNetworkRequest request = plainRequest(QString::fromLatin1(address.toEncoded()), kStall);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = m_network->post(request, json);
    m_reply = reply;
    abortBeyond(reply, kLargestAnswer);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply) {
            return;
        }
        // Cleared before any signal goes out, so a slot may post again at once without cancelling
        // this finished reply.
        m_reply = nullptr;
        reply->deleteLater();
        // Tested first, since a refusal is also an error and would otherwise be reported as
        // NoAnswer.
        if (reply->error() == QNetworkReply::ConnectionRefusedError) {
            Q_EMIT failed(Failure::NothingListens);
            return;
        }
        // A 302 or 204 can finish without a network error, so the status is checked too.
        if (reply->error() != QNetworkReply::NoError ||
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            Q_EMIT failed(Failure::NoAnswer);
            return;
        }
        Q_EMIT answered(reply->readAll());
    });
}

void LoopbackPost::cancel()
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        // Disconnected before the abort, which itself makes the reply emit finished().
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace dorvanik::platform
