#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <deque>

class QNetworkAccessManager;
class QNetworkReply;

namespace dorvanik::platform {

// Fetches a list of addresses over HTTP, a few at a time, without holding up the user interface.
// Only an answer with status 200 counts: no answer, another status, a redirect, an answer over
// 4 MiB or one that stalls for 15 s is "not reached".
class PageFetcher : public QObject
{
    Q_OBJECT

public:
    explicit PageFetcher(QObject* parent = nullptr);
    ~PageFetcher() override;

    // Starts fetching; an earlier run is cancelled first. Addresses go as they stand on the wire.
    void start(const QStringList& addresses);
    // Stops every fetch; no more signals come from this run.
    void cancel();
    bool isRunning() const { return !m_replies.empty() || !m_queue.empty(); }

Q_SIGNALS:
    // The answer for addresses[index]: its body, or reached false.
    void fetched(int index, bool reached, const QByteArray& body);
    // Every address has its answer.
    void finished();

private:
    void startNext();
    void onReplyFinished(QNetworkReply* reply, int index);

    QNetworkAccessManager* m_network;
    QStringList m_addresses;
    std::deque<int> m_queue;
    std::vector<QNetworkReply*> m_replies;
};

} // namespace dorvanik::platform
