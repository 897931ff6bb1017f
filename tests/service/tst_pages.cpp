// The pages as the client sees them, over a small fixture database written by the importer code.
#include "core/service.h"
#include "core/store.h"
#include "fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class PagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addToListLinks_data();
    void addToListLinks();
    void clientAddressesAlwaysAnswer200_data();
    void clientAddressesAlwaysAnswer200();
    void lookAlikeFindsStoredSpelling();
    void missOffersSearchLinks();
    void reflectedTextIsEscaped();
    void reservedWordsOnlyInTheirPlaces();
    void languageLists();
    void otherAddressesAndMethods();
    void noticesAndHelp();
    void findsWhatWasMeant_data();
    void findsWhatWasMeant();
    void strayPercentIsExplained();
    void cacheSharedAcrossSpellings();
    void cacheBoundedByBytes();

private:
    QString page(const QByteArray& target, const QByteArray& host = "127.0.0.1:8428", int* status = nullptr);

    QTemporaryDir dir_;
    std::unique_ptr<dorvanik::Store> store_;
    std::unique_ptr<dorvanik::Service> service_;
};

namespace {

QByteArray search(const QByteArray& word, const QByteArray& lang, const QByteArray& code = "1234")
{
    return "/dorvanik/searchDesktop.php?word=" + word + "&lang=" + lang + "&code=" + code;
}

QStringList addLinks(const QString& html)
{
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*addToList[^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        links << it.next().captured(1);
    }
    return links;
}

} // namespace

void PagesTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    auto opened = dorvanik::test::open_fixture_store(dir_.path().toStdString());
    QVERIFY2(opened, opened.error_message().c_str());
    store_ = std::move(*opened);
    service_ = std::make_unique<dorvanik::Service>(*store_, "127.0.0.1:8428");
}

QString PagesTest::page(const QByteArray& target, const QByteArray& host, int* status)
{
    const std::string t = target.toStdString();
    const std::string h = host.toStdString();
    const dorvanik::Response r = service_->handle(dorvanik::Request{"GET", t, h});
    if (status != nullptr) {
        *status = r.status;
    }
    return QString::fromStdString(r.body);
}

void PagesTest::addToListLinks_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("plain word, spellings merged")
        << search("house", "EnglishToPashto") << QByteArray("127.0.0.1:8428")
        << QStringList{QStringLiteral("http://127.0.0.1:8428/dorvanik/addToList-house-EnglishToPashto")};
    QTest::newRow("headword as typed where stored so")
        << search("House", "EnglishToPashto") << QByteArray("127.0.0.1:8428")
        << QStringList{QStringLiteral("http://127.0.0.1:8428/dorvanik/addToList-House-EnglishToPashto")};
    QTest::newRow("loopback name, lower-cased")
        << search("Friday", "EnglishToPashto") << QByteArray("LOCALHOST:8428")
        << QStringList{QStringLiteral("http://localhost:8428/dorvanik/addToList-Friday-EnglishToPashto")};
    QTest::newRow("the same search from any other host: the listen address")
        << search("Friday", "EnglishToPashto") << QByteArray("evil.example:8428")
        << QStringList{QStringLiteral("http://127.0.0.1:8428/dorvanik/addToList-Friday-EnglishToPashto")};
    QTest::newRow("hyphenated word, lang last")
        << search("well-known", "EnglishToPashto") << QByteArray("127.0.0.1:8428")
        << QStringList{QStringLiteral("http://127.0.0.1:8428/dorvanik/addToList-well-known-EnglishToPashto")};
    QTest::newRow("pashto word percent-encoded")
        << search("%DA%A9%D9%88%D8%B1", "PashtoToEnglish") << QByteArray("127.0.0.1:8428")
        << QStringList{
               QStringLiteral("http://127.0.0.1:8428/dorvanik/addToList-%DA%A9%D9%88%D8%B1-PashtoToEnglish")};
    QTest::newRow("blank encoded, typed case kept from entry")
        << search("HOUSE+WITH+GARDEN", "EnglishToPashto") << QByteArray("127.0.0.1:8428")
        << QStringList{QStringLiteral(
               "http://127.0.0.1:8428/dorvanik/addToList-house%20with%20garden-EnglishToPashto")};
    QTest::newRow("other language") << search("haus", "GermanToPashto") << QByteArray("127.0.0.1:8428")
                                    << QStringList{QStringLiteral(
                                           "http://127.0.0.1:8428/dorvanik/addToList-Haus-GermanToPashto")};
    QTest::newRow("markup in headword")
        << search("%3Cb%3Ebold%3C%2Fb%3E", "EnglishToPashto") << QByteArray("127.0.0.1:8428")
        << QStringList{QStringLiteral(
               "http://127.0.0.1:8428/dorvanik/addToList-%3Cb%3Ebold%3C%2Fb%3E-EnglishToPashto")};
}

void PagesTest::addToListLinks()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    QFETCH(QStringList, links);
    const QString html = page(target, host);
    QVERIFY2(html.contains(QStringLiteral("data-result=\"hit\"")), qPrintable(html));
    QCOMPARE(addLinks(html), links);
    // Each entry carries its headword and translations; there is no audio, so no control for it.
    QCOMPARE(html.count(QStringLiteral("class=\"entry\"")), links.size());
    QVERIFY(html.contains(QStringLiteral("class=\"headword\"")));
    QVERIFY(html.contains(QStringLiteral("class=\"translation\"")));
    QVERIFY(!html.contains(QStringLiteral("mp3"), Qt::CaseInsensitive));
    QVERIFY(!html.contains(QStringLiteral("Listen")));
}

void PagesTest::clientAddressesAlwaysAnswer200_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("result");
    QTest::newRow("hit") << search("day", "EnglishToPashto") << QStringLiteral("hit");
    QTest::newRow("miss") << search("dya", "EnglishToPashto") << QStringLiteral("miss");
    QTest::newRow("unknown lang") << search("day", "KlingonToPashto") << QStringLiteral("error");
    QTest::newRow("language without data") << search("day", "FrenchToPashto") << QStringLiteral("error");
    QTest::newRow("one-way entry asked backwards")
        << search("%DB%8C%D9%88+%D9%84%D9%88%D8%B1%DB%8C", "PashtoToEnglish") << QStringLiteral("miss");
    QTest::newRow("pashto to pashto") << search("day", "PashtoToPashto") << QStringLiteral("error");
    QTest::newRow("no lang") << QByteArray("/dorvanik/searchDesktop.php?word=day&code=1234")
                             << QStringLiteral("error");
    QTest::newRow("three-digit code") << search("day", "EnglishToPashto", "123") << QStringLiteral("error");
    QTest::newRow("letters in code") << search("day", "EnglishToPashto", "12a4") << QStringLiteral("error");
    QTest::newRow("eastern digits in code")
        << search("day", "EnglishToPashto", "%DB%B1234") << QStringLiteral("error");
    QTest::newRow("no code") << QByteArray("/dorvanik/searchDesktop.php?word=day&lang=EnglishToPashto")
                             << QStringLiteral("error");
    QTest::newRow("empty word") << search("", "EnglishToPashto") << QStringLiteral("error");
    QTest::newRow("blank word") << search("+++", "EnglishToPashto") << QStringLiteral("error");
    QTest::newRow("marks only") << search("%D9%8E%D9%80", "PashtoToEnglish") << QStringLiteral("error");
    QTest::newRow("very long word") << search(QByteArray(300, 'a'), "EnglishToPashto")
                                    << QStringLiteral("error");
}

void PagesTest::clientAddressesAlwaysAnswer200()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, result);
    int status = 0;
    const QString html = page(target, "127.0.0.1:8428", &status);
    QCOMPARE(status, 200);
    QVERIFY2(html.contains(QStringLiteral("data-result=\"") + result + QLatin1Char('"')), qPrintable(html));
}

void PagesTest::lookAlikeFindsStoredSpelling()
{
    // Arabic kaf and a damma: the page shows the stored spelling.
    const QString html = page(search("%D9%83%D9%8F%D9%88%D8%B1", "PashtoToEnglish"));
    QVERIFY(html.contains(QStringLiteral("data-result=\"hit\"")));
    QVERIFY(html.contains(QStringLiteral("<p class=\"headword\" lang=\"ps\" dir=\"rtl\">کور</p>")));
    QVERIFY(html.contains(QStringLiteral("<p class=\"translation\" lang=\"en\" dir=\"ltr\">house</p>")));
}

void PagesTest::missOffersSearchLinks()
{
    const QString html = page(search("hous", "EnglishToPashto", "0042"));
    QVERIFY(html.contains(QStringLiteral("data-result=\"miss\"")));
    QVERIFY2(html.contains(QStringLiteral(
                 "href=\"/dorvanik/searchDesktop.php?word=house&amp;lang=EnglishToPashto&amp;code=0042\"")),
             qPrintable(html));
    // A prefix match: the phrase that begins with what was typed.
    QVERIFY(html.contains(QStringLiteral("word=house%20with%20garden&amp;")));

    // Pashto: a word-list spelling is offered even without a translation, and marked as such.
    const QString pashto = page(search("%DA%A9%D9%88%D8%B1%D9%88%D9%86", "PashtoToEnglish"));
    QVERIFY(pashto.contains(QStringLiteral("data-result=\"miss\"")));
    QVERIFY2(pashto.contains(QStringLiteral("class=\"suggestion spelling\"")), qPrintable(pashto));
    QVERIFY(pashto.contains(QStringLiteral("word=%DA%A9%D9%88%D8%B1%D9%88%D9%86%D9%87&amp;")));

    // A word-list spelling without a translation: said so, and not offered as its own suggestion.
    const QString known = page(search("%DA%A9%D9%88%D8%B1%D9%88%D9%86%D9%87", "PashtoToEnglish"));
    QVERIFY(known.contains(QStringLiteral("class=\"note\"")));
    QVERIFY(!known.contains(
        QStringLiteral("href=\"/dorvanik/searchDesktop.php?word=%DA%A9%D9%88%D8%B1%D9%88%D9%86%D9%87&amp;")));

    // Typed into the wrong direction: a link to the direction that has it.
    const QString wrongWay = page(search("house", "PashtoToEnglish", "0042"));
    QVERIFY(wrongWay.contains(QStringLiteral("data-result=\"miss\"")));
    QVERIFY2(wrongWay.contains(QStringLiteral(
                 "<p class=\"other-direction\"><a "
                 "href=\"/dorvanik/searchDesktop.php?word=house&amp;lang=EnglishToPashto&amp;code=0042\">")),
             qPrintable(wrongWay));
}

void PagesTest::reflectedTextIsEscaped()
{
    const QString html = page(search("%3Cscript%3Ealert(1)%3C%2Fscript%3E%22%27", "EnglishToPashto"));
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;")));
    const QString lang = page(search("day", "%3Cimg%20src%3Dx%3E"));
    QVERIFY(!lang.contains(QStringLiteral("<img")));
    QVERIFY(lang.contains(QStringLiteral("&lt;img src=x&gt;")));
}

void PagesTest::reservedWordsOnlyInTheirPlaces()
{
    // Typed text that looks like the list link, and an entry whose headword contains "MP3".
    const QString miss = page(search("addToList-x-EnglishToPashto", "EnglishToPashto"));
    QVERIFY(!miss.contains(QStringLiteral("addToList")));
    const QString hit = page(search("mp3+player", "EnglishToPashto"));
    QVERIFY(hit.contains(QStringLiteral("data-result=\"hit\"")));
    for (const QString& link : addLinks(hit)) {
        QVERIFY2(!link.contains(QStringLiteral("mp3"), Qt::CaseInsensitive), qPrintable(link));
    }
    const QString near = page(search("mp3+playr", "EnglishToPashto"));
    static const QRegularExpression searchHref(QStringLiteral("href=\"(/dorvanik/searchDesktop[^\"]*)\""));
    int links = 0;
    for (auto it = searchHref.globalMatch(near); it.hasNext(); ++links) {
        QVERIFY(!it.next().captured(1).contains(QStringLiteral("mp3"), Qt::CaseInsensitive));
    }
    QVERIFY(links > 0);
}

void PagesTest::languageLists()
{
    int status = 0;
    const QString html = page("/dorvanik/getLanguages.php", "127.0.0.1:8428", &status);
    QCOMPARE(status, 200);
    static const QRegularExpression list(QStringLiteral("id=\"(XToPashto|PashtoToX)\">([^<]*)<"));
    QStringList ids;
    for (auto it = list.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        ids << m.captured(1);
        const QStringList names = m.captured(2).split(QLatin1Char('\n'));
        QCOMPARE(names.first(), QStringLiteral("English"));
        QVERIFY(!names.contains(QStringLiteral("French"))); // no pairs
        for (const QString& n : names) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z]+$")).match(n).hasMatch(), qPrintable(n));
        }
        if (m.captured(1) == QLatin1String("XToPashto")) {
            QCOMPARE(names, (QStringList{QStringLiteral("English"), QStringLiteral("German")}));
        }
    }
    QCOMPARE(ids, (QStringList{QStringLiteral("XToPashto"), QStringLiteral("PashtoToX")}));
    QVERIFY(!html.contains(QStringLiteral("<br")));
}

void PagesTest::otherAddressesAndMethods()
{
    int status = 0;
    page("/", "127.0.0.1:8428", &status);
    QCOMPARE(status, 404);
    page("/dorvanik/audio/1.mp3", "127.0.0.1:8428", &status);
    QCOMPARE(status, 404);
    page("/dorvanik/addToList-house-EnglishToPashto", "127.0.0.1:8428", &status);
    QCOMPARE(status, 404);
    page("/../../etc/passwd", "127.0.0.1:8428", &status);
    QCOMPARE(status, 404);
    page("/dorvanik/searchDesktop.php?word=%FF&lang=EnglishToPashto&code=1234", "127.0.0.1:8428", &status);
    QCOMPARE(status, 400);
    const std::string target = "/dorvanik/getLanguages.php";
    QCOMPARE(service_->handle(dorvanik::Request{"POST", target, "h"}).status, 405);
    QCOMPARE(service_->handle(dorvanik::Request{"HEAD", target, "h"}).status, 200);
}

void PagesTest::noticesAndHelp()
{
    int status = 0;
    const QString notices = page("/alerts/index.php?version=1&software=PC", "127.0.0.1:8428", &status);
    QCOMPARE(status, 200);
    QVERIFY(notices.contains(QStringLiteral("overflow:hidden")));
    QVERIFY(notices.contains(QStringLiteral("unicode-cldr-core (Unicode-DFS-2016)")));
    // What the English forms come from is named with them, not among the sources of spellings.
    QVERIFY2(
        notices.contains(QStringLiteral("Pashto spellings (tesseract-ocr-pus, Apache-2.0), 6 English forms "
                                        "(wordnet-base, WordNet-3.0).")),
        qPrintable(notices));
    QVERIFY2(!notices.contains(QStringLiteral("libexample-data")), qPrintable(notices));
    const QString help = page("/j/help.php?product=PCSoftware&version=2016", "127.0.0.1:8428", &status);
    QCOMPARE(status, 200);
    for (const char* needle : {"~/.local/share/dorvanik/wordlist.txt", "$XDG_DATA_HOME/dorvanik/wordlist.txt",
                               "DORVANIK_SERVICE_BASE", "DORVANIK_SITE_BASE", "Apache-2.0"}) {
        QVERIFY2(help.contains(QString::fromUtf8(needle)), needle);
    }
    QVERIFY(!help.contains(QStringLiteral("mp3"), Qt::CaseInsensitive));
}

void PagesTest::findsWhatWasMeant_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("inOrder"); // texts that must appear, in this order
    QTest::newRow("blank typed inside a word")
        << search("water+melon", "EnglishToPashto") << QStringLiteral("hit")
        << QStringList{QStringLiteral(">watermelon</p>")};
    QTest::newRow("blank typed for a joiner")
        << search("%D9%85%DB%8C%D9%88%D9%87+%D9%87%D8%A7", "PashtoToEnglish") << QStringLiteral("hit")
        << QStringList{QStringLiteral(">fruits</p>")};
    QTest::newRow("plain word before emoji name")
        << search("%D9%84%D9%88%DB%8C", "PashtoToEnglish") << QStringLiteral("hit")
        << QStringList{QStringLiteral(">large</p>"), QStringLiteral(">mammoth</p>")};
    QTest::newRow("phrases hold the word") << search("garden", "EnglishToPashto") << QStringLiteral("miss")
                                           << QStringList{QStringLiteral("class=\"phrase\"")};
    QTest::newRow("a run of words of a phrase")
        << search("with+garden", "EnglishToPashto") << QStringLiteral("miss")
        << QStringList{QStringLiteral("word=house%20with%20garden&amp;")};
    QTest::newRow("begins with the query first") << search("wat", "EnglishToPashto") << QStringLiteral("miss")
                                                 << QStringList{QStringLiteral("word=watermelon&amp;")};
    QTest::newRow("two letters get prefixes")
        << search("fr", "EnglishToPashto") << QStringLiteral("miss")
        << QStringList{QStringLiteral("word=Friday&amp;"), QStringLiteral("word=fruits&amp;")};
    // Typed with a Persian sheen for the Pashto one: nearer than another one-letter slip.
    QTest::newRow("pashto letter typed with its stand-in")
        << search("%D9%BE%D8%B4%D8%AA%D9%88", "PashtoToEnglish") << QStringLiteral("miss")
        << QStringList{QStringLiteral("word=%D9%BE%DA%9A%D8%AA%D9%88&amp;"),
                       QStringLiteral("word=%D9%BE%D8%B4%D8%AA%DB%8C&amp;")};
}

void PagesTest::findsWhatWasMeant()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, result);
    QFETCH(QStringList, inOrder);
    const QString html = page(target);
    QVERIFY2(html.contains(QStringLiteral("data-result=\"") + result + QLatin1Char('"')), qPrintable(html));
    qsizetype at = 0;
    for (const QString& text : inOrder) {
        const qsizetype found = html.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QStringLiteral(" in ") + html));
        at = found + text.size();
    }
}

void PagesTest::strayPercentIsExplained()
{
    // What a person may type: a page that says what was wrong, never a failure status.
    for (const QByteArray& word : {QByteArray("50%"), QByteArray("%zz"), QByteArray("day%")}) {
        int status = 0;
        const QString html = page(search(word, "EnglishToPashto"), "127.0.0.1:8428", &status);
        QCOMPARE(status, 200);
        QVERIFY2(html.contains(QStringLiteral("class=\"note escape\"")), qPrintable(html));
    }
    QVERIFY(page(search("day%", "EnglishToPashto")).contains(QStringLiteral("data-result=\"hit\"")));
    QVERIFY(!page(search("day", "EnglishToPashto")).contains(QStringLiteral("note escape")));
}

void PagesTest::cacheSharedAcrossSpellings()
{
    // One cached search serves every spelling of a key, yet each page shows what was typed, and a
    // cache of fewer pages than it has shards still caches.
    for (const std::size_t pages : {std::size_t{1}, std::size_t{5}, std::size_t{8192}}) {
        const dorvanik::Service cached(*store_, "127.0.0.1:8428", pages);
        auto get = [&](const std::string& target) {
            return QString::fromStdString(
                cached.handle(dorvanik::Request{"GET", target, "127.0.0.1:8428"}).body);
        };
        for (int round = 0; round < 2; ++round) {
            const QString lower = get(search("house", "EnglishToPashto").toStdString());
            const QString upper = get(search("HOUSE", "EnglishToPashto").toStdString());
            const QString typed = get(search("House", "EnglishToPashto").toStdString());
            QVERIFY(lower.contains(QStringLiteral(">house</p>")));
            QVERIFY(upper.contains(QStringLiteral(">house</p>")));
            QVERIFY(upper.contains(QStringLiteral("<title>HOUSE")));
            QVERIFY(typed.contains(QStringLiteral(">House</p>")));
        }
    }
    dorvanik::PageCache small(1);
    small.insert("k", std::make_shared<const dorvanik::SearchPart>());
    QVERIFY(small.find("k") != nullptr);
}

void PagesTest::cacheBoundedByBytes()
{
    // Misses of long pasted words, each under another product code: every one is a new key of
    // kilobytes. The cache holds them within its bytes, however many pages it may keep, and
    // drops the oldest first.
    constexpr std::size_t bound = 256 * 1024;
    dorvanik::PageCache cache(100000, bound);
    const std::string long_key(3300, 'k');
    const auto part = [] {
        return std::make_shared<const dorvanik::SearchPart>(
            dorvanik::SearchPart{false, std::string(2000, 'x')});
    };
    for (int code = 0; code < 2000; ++code) {
        cache.insert(long_key + std::to_string(code), part());
        QVERIFY2(cache.bytes() <= bound, qPrintable(QString::number(cache.bytes())));
    }
    QVERIFY(cache.bytes() > bound / 2);
    QVERIFY(cache.find(long_key + "1999") != nullptr);
    QVERIFY(cache.find(long_key + "0") == nullptr);
    // A page larger than the cache's share for it is answered but not kept; kept pages stay.
    cache.insert("huge", std::make_shared<const dorvanik::SearchPart>(
                             dorvanik::SearchPart{false, std::string(bound, 'x')}));
    QVERIFY(cache.find("huge") == nullptr);
    QVERIFY(cache.find(long_key + "1999") != nullptr);
    // Putting a key again replaces its part and counts it once.
    const std::size_t before = cache.bytes();
    cache.insert(long_key + "1999", part());
    QCOMPARE(cache.bytes(), before);
}

QTEST_APPLESS_MAIN(PagesTest)
#include "tst_pages.moc"
