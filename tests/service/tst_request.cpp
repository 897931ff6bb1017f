// Request targets and the bits of pages built from them, with hostile input as the normal case.
#include "core/html.h"
#include "core/request.h"
#include "core/text.h"

#include <QTest>

#include <string>

Q_DECLARE_METATYPE(dorvanik::TargetError)

class RequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesTargets_data();
    void parsesTargets();
    void decodesWord_data();
    void decodesWord();
    void serviceBaseFromHost_data();
    void serviceBaseFromHost();
    void escapesText();
    void linkWordsAvoidReservedRuns();
    void linkWordsDecodeToTheWord_data();
    void linkWordsDecodeToTheWord();
};

void RequestTest::parsesTargets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<dorvanik::TargetError>("error");
    using E = dorvanik::TargetError;
    QTest::newRow("search") << QByteArray(
                                   "/dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&code=1234")
                            << E::none;
    QTest::newRow("no query") << QByteArray("/dorvanik/getLanguages.php") << E::none;
    QTest::newRow("bad escape") << QByteArray("/a?lang=%zz") << E::malformed;
    QTest::newRow("cut escape") << QByteArray("/a?code=%4") << E::malformed;
    QTest::newRow("lone percent") << QByteArray("/a?x=%") << E::malformed;
    QTest::newRow("bad escape in path") << QByteArray("/a%zz?word=a") << E::malformed;
    QTest::newRow("word: stray percent kept") << QByteArray("/a?word=50%") << E::none;
    QTest::newRow("invalid utf-8") << QByteArray("/a?word=%FF") << E::bad_text;
    QTest::newRow("overlong utf-8 slash") << QByteArray("/a?word=%C0%AF") << E::bad_text;
    QTest::newRow("surrogate") << QByteArray("/a?word=%ED%A0%80") << E::bad_text;
    QTest::newRow("truncated sequence") << QByteArray("/a?word=%DA") << E::bad_text;
    QTest::newRow("nul in value") << QByteArray("/a?word=a%00b") << E::bad_text;
    QTest::newRow("nul in path") << QByteArray("/a%00.php") << E::bad_text;
    QTest::newRow("control byte") << QByteArray("/a?word=%1B[31m") << E::bad_text;
    QTest::newRow("raw high bytes invalid") << QByteArray("/a?word=\xC3\x28") << E::bad_text;
    QTest::newRow("absolute form") << QByteArray("http://evil/a") << E::malformed;
    QTest::newRow("empty") << QByteArray("") << E::malformed;
    QTest::newRow("too long") << QByteArray("/a?word=") + QByteArray(9000, 'a') << E::too_long;
    QByteArray many("/a?");
    for (int i = 0; i < 40; ++i) {
        many += "k=v&";
    }
    QTest::newRow("too many parameters") << many << E::malformed;
}

void RequestTest::parsesTargets()
{
    QFETCH(QByteArray, target);
    QFETCH(dorvanik::TargetError, error);
    dorvanik::Target parsed;
    QCOMPARE(dorvanik::parse_target(
                 std::string_view(target.constData(), static_cast<std::size_t>(target.size())), parsed),
             error);
}

void RequestTest::decodesWord_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("word");
    QTest::newRow("percent-encoded pashto")
        << QByteArray("/s?word=%DA%A9%D9%88%D8%B1") << QStringLiteral("کور");
    QTest::newRow("raw utf-8 bytes") << QByteArray("/s?word=\xDA\xA9\xD9\x88\xD8\xB1")
                                     << QStringLiteral("کور");
    QTest::newRow("encoded blank") << QByteArray("/s?word=well%20known") << QStringLiteral("well known");
    QTest::newRow("plus is a blank") << QByteArray("/s?word=well+known") << QStringLiteral("well known");
    QTest::newRow("encoded plus") << QByteArray("/s?word=C%2B%2B") << QStringLiteral("C++");
    QTest::newRow("encoded ampersand") << QByteArray("/s?word=a%26b&lang=x") << QStringLiteral("a&b");
    QTest::newRow("first of two") << QByteArray("/s?word=one&word=two") << QStringLiteral("one");
    QTest::newRow("fragment dropped") << QByteArray("/s?word=day#top") << QStringLiteral("day");
    // What a person typed: a '%' that starts no escape is kept, and the rest still decoded.
    QTest::newRow("trailing percent") << QByteArray("/s?word=50%") << QStringLiteral("50%");
    QTest::newRow("bad hex") << QByteArray("/s?word=%zz%20a") << QStringLiteral("%zz a");
    QTest::newRow("cut escape") << QByteArray("/s?word=a%4") << QStringLiteral("a%4");
}

void RequestTest::decodesWord()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, word);
    dorvanik::Target parsed;
    QCOMPARE(dorvanik::parse_target(
                 std::string_view(target.constData(), static_cast<std::size_t>(target.size())), parsed),
             dorvanik::TargetError::none);
    const std::string* value = parsed.param("word");
    QVERIFY(value != nullptr);
    QCOMPARE(QString::fromStdString(*value), word);
    QCOMPARE(QString::fromStdString(parsed.path), QStringLiteral("/s"));
    QCOMPARE(parsed.word_has_stray_percent, word.contains(QLatin1Char('%')));
}

void RequestTest::serviceBaseFromHost_data()
{
    QTest::addColumn<QByteArray>("listen");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("base");
    const QByteArray listen = "127.0.0.1:8428";
    const QByteArray fallback = "http://127.0.0.1:8428";
    QTest::newRow("as sent") << listen << QByteArray("127.0.0.1:8428") << QByteArray("http://127.0.0.1:8428");
    QTest::newRow("lower-cased") << listen << QByteArray("LocalHost:8428")
                                 << QByteArray("http://localhost:8428");
    QTest::newRow("ipv6 loopback") << listen << QByteArray("[::1]:8428") << QByteArray("http://[::1]:8428");
    QTest::newRow("public name") << listen << QByteArray("Dict.Example") << QByteArray("http://dict.example");
    QTest::newRow("loopback, other port") << listen << QByteArray("[::1]:9000") << fallback;
    QTest::newRow("unknown name") << listen << QByteArray("evil.example:8428") << fallback;
    QTest::newRow("missing") << listen << QByteArray("") << fallback;
    QTest::newRow("markup") << listen << QByteArray("x\"><script>") << fallback;
    QTest::newRow("path smuggled") << listen << QByteArray("a/b") << fallback;
    QTest::newRow("too long") << listen << QByteArray(300, 'a') << fallback;
    // Port 80 is the default of http: a browser leaves it out of Host, a proxy may write it.
    QTest::newRow("public name with the default port")
        << listen << QByteArray("dict.example:80") << QByteArray("http://dict.example");
    QTest::newRow("public name given with :80, sent without")
        << listen << QByteArray("port80.example") << QByteArray("http://port80.example");
    QTest::newRow("public name given with :80, sent with it")
        << listen << QByteArray("Port80.Example:80") << QByteArray("http://port80.example");
    QTest::newRow("public name, another port") << listen << QByteArray("dict.example:8080") << fallback;
    QTest::newRow("listening on 80, loopback name without port")
        << QByteArray("127.0.0.1:80") << QByteArray("localhost") << QByteArray("http://localhost");
    QTest::newRow("listening on 80, ipv6 loopback without port")
        << QByteArray("127.0.0.1:80") << QByteArray("[::1]") << QByteArray("http://[::1]");
    QTest::newRow("listening on 80, another port")
        << QByteArray("127.0.0.1:80") << QByteArray("127.0.0.1:8428") << QByteArray("http://127.0.0.1:80");
}

void RequestTest::serviceBaseFromHost()
{
    QFETCH(QByteArray, listen);
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, base);
    const auto allowed = dorvanik::allowed_hosts(listen.toStdString(), {"dict.example", "port80.example:80"});
    QCOMPARE(
        QByteArray::fromStdString(dorvanik::service_base(host.toStdString(), allowed, listen.toStdString())),
        base);
}

void RequestTest::escapesText()
{
    std::string out;
    dorvanik::html::text(out, "<a href=\"x\" onclick='y'>&");
    QCOMPARE(out, std::string("&lt;a href=&quot;x&quot; onclick=&#39;y&#39;&gt;&amp;"));
    out.clear();
    dorvanik::html::text(out, "see addToList and ADDTOLIST");
    QVERIFY(out.find("addToList") == std::string::npos);
    QVERIFY(out.find("ADDTOLIST") == std::string::npos);
    QCOMPARE(out, std::string("see add&#84;oList and ADD&#84;OLIST"));
    // NUL and other controls are no text of a page; tab and line ends are.
    out.clear();
    dorvanik::html::text(out, std::string_view("a\0b\x01"
                                               "c\x7F"
                                               "d\xC2\x85"
                                               "e\tf\ng",
                                               14));
    QCOMPARE(out, std::string("a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\tf\ng"));
}

void RequestTest::linkWordsAvoidReservedRuns()
{
    QCOMPARE(dorvanik::html::link_word("well-known"), std::string("well-known"));
    QCOMPARE(dorvanik::html::link_word("کور"), std::string("%DA%A9%D9%88%D8%B1"));
    QCOMPARE(dorvanik::html::link_word("a b<\"'"), std::string("a%20b%3C%22%27"));
    QCOMPARE(dorvanik::html::link_word("MP3 player"), std::string("%4DP3%20player"));
    QCOMPARE(dorvanik::html::link_word("xmp3"), std::string("x%6Dp3"));
    QCOMPARE(dorvanik::html::link_word("addToList"), std::string("%61ddToList"));
}

void RequestTest::linkWordsDecodeToTheWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("link");
    // Hex digits of an escape followed by letters could read as a reserved run; only whole
    // characters may be re-encoded, or the link names another word.
    QTest::newRow("escape ends in A, then ddtolist")
        << QStringLiteral("ídtolist") << QByteArray("%C3%ADdtolist");
    QTest::newRow("escape ends in AA, then ddtolist")
        << QStringLiteral("ڪddtolist") << QByteArray("%DA%AAddtolist");
    QTest::newRow("reserved run after an escape")
        << QStringLiteral("éaddtolist") << QByteArray("%C3%A9%61ddtolist");
    QTest::newRow("reserved runs around escapes")
        << QStringLiteral("mp3·MP3") << QByteArray("%6Dp3%C2%B7%4DP3");
}

void RequestTest::linkWordsDecodeToTheWord()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, link);
    const std::string encoded = dorvanik::html::link_word(word.toStdString());
    QCOMPARE(QByteArray::fromStdString(encoded), link);
    const auto decoded = dorvanik::percent_decode(encoded, false);
    QVERIFY(decoded.has_value());
    QCOMPARE(QString::fromStdString(*decoded), word);
}

QTEST_APPLESS_MAIN(RequestTest)
#include "tst_request.moc"
