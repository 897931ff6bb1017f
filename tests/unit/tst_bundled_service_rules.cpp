// When the client starts the bundled service itself, and how it tells that service's answer from
// another program's.
#include "core/BundledService.h"

#include <QProcessEnvironment>
#include <QTest>

// Checks two decisions of the client: whether its environment lets it start the service itself,
// and whether an answer's header block came from that service. Both are made by functions that
// take plain values, so the tables can cover them without starting a process or opening a
// connection.
class TestBundledServiceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnlyAtTheDefaultAddress_data();
    void startsOnlyAtTheDefaultAddress();
    void tellsItsAnswerFromAnotherProgram_data();
    void tellsItsAnswerFromAnotherProgram();
};

void TestBundledServiceRules::startsOnlyAtTheDefaultAddress_data()
{
    // Unset and set to nothing are different environments, so a marker is needed for the first;
    // both must lead to a start.
    QTest::addColumn<QString>("serviceBase"); // "-" for unset
    QTest::addColumn<bool>("starts");
    QTest::newRow("unset") << QStringLiteral("-") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("set to another service") << QStringLiteral("http://10.0.0.5:8428") << false;
    // Chosen by the user, even where it names the default: never started by the client.
    QTest::newRow("set to the default") << QStringLiteral("http://127.0.0.1:8428") << false;
}

void TestBundledServiceRules::startsOnlyAtTheDefaultAddress()
{
    QFETCH(QString, serviceBase);
    QFETCH(bool, starts);
    QProcessEnvironment environment;
    // Set in each row, and to another host, to show that this variable changes neither the
    // decision nor the address.
    environment.insert(QStringLiteral("DORVANIK_SITE_BASE"), QStringLiteral("http://10.0.0.9"));
    if (serviceBase != QLatin1String("-")) {
        environment.insert(QStringLiteral("DORVANIK_SERVICE_BASE"), serviceBase);
    }
    // No value means that the client must not start a service; a value says where it should
    // listen.
    const auto address = dorvanik::bundledServiceAddress(environment);
    QCOMPARE(address.has_value(), starts);
    if (address) {
        QCOMPARE(address->host, QStringLiteral("127.0.0.1"));
        QCOMPARE(address->port, quint16(8428));
        // Host and port become one argument, joined by a colon, after the option name.
        QCOMPARE(dorvanik::bundledServiceArguments(*address),
                 (QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:8428")}));
    }
}

void TestBundledServiceRules::tellsItsAnswerFromAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("ours");
    QTest::newRow("ours") << QByteArray(
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nServer: dorvanik-service")
                          << true;
    // The status plays no part, the field name is matched without regard to case, and blanks
    // around the value are dropped. The block also ends without a line break, as in the other
    // rows.
    QTest::newRow("field name in another case")
        << QByteArray("HTTP/1.1 404 Not Found\r\nserver:  dorvanik-service ") << true;
    QTest::newRow("another web server") << QByteArray("HTTP/1.1 200 OK\r\nServer: nginx/1.22.1") << false;
    QTest::newRow("name only in another field")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Powered-By: dorvanik-service") << false;
    // The whole value must match; a test for the beginning alone would accept this one.
    QTest::newRow("name as a prefix")
        << QByteArray("HTTP/1.1 200 OK\r\nServer: dorvanik-service-impostor") << false;
    QTest::newRow("no server field") << QByteArray("HTTP/1.0 200 OK") << false;
}

void TestBundledServiceRules::tellsItsAnswerFromAnotherProgram()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, ours);
    QCOMPARE(dorvanik::isBundledServiceAnswer(header), ours);
}

QTEST_GUILESS_MAIN(TestBundledServiceRules)
#include "tst_bundled_service_rules.moc"
