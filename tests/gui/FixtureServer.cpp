/*
 * Turns each HTTP request on a loopback port into a scripted reply. serve() collects bytes until a
 * request's header is whole, records the request line, asks the route for a Reply and hands it to
 * answer(), at once or after the reply's delay. answer() builds the response and then cuts it
 * short where the Reply asks for that. All of it runs on the event loop, so a test must keep the
 * loop turning to be served.
 */
#include "FixtureServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

FixtureServer::FixtureServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Until a test sets a route, the page shows the target it was asked for, percent-encoded so
    // that nothing in it can act as markup: /a?b is shown as %2Fa%3Fb.
    m_route = [](const QByteArray& target) {
        return page("<html><body><p id=\"target\">" + target.toPercentEncoding() + "</p></body></html>");
    };
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("The fixture server cannot listen on 127.0.0.1");
    }
    connect(m_server, &QTcpServer::newConnection, this, &FixtureServer::serve);
}

FixtureServer::~FixtureServer() = default;

QString FixtureServer::base() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server->serverPort());
}

QList<QByteArray> FixtureServer::targetsStartingWith(const QByteArray& prefix) const
{
    QList<QByteArray> found;
    for (const QByteArray& line : m_requests) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 2 && parts[1].startsWith(prefix)) {
            found.append(parts[1]);
        }
    }
    return found;
}

namespace {

void answer(QTcpSocket* socket, const FixtureServer::Reply& reply)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fixture\r\n";
    response += "Content-Type: " + reply.contentType + "\r\n" + reply.headers;
    if (!reply.neverEnds) {
        // A body cut short still announces its whole length.
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    response += "Connection: close\r\n\r\n";
    // With a body of 10 bytes and bodyBytesSent 4, the header announces 10 and 4 follow, so the
    // client can tell that the body was cut.
    response += reply.bodyBytesSent < 0 ? reply.body : reply.body.left(reply.bodyBytesSent);
    if (reply.answerBytesSent >= 0) {
        response.truncate(reply.answerBytesSent);
    }
    socket->write(response);
    if (!reply.neverEnds) {
        // What was written still goes out before the connection closes.
        socket->disconnectFromHost();
    }
}

} // namespace

void FixtureServer::serve()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // One request per connection; the body (there is none) is not read.
            while (buffer->contains("\r\n\r\n")) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                const QByteArray head = buffer->left(end);
                buffer->remove(0, end + 4);
                const QByteArray requestLine = head.left(head.indexOf("\r\n"));
                m_requests.append(requestLine);
                const QList<QByteArray> parts = requestLine.split(' ');
                const Reply reply = m_route(parts.size() >= 2 ? parts[1] : QByteArray());
                if (reply.delayMs > 0) {
                    // The socket is the timer's context: when the client leaves first, the socket
                    // is deleted and the late answer is dropped with it.
                    QTimer::singleShot(reply.delayMs, socket, [socket, reply] { answer(socket, reply); });
                } else {
                    answer(socket, reply);
                }
            }
        });
    }
}
