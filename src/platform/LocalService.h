#pragma once
// A local HTTP service on loopback that the client may have to start itself: whether anything
// listens at its address, what answers there, and the process the client started, which ends
// when the client ends.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;
class QTcpSocket;

namespace dorvanik::platform {

class LocalService : public QObject
{
    Q_OBJECT

public:
    LocalService(QString host, quint16 port, QObject* parent = nullptr);
    // Ends a service this object started (SIGTERM, then SIGKILL if it lingers).
    ~LocalService() override;

    // Whether something accepts connections at the address now. On loopback a refusal is
    // immediate; the bound is for a host that does not answer at all.
    bool isListening(std::chrono::milliseconds bound) const;

    enum class Started
    {
        Listening,
        StillStarting, // running, but not listening yet when the bound passed: left to come up
        Failed,
    };
    // Starts the first program of `programs` that exists, with `arguments`, and waits until it
    // says it listens, it ends, or the bound passes. The program's diagnostics go on to the
    // client's standard error. `why` says what went wrong unless it is listening.
    Started start(const QStringList& programs, const QStringList& arguments, std::chrono::milliseconds bound,
                  QString* why);

    // The kernel's tables of this network's TCP sockets (/proc/net/tcp, then /proc/net/tcp6 where
    // there is IPv6), which name each socket's owner; nothing when they cannot be read.
    static std::optional<QByteArray> socketTables();

    // A loopback port that nothing uses now (0 when none could be found), for a service of this
    // client's own. Another program could take it before the service does: the service then
    // fails to listen and says so.
    static quint16 freeLoopbackPort(const QString& host);

    // Asks the address for a page's header in the background; answered() carries it (empty when
    // nothing answered within the bound), once, on a turn of the event loop of its own: a slot may
    // open a modal box.
    void askHeader(const QByteArray& path, std::chrono::milliseconds bound);

Q_SIGNALS:
    void answered(const QByteArray& header);

private:
    QString m_host;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    // What the started service has said until it said it listens.
    QByteArray m_heard;
    bool m_listening = false;

    void passOnDiagnostics();
};

} // namespace dorvanik::platform
