#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QTcpServer;

// A small HTTP server on 127.0.0.1 for pages the real service never sends: it records every
// request line and answers with what the test scripts.
class FixtureServer : public QObject
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        // Faults of a misbehaving service: an answer that comes late, one that stops after so
        // many bytes of its body and closes the connection, one that never ends.
        int delayMs = 0;
        qsizetype bodyBytesSent = -1; // all of them
        bool neverEnds = false;
        QByteArray headers = {}; // further header lines, each ending in "\r\n"
        // A service that dies while it answers: the connection closes after so many bytes of the
        // whole answer, its header included (0: before any).
        qsizetype answerBytesSent = -1; // all of them
    };
    using Route = std::function<Reply(const QByteArray& target)>;

    explicit FixtureServer(QObject* parent = nullptr);
    ~FixtureServer() override;

    QString base() const; // http://127.0.0.1:<port>
    void setRoute(Route route) { m_route = std::move(route); }
    QList<QByteArray> requestLines() const { return m_requests; }
    QList<QByteArray> targetsStartingWith(const QByteArray& prefix) const;
    void clear() { m_requests.clear(); }

    static Reply page(const QByteArray& html) { return Reply{200, html, "text/html; charset=utf-8"}; }

private:
    void serve();

    QTcpServer* m_server;
    Route m_route;
    QList<QByteArray> m_requests;
};
