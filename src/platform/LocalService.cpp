#include "platform/LocalService.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace dorvanik::platform {

namespace {

constexpr int kStopWaitMs = 3000;

} // namespace

LocalService::LocalService(QString host, quint16 port, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_port(port)
{}

LocalService::~LocalService()
{
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        return;
    }
    m_process->disconnect(this);
    m_process->terminate();
    if (!m_process->waitForFinished(kStopWaitMs)) {
        m_process->kill();
        m_process->waitForFinished(kStopWaitMs);
    }
}

bool LocalService::isListening(std::chrono::milliseconds bound) const
{
    QTcpSocket socket;
    socket.connectToHost(m_host, m_port);
    const bool connected = socket.waitForConnected(static_cast<int>(bound.count()));
    socket.abort();
    return connected;
}

LocalService::Started LocalService::start(const QStringList& programs, const QStringList& arguments,
                                          std::chrono::milliseconds bound, QString* why)
{
    QString program;
    for (const QString& candidate : programs) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            program = info.canonicalFilePath();
            break;
        }
    }
    if (program.isEmpty()) {
        *why = QLatin1String("its program is not at ") + programs.join(QLatin1String(" or "));
        return Started::Failed;
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Should the client die without ending it, the service goes too.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });

    // The service starts a line with "dorvanik-service: listening on" on its standard error once
    // it accepts connections (a line that only contains the words, such as one naming a file, does
    // not count); every line it writes is passed on to ours, also after the start.
    m_heard.clear();
    m_listening = false;
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, this,
                     &LocalService::passOnDiagnostics);
    QEventLoop wait;
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, &wait, [&wait, this] {
        if (m_listening) {
            wait.quit();
        }
    });
    QObject::connect(m_process.get(), &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(m_process.get(), &QProcess::errorOccurred, &wait, &QEventLoop::quit);
    QTimer::singleShot(bound, &wait, &QEventLoop::quit);
    m_process->start();
    // A quit before exec() would be lost: wait only while nothing has decided yet.
    if (m_process->waitForStarted(static_cast<int>(bound.count())) && !m_listening &&
        m_process->state() == QProcess::Running) {
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_process->state() == QProcess::NotRunning) {
        if (m_process->error() == QProcess::FailedToStart) {
            *why = program + QLatin1String(" could not be run: ") + m_process->errorString();
        } else {
            *why = program + QLatin1String(" ended at once (exit status ") +
                   QString::number(m_process->exitCode()) + QLatin1Char(')');
        }
        m_process.reset();
        return Started::Failed;
    }
    // One that is slow to come up (a loaded machine, a cold disk) is left to finish: ending it
    // would only make sure nothing answers.
    if (m_listening) {
        return Started::Listening;
    }
    *why = program + QLatin1String(" is not listening yet after ") + QString::number(bound.count()) +
           QLatin1String(" ms");
    return Started::StillStarting;
}

void LocalService::passOnDiagnostics()
{
    const QByteArray text = m_process->readAllStandardError();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    if (!m_listening) {
        m_heard += text;
        static const QByteArray kListening = QByteArrayLiteral("dorvanik-service: listening on ");
        m_listening = m_heard.startsWith(kListening) || m_heard.contains(QByteArray('\n' + kListening));
        if (m_listening) {
            m_heard.clear();
        }
    }
}

std::optional<QByteArray> LocalService::socketTables()
{
    QFile v4(QStringLiteral("/proc/net/tcp"));
    if (!v4.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray tables = v4.readAll();
    QFile v6(QStringLiteral("/proc/net/tcp6"));
    if (v6.exists()) {
        if (!v6.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        tables += '\n' + v6.readAll();
    }
    return tables;
}

quint16 LocalService::freeLoopbackPort(const QString& host)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(host), 0)) {
        return 0;
    }
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalService::askHeader(const QByteArray& path, std::chrono::milliseconds bound)
{
    auto* socket = new QTcpSocket(this);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    auto received = std::make_shared<QByteArray>();
    auto finish = [this, socket, deadline, received] {
        // Once: nothing the socket or the deadline says after this reaches here again, and the
        // answer goes out after the socket is done with, since a slot of it may run a nested event
        // loop (a message box) in which the socket must not be touched.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        QObject::disconnect(deadline, nullptr, nullptr, nullptr);
        deadline->stop();
        const qsizetype end = received->indexOf("\r\n\r\n");
        const QByteArray header = end < 0 ? QByteArray() : received->left(end);
        socket->abort();
        socket->deleteLater();
        QTimer::singleShot(0, this, [this, header] { Q_EMIT answered(header); });
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, path, this] {
        socket->write("HEAD " + path + " HTTP/1.1\r\nHost: " + m_host.toLatin1() + ':' +
                      QByteArray::number(m_port) + "\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received, finish] {
        *received += socket->readAll();
        if (received->contains("\r\n\r\n") || received->size() > qsizetype{64} * 1024) {
            finish();
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, finish);
    QObject::connect(deadline, &QTimer::timeout, socket, finish);
    deadline->start(bound);
    socket->connectToHost(m_host, m_port);
}

} // namespace dorvanik::platform
