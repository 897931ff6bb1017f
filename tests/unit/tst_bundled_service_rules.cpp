// When the client starts the bundled service itself, and how it tells that service's answer from
// another program's.
#include "core/BundledService.h"

#include <QProcessEnvironment>
#include <QTest>

// Qt Test calls a slot's _data twin first, then the slot once per row of the table the twin
// filled, so a new case is one more row. QFETCH finds a column by its name and type while the test
// runs, so a renamed or retyped column must change in both places.
class TestBundledServiceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnlyAtTheDefaultAddress_data();
    void startsOnlyAtTheDefaultAddress();
    void tellsItsAnswerFromAnotherProgram_data();
    void tellsItsAnswerFromAnotherProgram();
    void findsTheOwnersOfTheListeners_data();
    void findsTheOwnersOfTheListeners();
    void trustsOnlyItsOwnUser_data();
    void trustsOnlyItsOwnUser();
};

void TestBundledServiceRules::startsOnlyAtTheDefaultAddress_data()
{
    QTest::addColumn<QString>("serviceBase"); // "-" for unset
    QTest::addColumn<bool>("starts");
    QTest::newRow("unset") << QStringLiteral("-") << true;
    // A variable that is set but empty counts as unset, which is why "-" is needed as the mark for
    // a variable left out altogether.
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
    environment.insert(QStringLiteral("DORVANIK_SITE_BASE"), QStringLiteral("http://10.0.0.9"));
    if (serviceBase != QLatin1String("-")) {
        environment.insert(QStringLiteral("DORVANIK_SERVICE_BASE"), serviceBase);
    }
    const auto address = dorvanik::bundledServiceAddress(environment);
    // An empty optional is the answer "do not start"; the rows with starts false end after this
    // check.
    QCOMPARE(address.has_value(), starts);
    if (address) {
        QCOMPARE(address->host, QStringLiteral("127.0.0.1"));
        QCOMPARE(address->port, quint16(8428));
        // Host and port go out as one argument after --listen, joined by a colon, not as two.
        QCOMPARE(dorvanik::bundledServiceArguments(*address),
                 (QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:8428")}));
    }
}

void TestBundledServiceRules::tellsItsAnswerFromAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("ours");
    // The header comes without the closing blank line, and here the Server field is last with no
    // line break after it, so the end of the data must also end a field.
    QTest::newRow("ours") << QByteArray(
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nServer: dorvanik-service")
                          << true;
    // Field names match in either case, blanks around the value are dropped, and the status plays
    // no part: a 404 from the service is still its answer.
    QTest::newRow("field name in another case")
        << QByteArray("HTTP/1.1 404 Not Found\r\nserver:  dorvanik-service ") << true;
    QTest::newRow("another web server") << QByteArray("HTTP/1.1 200 OK\r\nServer: nginx/1.22.1") << false;
    QTest::newRow("name only in another field")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Powered-By: dorvanik-service") << false;
    // The value is compared whole. A test for how it starts would accept this row.
    QTest::newRow("name as a prefix")
        << QByteArray("HTTP/1.1 200 OK\r\nServer: dorvanik-service-impostor") << false;
    // A status line with no fields after it is valid input and gives false.
    QTest::newRow("no server field") << QByteArray("HTTP/1.0 200 OK") << false;
}

void TestBundledServiceRules::tellsItsAnswerFromAnotherProgram()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, ours);
    QCOMPARE(dorvanik::isBundledServiceAnswer(header), ours);
}

namespace {

// The column titles of Linux's /proc/net/tcp, which stand before the rows and must not be read as
// a listener.
const QByteArray kTableHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// Builds one socket line from a hexadecimal address and port, a hexadecimal state (0A listening,
// 01 established) and a decimal user id. Split at blanks, the user id is the eighth field,
// although its title is the tenth in kTableHeader: the two queues share one field, joined by a
// colon, and so do tr and tm->when.
QByteArray row(const char* local, const char* state, const char* uid)
{
    return QByteArray("   0: ") + local + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000  " + uid +
           "        0 27318 1 0000000000000000 100 0 0 10 0\n";
}

} // namespace

void TestBundledServiceRules::findsTheOwnersOfTheListeners_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QList<uint>>("owners");
    // 127.0.0.1 is 0100007F in the table (the machine's byte order), 8428 is 20EC.
    QTest::newRow("nothing") << kTableHeader << QList<uint>{};
    QTest::newRow("on the address") << kTableHeader + row("0100007F:20EC", "0A", "1000") << QList<uint>{1000};
    QTest::newRow("on every address") << kTableHeader + row("00000000:20EC", "0A", "0") << QList<uint>{0};
    QTest::newRow("another port") << kTableHeader + row("0100007F:20ED", "0A", "1000") << QList<uint>{};
    // 0200007F is 127.0.0.2. The whole address has to match, not just the loopback network.
    QTest::newRow("another loopback address")
        << kTableHeader + row("0200007F:20EC", "0A", "1000") << QList<uint>{};
    // A connection from the client to the service is no listener.
    QTest::newRow("established, not listening")
        << kTableHeader + row("0100007F:20EC", "01", "1000") << QList<uint>{};
    // An IPv6 address takes 32 digits in place of 8. The all-zero one counts because such a socket
    // can take IPv4 connections too.
    QTest::newRow("IPv6 every address")
        << kTableHeader + row("00000000000000000000000000000000:20EC", "0A", "65534") << QList<uint>{65534};
    QTest::newRow("IPv4-mapped") << kTableHeader + row("0000000000000000FFFF00000100007F:20EC", "0A", "7")
                                 << QList<uint>{7};
    QTest::newRow("IPv6 loopback") << kTableHeader + row("00000000000000000000000001000000:20EC", "0A", "7")
                                   << QList<uint>{};
    // Both listeners could answer on the port, so both owners are reported. QCOMPARE is strict
    // about order, and 1000 comes first here as in the table.
    QTest::newRow("two users, one port each way")
        << kTableHeader + row("0100007F:20EC", "0A", "1000") + row("00000000:20EC", "0A", "1001")
        << QList<uint>{1000, 1001};
    // The line ends after its state, before the user id, so there is no owner to take from it and
    // it is passed over.
    QTest::newRow("cut short") << kTableHeader + QByteArray("   0: 0100007F:20EC 00000000:0000 0A")
                               << QList<uint>{};
}

void TestBundledServiceRules::findsTheOwnersOfTheListeners()
{
    QFETCH(QByteArray, table);
    QFETCH(QList<uint>, owners);
    QCOMPARE(dorvanik::listenerOwners(table, {QStringLiteral("127.0.0.1"), 8428}), owners);
}

void TestBundledServiceRules::trustsOnlyItsOwnUser_data()
{
    using dorvanik::BundledServicePlan;
    QTest::addColumn<bool>("tablesRead");
    QTest::addColumn<QList<uint>>("owners");
    QTest::addColumn<BundledServicePlan>("plan");
    QTest::newRow("free") << true << QList<uint>{} << BundledServicePlan::StartAtDefault;
    QTest::newRow("ours") << true << QList<uint>{1000} << BundledServicePlan::UseDefault;
    QTest::newRow("another user's") << true << QList<uint>{1001} << BundledServicePlan::StartPrivately;
    // Root gets no exception: with 1000 as the client's own user, a listener of user 0 is treated
    // like that of a stranger.
    QTest::newRow("root's, for a user") << true << QList<uint>{0} << BundledServicePlan::StartPrivately;
    // One foreign owner is enough to rule out the default address, even with the client's own user
    // in the list.
    QTest::newRow("ours beside another user's")
        << true << QList<uint>{1000, 1001} << BundledServicePlan::StartPrivately;
    // Not knowing the owners differs from knowing there are none: the same empty list gives
    // StartAtDefault in the first row, where the tables were read.
    QTest::newRow("tables unreadable") << false << QList<uint>{} << BundledServicePlan::StartPrivately;
}

void TestBundledServiceRules::trustsOnlyItsOwnUser()
{
    QFETCH(bool, tablesRead);
    QFETCH(QList<uint>, owners);
    QFETCH(dorvanik::BundledServicePlan, plan);
    // Turns the two columns into the one argument of the plan: nullopt for tables that could not
    // be read, an empty list for tables read without finding a listener.
    const std::optional<QList<uint>> read = tablesRead ? std::optional(owners) : std::nullopt;
    // 1000 stands for the client's own user id, so the rows do not depend on who runs the test.
    QCOMPARE(dorvanik::bundledServicePlan(read, 1000), plan);
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBundledServiceRules)
#include "tst_bundled_service_rules.moc"
