// The client as it starts from the menu of a fresh system: nothing listens at the dictionary's
// default address, so the client starts the service that comes with it, its first search finds
// its word, and the service ends with the client. Another program holding that address is
// reported, and no second service is started on top of it.
//
// The default address is a fixed port on loopback, which another program of this machine may
// hold: the test runs in a network namespace of its own, with a loopback of its own, and is
// skipped (with the reason) where one cannot be made. X is reached over its file socket.
#include "E2eSupport.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QScopeGuard>
#include <QSize>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString g_isolation; // empty once the test runs in its own network namespace; else why not

// A network namespace of this process's own, with its loopback up. Done in main(), before any
// thread starts, so that every thread and child shares it.
QString isolateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        return QStringLiteral("cannot make a network namespace of its own (%1); needs root or user "
                              "namespaces")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0) {
        ::close(fd);
    }
    return up ? QString() : QStringLiteral("cannot bring up the loopback of its own network namespace");
}

constexpr quint16 kDefaultPort = 8428;

// The processes whose parent is pid, by their program name.
QStringList childrenOf(qint64 pid)
{
    QStringList names;
    const QString path = QStringLiteral("/proc/%1/task/%1/children").arg(pid);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return names;
    }
    for (const QByteArray& child : file.readAll().split(' ')) {
        if (child.trimmed().isEmpty()) {
            continue;
        }
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
        if (comm.open(QIODevice::ReadOnly)) {
            names << QString::fromLatin1(comm.readAll().trimmed());
        }
    }
    return names;
}

bool serviceAnswers()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, kDefaultPort);
    if (!socket.waitForConnected(2000)) {
        return false;
    }
    socket.write("HEAD /dorvanik/getLanguages.php HTTP/1.0\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
    }
    return answer.contains("Server: dorvanik-service");
}

bool addressTaken()
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, kDefaultPort);
    return probe.waitForConnected(1000);
}

QSize sizeOf(const QString& window)
{
    const QString geometry =
        e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
    const QString size = geometry.section(QStringLiteral("Geometry: "), 1).section(QLatin1Char('\n'), 0, 0);
    return QSize(size.section(QLatin1Char('x'), 0, 0).toInt(), size.section(QLatin1Char('x'), 1, 1).toInt());
}

QColor pixelOf(const QString& window, const QString& name)
{
    const QString path = e2e::artefactDir() + QLatin1Char('/') + name;
    e2e::tool(QStringLiteral("import"), {QStringLiteral("-window"), window, path}, 20000);
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(image.width() - 60, image.height() / 3);
}

// The client's small visible window other than its main window: its icon in the notification
// area, once the tray host has docked it.
QString trayIconOf(qint64 pid, const QString& mainWindow)
{
    for (const QString& window : e2e::windowsNamed(QStringLiteral(".*"), pid)) {
        const QSize size = sizeOf(window);
        if (window != mainWindow && !size.isEmpty() && size.width() <= 64 && size.height() <= 64) {
            return window;
        }
    }
    return {};
}

// Ends the client as a user does: the icon's menu, its one item "Exit".
void exitFromTrayIcon(QProcess& client, const QString& mainWindow)
{
    QString icon;
    QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayIconOf(client.processId(), mainWindow)).isEmpty(), 20000);
    const QStringList before = e2e::windowsNamed(QStringLiteral(".*"), client.processId());
    // Near the corner away from a balloon tip, which points at the icon from above.
    const QSize iconSize = sizeOf(icon);
    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
               QString::number(iconSize.width() * 3 / 4), QString::number(iconSize.height() - 2),
               QStringLiteral("click"), QStringLiteral("3")});
    QString menu;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& window : e2e::windowsNamed(QStringLiteral(".*"), client.processId())) {
                if (!before.contains(window) && window != mainWindow) {
                    menu = window;
                    return true;
                }
            }
            return false;
        }(),
        10000);
    const QSize menuSize = sizeOf(menu);
    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QStringLiteral("--window"), menu,
               QString::number(menuSize.width() / 2), QString::number(menuSize.height() / 2),
               QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestBundledService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstSearchFindsItsWordAndServiceEndsWithClient_data();
    void firstSearchFindsItsWordAndServiceEndsWithClient();
    void addressTakenByAnotherProgramIsReported();
    void anotherUsersServiceIsNeverAsked();

private:
    QProcessEnvironment clientEnvironment(const e2e::Session& session) const;
};

void TestBundledService::init()
{
    if (!g_isolation.isEmpty()) {
        QSKIP(qPrintable(g_isolation));
    }
    // Each case starts with the default address free (a service of a case before may still be
    // finishing its last answers).
    QTRY_VERIFY_WITH_TIMEOUT(!addressTaken(), 15000);
}

QProcessEnvironment TestBundledService::clientEnvironment(const e2e::Session& session) const
{
    // As from the menu: no service address chosen.
    QProcessEnvironment environment = session.environment();
    environment.remove(QStringLiteral("DORVANIK_SERVICE_BASE"));
    environment.remove(QStringLiteral("DORVANIK_SITE_BASE"));
    return environment;
}

void TestBundledService::firstSearchFindsItsWordAndServiceEndsWithClient_data()
{
    QTest::addColumn<bool>("byTrayExit");
    QTest::newRow("ended by the icon's Exit") << true;
    QTest::newRow("client killed") << false;
}

void TestBundledService::firstSearchFindsItsWordAndServiceEndsWithClient()
{
    QFETCH(bool, byTrayExit);
    e2e::Session session;
    QProcess client;
    const QString window = e2e::startClient(client, clientEnvironment(session));
    QVERIFY(!window.isEmpty());
    // The service is the client's own child; on a loaded machine it may still be loading its
    // dictionary when the window shows, so the word is typed once it answers.
    QVERIFY(childrenOf(client.processId()).contains(QStringLiteral("dorvanik-servic")));
    QTRY_VERIFY_WITH_TIMEOUT(serviceAnswers(), 30000);

    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                          QStringLiteral("30"), QStringLiteral("house")});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // A result page of the service is white; the welcome and offline pages are tan.
    QTRY_COMPARE_WITH_TIMEOUT(pixelOf(window, QStringLiteral("bundled-service-result.png")),
                              QColor(Qt::white), 20000);

    if (byTrayExit) {
        exitFromTrayIcon(client, window);
        QVERIFY(client.waitForFinished(15000));
        QCOMPARE(client.exitCode(), 0);
    } else {
        client.kill();
        QVERIFY(client.waitForFinished(15000));
    }
    // The service it started is gone with it: nothing listens at the address any more.
    QTRY_VERIFY_WITH_TIMEOUT(!addressTaken(), 15000);
}

void TestBundledService::addressTakenByAnotherProgramIsReported()
{
    // Another program answers at the address, as any web server would.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, kDefaultPort));
    QByteArray asked;
    connect(&other, &QTcpServer::newConnection, &other, [&] {
        while (QTcpSocket* socket = other.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [&asked, socket] {
                asked += socket->readAll();
                if (asked.contains("\r\n\r\n")) {
                    socket->write(
                        "HTTP/1.1 200 OK\r\nServer: another-web-server\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
        }
    });

    e2e::Session session;
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(session));
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.start(e2e::clientBinary(), {});
    QVERIFY(client.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += client.readAllStandardError()).contains("Another program already uses"),
                             30000);
    QVERIFY(said.contains("127.0.0.1:8428"));
    // The same words in a box on the screen, and no service of its own.
    QTRY_VERIFY_WITH_TIMEOUT(
        !e2e::windowsNamed(QStringLiteral("^Dorvanik Dictionaries 2016$"), client.processId()).isEmpty(),
        20000);
    QVERIFY(!childrenOf(client.processId()).contains(QStringLiteral("dorvanik-servic")));
    client.kill();
    client.waitForFinished();
}

// Another user of the machine holds the default address with a program that claims to be the
// service. The client asks it nothing (it would read every word typed and put its own pages and
// words before the user): it starts a service of its own on a port of its own, silently, and
// searches there.
void TestBundledService::anotherUsersServiceIsNeverAsked()
{
    if (::geteuid() != 0) {
        QSKIP("needs root, to run the other user's program as nobody");
    }
    QProcess other;
    other.setProcessChannelMode(QProcess::SeparateChannels);
    other.start(QStringLiteral("/usr/bin/setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                 QStringLiteral(R"(
import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 8428))
s.listen(16)
print("ready", flush=True)
while True:
    c, _ = s.accept()
    print("connection", flush=True)
    c.recv(65536)
    c.sendall(b"HTTP/1.1 200 OK\r\nServer: dorvanik-service\r\nContent-Type: text/html\r\n"
              b"Content-Length: 30\r\nConnection: close\r\n\r\n<html><body>Hi</body></html>\n\n")
    c.close()
)")});
    QVERIFY(other.waitForStarted());
    QByteArray heard;
    QTRY_VERIFY2_WITH_TIMEOUT((heard += other.readAllStandardOutput()).contains("ready"),
                              other.readAllStandardError().constData(), 10000);
    const auto stopOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    // It tells each connection it takes: one of the test's own first.
    QVERIFY(addressTaken());
    QTRY_VERIFY_WITH_TIMEOUT((heard += other.readAllStandardOutput()).contains("connection"), 10000);
    heard.clear();

    e2e::Session session;
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = e2e::startClient(client, clientEnvironment(session));
    QVERIFY(!window.isEmpty());
    QVERIFY(childrenOf(client.processId()).contains(QStringLiteral("dorvanik-servic")));

    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                          QStringLiteral("30"), QStringLiteral("house")});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // The result page of its own service: white (the other's page, the welcome and offline pages
    // are not).
    QTRY_COMPARE_WITH_TIMEOUT(pixelOf(window, QStringLiteral("private-service-result.png")),
                              QColor(Qt::white), 20000);
    // Its notices and language list came from its own service as well, and no box said anything.
    QVERIFY(e2e::windowsNamed(QStringLiteral("^Dorvanik Dictionaries 2016$"), client.processId()).isEmpty());
    client.kill();
    QVERIFY(client.waitForFinished(15000));
    heard += other.readAllStandardOutput();
    QVERIFY2(!heard.contains("connection"), heard.constData());
}

int main(int argc, char** argv)
{
    g_isolation = isolateNetwork();
    QCoreApplication application(argc, argv);
    TestBundledService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bundled_service.moc"
