// The service started on demand by the service manager: it serves the listening socket it is
// handed (LISTEN_PID/LISTEN_FDS), and with --exit-when-idle it ends after a stretch without
// connections, while the socket, held by the manager, keeps taking connections for the next start.
// Here the test holds the socket as the manager would; systemd-socket-activate hands one over too.
#include "http_client.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string kSearch = "/dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&code=2016";

// A listening socket on a free loopback port, as the service manager opens it.
int listeningSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0); // no CLOEXEC: it is handed on
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Starts the service with fd as its descriptor 3 and the variables naming it, the way the service
// manager does (the shell keeps its PID across exec, so LISTEN_PID names the service).
void startHanded(QProcess& service, int fd, const QStringList& extra)
{
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.setChildProcessModifier([fd] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(fd, 3);
    });
    service.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("export LISTEN_PID=$$ LISTEN_FDS=1; exec \"$0\" \"$@\""),
                              QStringLiteral(DORVANIK_SERVICE_BINARY), QStringLiteral("--listen"),
                              QStringLiteral("127.0.0.1:1")} +
                      extra);
}

// The answer to a search sent as the service starts: it comes once the service has read its
// dictionary, which takes a sanitizer build on a busy machine several seconds.
dorvanik::test::RawResponse firstAnswer(int port)
{
    return dorvanik::test::send_raw(port,
                                    "GET " + kSearch + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        std::to_string(port) + "\r\nConnection: close\r\n\r\n",
                                    60000);
}

} // namespace

class ServiceActivationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesHandedSocketAndEndsWhenIdle();
    void systemdSocketActivateHandsItOver();
    void idleOptionWithoutHandedSocketKeepsServing();
    void faultyHandOverIsRefused_data();
    void faultyHandOverIsRefused();
};

void ServiceActivationTest::servesHandedSocketAndEndsWhenIdle()
{
    int port = 0;
    const int fd = listeningSocket(port);
    QVERIFY(fd >= 0);

    // --listen names a port nobody could use: the handed socket is served instead.
    QProcess first;
    startHanded(first, fd, {QStringLiteral("--exit-when-idle"), QStringLiteral("1s")});
    QVERIFY(first.waitForStarted());
    auto answer = firstAnswer(port);
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.find("data-result=\"hit\"") != std::string::npos);
    QVERIFY(answer.headers.find("Server: dorvanik-service") != std::string::npos);

    // A second without a connection: it ends by itself, cleanly.
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(first.readAllStandardError().contains("no connection for 1 s"));

    // A connection made while it is down waits in the socket's queue and is answered by the next
    // start, as the service manager arranges.
    const int early = dorvanik::test::connect_loopback(port);
    QVERIFY(early >= 0);
    const std::string request = "GET " + kSearch + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
    QCOMPARE(::write(early, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    QProcess second;
    startHanded(second, fd, {QStringLiteral("--exit-when-idle"), QStringLiteral("1s")});
    QVERIFY(second.waitForStarted());
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = ::read(early, buffer, sizeof buffer)) > 0;) {
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(early);
    QVERIFY2(reply.rfind("HTTP/1.1 200", 0) == 0, reply.c_str());
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    ::close(fd);
}

void ServiceActivationTest::systemdSocketActivateHandsItOver()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("systemd-socket-activate"));
    if (tool.isEmpty()) {
        QSKIP("systemd-socket-activate (Debian's systemd package) is not installed");
    }
    const int port = dorvanik::test::free_port();
    QProcess activator;
    activator.setProcessChannelMode(QProcess::SeparateChannels);
    activator.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The tool hands the service only the environment it is told to: the sanitizers' settings of a
    // sanitizer build are passed on by name.
    QStringList arguments{QStringLiteral("--listen=127.0.0.1:%1").arg(port)};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name)) {
            arguments << QStringLiteral("--setenv=") + QLatin1String(name);
        }
    }
    arguments << QStringLiteral(DORVANIK_SERVICE_BINARY) << QStringLiteral("--exit-when-idle")
              << QStringLiteral("1s");
    activator.start(tool, arguments);
    QVERIFY(activator.waitForStarted());
    // It says so once it listens; the first connection starts the service in its place.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += activator.readAllStandardError()).contains("Listening on"), 10000);
    const auto answer = firstAnswer(port);
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.find("data-result=\"hit\"") != std::string::npos);
    QVERIFY(activator.waitForFinished(30000));
    QCOMPARE(activator.exitCode(), 0);
}

// A hand-over meant for the service that it cannot use is an error, said as it is, never a quiet
// fall back to --listen's address.
void ServiceActivationTest::faultyHandOverIsRefused_data()
{
    QTest::addColumn<QString>("fds");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("not a number") << QStringLiteral("1x") << QByteArray("LISTEN_FDS is \"1x\"");
    QTest::newRow("too large") << QStringLiteral("100000000000000000000000") << QByteArray("LISTEN_FDS is");
    QTest::newRow("none") << QStringLiteral("0") << QByteArray("LISTEN_FDS is \"0\"");
    QTest::newRow("empty") << QString() << QByteArray("LISTEN_FDS is \"\"");
    QTest::newRow("descriptor closed") << QStringLiteral("1") << QByteArray("descriptor 3");
}

void ServiceActivationTest::faultyHandOverIsRefused()
{
    QFETCH(QString, fds);
    QFETCH(QByteArray, said);
    QProcess service;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --listen names an address it could use: the fault must not send it there.
    service.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("export LISTEN_PID=$$ LISTEN_FDS=\"$1\"; shift; exec 3>&-; exec \"$0\" \"$@\""),
         QStringLiteral(DORVANIK_SERVICE_BINARY), fds, QStringLiteral("--listen"),
         QStringLiteral("127.0.0.1:%1").arg(dorvanik::test::free_port())});
    QVERIFY(service.waitForFinished(30000));
    QCOMPARE(service.exitCode(), 2);
    const QByteArray error = service.readAllStandardError();
    QVERIFY2(error.contains(said), error.constData());
    QVERIFY(!error.contains("listening on"));
}

void ServiceActivationTest::idleOptionWithoutHandedSocketKeepsServing()
{
    const int port = dorvanik::test::free_port();
    QProcess service;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    service.start(QStringLiteral(DORVANIK_SERVICE_BINARY),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                   QStringLiteral("--exit-when-idle"), QStringLiteral("1s")});
    QVERIFY(service.waitForStarted());
    // Nobody would start it again, so it says why it keeps serving, and does.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += service.readAllStandardError()).contains("listening on"), 20000);
    QVERIFY(said.contains("applies only to a socket the service manager handed over"));
    QCOMPARE(dorvanik::test::get(port, kSearch).status, 200);
    ::kill(static_cast<pid_t>(service.processId()), SIGTERM);
    QVERIFY(service.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(ServiceActivationTest)
#include "tst_service_activation.moc"
