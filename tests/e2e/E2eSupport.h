#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

// Drives the real binaries as a user meets them: xdotool finds windows and types, the programs run
// with their own runtime and data folders.
namespace e2e {

QString buildDir();
QString clientBinary();
QString serviceBinary();
QString artefactDir();

// Runs a desktop tool and returns its standard output, trimmed.
QString tool(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The X window ids whose title matches the regular expression, for one process or any. The tree
// walk fails when a window goes away under it (another program's tooltip, say): poll it only while
// waiting for a window to come; check a known window with isViewable().
QStringList windowsNamed(const QString& pattern, qint64 pid = 0);

// Whether the window with this X id is mapped and viewable, asked of that window alone.
bool isViewable(const QString& window);

// A client process with its own session folders (shared by every start of one test).
class Session
{
public:
    Session();
    // The dictionary service and the product site at different addresses; nothing listens at an
    // empty one.
    QProcessEnvironment environment(const QString& serviceBase = {}, const QString& siteBase = {}) const;
    QString dataHome() const { return m_home.path() + QStringLiteral("/data"); }

private:
    QTemporaryDir m_home;
};

quint16 freePort();
// Starts the client in the environment and returns the X id of its main window once it shows;
// empty when it does not.
QString startClient(QProcess& client, const QProcessEnvironment& environment);
// Starts the dictionary service on 127.0.0.1 at the port and waits until it takes connections.
bool startService(QProcess& service, quint16 port);
// The base of an address where nothing listens.
QString unusedServiceBase();

// Passes bytes both ways between the client and the service on 127.0.0.1 and keeps a copy of each
// direction; the client is told to ask for plain answers, so that the copies can be read.
class RecordingRelay : public QObject
{
public:
    explicit RecordingRelay(quint16 servicePort);
    QString base() const;

    QByteArray requests;
    QByteArray responses;

private:
    QTcpServer m_server;
    quint16 m_servicePort;
};

} // namespace e2e
