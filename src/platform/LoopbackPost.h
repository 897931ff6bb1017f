#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

namespace dorvanik::platform {

// Posts JSON to a program of this machine: always http://127.0.0.1 at the port it is made with,
// never another host (no proxy, no redirection followed). One request at a time.
class LoopbackPost : public QObject
{
    Q_OBJECT

public:
    enum class Failure
    {
        NothingListens, // the connection was refused: no program listens at the port
        NoAnswer,       // no answer of status 200 within the bound (or one too large)
    };
    Q_ENUM(Failure)

    LoopbackPost(quint16 port, QObject* parent = nullptr);
    ~LoopbackPost() override;

    // Sends `json`; a request still on its way is dropped first.
    void post(const QByteArray& json);
    void cancel();
    quint16 port() const { return m_port; }

Q_SIGNALS:
    void answered(const QByteArray& body);
    void failed(dorvanik::platform::LoopbackPost::Failure failure);

private:
    quint16 m_port;
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
};

} // namespace dorvanik::platform
