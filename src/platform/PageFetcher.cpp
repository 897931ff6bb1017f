#include "platform/PageFetcher.h"

#include "platform/PlainRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace dorvanik::platform {

namespace {

constexpr int kAtOnce = 4;
constexpr qint64 kLargestAnswer = qint64{4} * 1024 * 1024;
constexpr std::chrono::milliseconds kStall{15'000};

} // namespace

PageFetcher::PageFetcher(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{}

PageFetcher::~PageFetcher()
{
    cancel();
}

void PageFetcher::start(const QStringList& addresses)
{
    cancel();
    m_addresses = addresses;
    for (int i = 0; i < addresses.size(); ++i) {
        m_queue.push_back(i);
    }
    if (m_queue.empty()) {
        Q_EMIT finished();
        return;
    }
    for (int i = 0; i < kAtOnce; ++i) {
        startNext();
    }
}

void PageFetcher::cancel()
{
    m_addresses.clear();
    m_queue.clear();
    // Taken out first: an aborted reply reports its end at once, and must find nothing to do.
    const std::vector<QNetworkReply*> replies = std::move(m_replies);
    m_replies.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PageFetcher::startNext()
{
    if (m_queue.empty()) {
        return;
    }
    const int index = m_queue.front();
    m_queue.pop_front();
    QNetworkReply* reply = m_network->get(plainRequest(m_addresses.at(index), kStall));
    m_replies.push_back(reply);
    abortBeyond(reply, kLargestAnswer);
    connect(reply, &QNetworkReply::finished, this, [this, reply, index] { onReplyFinished(reply, index); });
}

void PageFetcher::onReplyFinished(QNetworkReply* reply, int index)
{
    m_replies.erase(std::remove(m_replies.begin(), m_replies.end(), reply), m_replies.end());
    reply->deleteLater();
    const bool reached = reply->error() == QNetworkReply::NoError &&
                         reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    const QByteArray body = reached ? reply->readAll() : QByteArray();
    Q_EMIT fetched(index, reached, body);
    // A slot may have cancelled the run.
    if (m_replies.empty() && m_queue.empty()) {
        if (!m_addresses.isEmpty()) {
            m_addresses.clear();
            Q_EMIT finished();
        }
        return;
    }
    startNext();
}

} // namespace dorvanik::platform
