#pragma once
// Short GET requests of which only the newest matters, such as the words under a word field while
// the user types: a new request aborts the one on the way.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace dorvanik::platform {

class QuickRequest : public QObject
{
    Q_OBJECT

public:
    // An answer larger than this is no quick answer: it is cut off and counts as none.
    static constexpr qint64 kMaxBodyBytes = qint64{64} * 1024;

    explicit QuickRequest(std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~QuickRequest() override;

    // Asks address (an address as it goes on the wire), aborting the request on the way. No
    // cookies go out or are kept, and redirections are not followed.
    void get(quint64 ticket, const QString& address);
    // Aborts the request on the way, whose answer is then never reported.
    void abort();

Q_SIGNALS:
    // The answer to the request with this ticket: its status and body, or status 0 and no body
    // when none came in time, the connection failed or the body was too large.
    void answered(quint64 ticket, int status, const QByteArray& body);

private:
    void finish(QNetworkReply* reply);

    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager* m_network = nullptr; // made at the first request
    QNetworkReply* m_reply = nullptr;
    quint64 m_ticket = 0;
};

} // namespace dorvanik::platform
