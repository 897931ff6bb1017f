#include "E2eSupport.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace e2e {

QString buildDir()
{
    return qEnvironmentVariable("DORVANIK_BUILD_DIR");
}

QString clientBinary()
{
    return buildDir() + QStringLiteral("/src/startup/dorvanik");
}

QString serviceBinary()
{
    return buildDir() + QStringLiteral("/service/dorvanik-service");
}

QString artefactDir()
{
    QString dir = buildDir() + QStringLiteral("/test-artefacts");
    QDir().mkpath(dir);
    return dir;
}

QString tool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList windowsNamed(const QString& pattern, qint64 pid)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
    if (pid) {
        arguments << QStringLiteral("--pid") << QString::number(pid);
    }
    arguments << QStringLiteral("--name") << pattern;
    const QString out = tool(QStringLiteral("xdotool"), arguments);
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

bool isViewable(const QString& window)
{
    return tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
        .contains(QStringLiteral("Map State: IsViewable"));
}

Session::Session()
{
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment Session::environment(const QString& serviceBase, const QString& siteBase) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("DORVANIK_SERVICE_BASE"),
               serviceBase.isEmpty() ? unusedServiceBase() : serviceBase);
    env.insert(QStringLiteral("DORVANIK_SITE_BASE"), siteBase.isEmpty() ? unusedServiceBase() : siteBase);
    return env;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString unusedServiceBase()
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(freePort());
}

QString startClient(QProcess& client, const QProcessEnvironment& environment)
{
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(clientBinary(), {});
    if (!client.waitForStarted()) {
        return {};
    }
    QStringList windows;
    const bool shown = QTest::qWaitFor(
        [&] {
            windows = windowsNamed(QStringLiteral("^Dorvanik Dictionaries 2016 $"), client.processId());
            return !windows.isEmpty();
        },
        20000);
    return shown ? windows.first() : QString();
}

bool startService(QProcess& service, quint16 port)
{
    service.setProcessChannelMode(QProcess::ForwardedChannels);
    service.start(serviceBinary(),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:") + QString::number(port)});
    if (!service.waitForStarted()) {
        return false;
    }
    return QTest::qWaitFor(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        },
        20000);
}

RecordingRelay::RecordingRelay(quint16 servicePort) : m_servicePort(servicePort)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            auto* upstream = new QTcpSocket(client);
            upstream->connectToHost(QHostAddress::LocalHost, m_servicePort);
            connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                QByteArray bytes = client->readAll();
                bytes.replace("Accept-Encoding:", "X-Not-Accepted:");
                requests += bytes;
                upstream->write(bytes);
            });
            connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                const QByteArray bytes = upstream->readAll();
                responses += bytes;
                client->write(bytes);
            });
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

QString RecordingRelay::base() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
}

} // namespace e2e
