// The search address as it goes on the wire, and the service settings.
#include "core/PercentEncoding.h"
#include "core/SearchAddress.h"
#include "core/Settings.h"

#include <QProcessEnvironment>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace dorvanik;

class TestSearchAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void address_data();
    void address();
    void langCannotChangeQuery_data();
    void langCannotChangeQuery();
    void requestBytes_data();
    void requestBytes();
    void settings_data();
    void settings();
};

static const QString kBase = QStringLiteral("http://127.0.0.1:8428");

void TestSearchAddress::address_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fromPashto");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expectedWordAndLang");

    const QString en = QStringLiteral("English");
    QTest::newRow("book") << en << false << QStringLiteral("book")
                          << QStringLiteral("book&lang=EnglishToPashto");
    QTest::newRow("U+067E as its UTF-8 bytes")
        << en << true << QString(QChar(0x067E)) << QStringLiteral("%D9%BE&lang=PashtoToEnglish");
    QTest::newRow("U+069A, byte 9A is no character of its own")
        << en << true << QString(QChar(0x069A)) << QStringLiteral("%DA%9A&lang=PashtoToEnglish");
    QTest::newRow("e acute") << en << false << QStringLiteral("\u00E9")
                             << QStringLiteral("%C3%A9&lang=EnglishToPashto");
    QTest::newRow("blanks around the word are sent")
        << en << false << QStringLiteral(" book ") << QStringLiteral("%20book%20&lang=EnglishToPashto");
    QTest::newRow("empty word") << en << false << QString() << QStringLiteral("&lang=EnglishToPashto");
    QTest::newRow("hotkey mark in caption") << QStringLiteral("&English") << false << QStringLiteral("book")
                                            << QStringLiteral("book&lang=EnglishToPashto");
    QTest::newRow("blanked caption, second panel")
        << QStringLiteral("  Eng&lish\t ") << true << QStringLiteral("book")
        << QStringLiteral("book&lang=PashtoToEnglish");
    QTest::newRow("language name with a blank and a non-ASCII letter")
        << QStringLiteral("Fran\u00E7ais (France)") << false << QStringLiteral("book")
        << QStringLiteral("book&lang=Fran%C3%A7ais%20%28France%29ToPashto");
    QTest::newRow("hash cannot cut the query")
        << en << false << QStringLiteral("C#") << QStringLiteral("C%23&lang=EnglishToPashto");
    QTest::newRow("ampersand cannot add a parameter")
        << en << false << QStringLiteral("a&b") << QStringLiteral("a%26b&lang=EnglishToPashto");
    QTest::newRow("percent, plus, query marks")
        << en << false << QStringLiteral("%+?=/") << QStringLiteral("%25%2B%3F%3D%2F&lang=EnglishToPashto");
    QTest::newRow("unreserved characters stay") << en << false << QStringLiteral("well-known_a.b~")
                                                << QStringLiteral("well-known_a.b~&lang=EnglishToPashto");
    QTest::newRow("control character")
        << en << false << QStringLiteral("a\nb") << QStringLiteral("a%0Ab&lang=EnglishToPashto");
}

void TestSearchAddress::address()
{
    QFETCH(QString, caption);
    QFETCH(bool, fromPashto);
    QFETCH(QString, word);
    QFETCH(QString, expectedWordAndLang);

    const QString name = languageName(caption);
    const QString lang = fromPashto ? langFromPashto(name) : langToPashto(name);
    QCOMPARE(searchAddress(kBase, word, lang, QStringLiteral("4286")),
             kBase + QStringLiteral("/dorvanik/searchDesktop.php?word=") + expectedWordAndLang +
                 QStringLiteral("&code=4286"));
}

void TestSearchAddress::langCannotChangeQuery_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expectedLang");

    QTest::newRow("service's names stay")
        << QStringLiteral("PashtoToDeutsch") << QStringLiteral("PashtoToDeutsch");
    QTest::newRow("stored name adding a code")
        << QStringLiteral("EnglishToPashto&code=9999#") << QStringLiteral("EnglishToPashto%26code%3D9999%23");
    QTest::newRow("kept escape is sent as its text")
        << QStringLiteral("EnglishToPashto%0A") << QStringLiteral("EnglishToPashto%250A");
    QTest::newRow("blank and hyphen")
        << QStringLiteral("English To-Pashto") << QStringLiteral("English%20To-Pashto");
}

void TestSearchAddress::langCannotChangeQuery()
{
    QFETCH(QString, lang);
    QFETCH(QString, expectedLang);

    // A dictionary name read back from the word list goes into the address like a typed word.
    const QString address = searchAddress(kBase, QStringLiteral("book"), lang, QStringLiteral("4286"));
    QCOMPARE(address, kBase + QStringLiteral("/dorvanik/searchDesktop.php?word=book&lang=") + expectedLang +
                          QStringLiteral("&code=4286"));
    const QUrl url(address);
    QVERIFY(!url.hasFragment());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems(QUrl::FullyDecoded),
             (QList<std::pair<QString, QString>>{{QStringLiteral("word"), QStringLiteral("book")},
                                                 {QStringLiteral("lang"), lang},
                                                 {QStringLiteral("code"), QStringLiteral("4286")}}));
}

void TestSearchAddress::requestBytes_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QStringLiteral("book") << QByteArray("book");
    QTest::newRow("Pashto word is its UTF-8 bytes")
        << QStringLiteral("\u067E\u069A\u062A\u0648") << QByteArray("%D9%BE%DA%9A%D8%AA%D9%88");
    QTest::newRow("every Windows-1252 high control") << QStringLiteral("\u20AC\u201A\u0192\u2122\u0178")
                                                     << QByteArray("%E2%82%AC%E2%80%9A%C6%92%E2%84%A2%C5%B8");
    QTest::newRow("unassigned bytes") << QStringLiteral("\u00A0\u0081\u008D\u008F\u0090\u009D")
                                      << QByteArray("%C2%A0%C2%81%C2%8D%C2%8F%C2%90%C2%9D");
    QTest::newRow("ASCII delimiters") << QStringLiteral("a&b") << QByteArray("a%26b");
    QTest::newRow("a text already escaped is escaped again") << QStringLiteral("%41") << QByteArray("%2541");
}

void TestSearchAddress::requestBytes()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, expected);
    // The word on the wire is exactly its UTF-8 bytes, percent-encoded.
    QCOMPARE(percentEncoded(word).toLatin1(), expected);
}

void TestSearchAddress::settings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warned");

    QTest::newRow("unset") << QString() << QStringLiteral("http://127.0.0.1:8428") << false;
    QTest::newRow("canonical form") << QStringLiteral("HTTP://Dict.Example.ORG:8080/")
                                    << QStringLiteral("http://dict.example.org:8080") << false;
    QTest::newRow("https") << QStringLiteral("https://dict.example.org")
                           << QStringLiteral("https://dict.example.org") << false;
    QTest::newRow("default http port dropped")
        << QStringLiteral("http://dict.example.org:80") << QStringLiteral("http://dict.example.org") << false;
    QTest::newRow("default https port dropped") << QStringLiteral("https://dict.example.org:443")
                                                << QStringLiteral("https://dict.example.org") << false;
    QTest::newRow("https on port 80 keeps it") << QStringLiteral("https://dict.example.org:80")
                                               << QStringLiteral("https://dict.example.org:80") << false;
    QTest::newRow("IPv6 host keeps its brackets")
        << QStringLiteral("http://[::1]:8428") << QStringLiteral("http://[::1]:8428") << false;
    QTest::newRow("a path is refused")
        << QStringLiteral("http://example.org/x") << QStringLiteral("http://127.0.0.1:8428") << true;
    QTest::newRow("another scheme is refused")
        << QStringLiteral("file:///etc") << QStringLiteral("http://127.0.0.1:8428") << true;
    QTest::newRow("credentials are refused")
        << QStringLiteral("http://u:p@example.org") << QStringLiteral("http://127.0.0.1:8428") << true;
}

void TestSearchAddress::settings()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, warned);

    QProcessEnvironment environment;
    if (!value.isNull()) {
        environment.insert(QStringLiteral("DORVANIK_SERVICE_BASE"), value);
    }
    QStringList warnings;
    const ServiceSettings settings = serviceSettings(environment, &warnings);
    QCOMPARE(settings.serviceBase, expected);
    QCOMPARE(settings.siteBase, QStringLiteral("http://127.0.0.1:8428"));
    QCOMPARE(settings.clientCode.size(), 4);
    QCOMPARE(!warnings.isEmpty(), warned);
}

QTEST_GUILESS_MAIN(TestSearchAddress)
#include "tst_search_address.moc"
