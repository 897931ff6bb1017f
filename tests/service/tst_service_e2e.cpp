// The real service binary on the real database: started on a free loopback port, asked what the
// client asks and what an attacker sends, and stopped by its PID.
#include "http_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

class ServiceE2eTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everydayWords_data();
    void everydayWords();
    void wordsFoundThroughTheirForms_data();
    void wordsFoundThroughTheirForms();
    void lookAlikeSpelling();
    void wordsSpeltAlikeSayTheirOwn_data();
    void wordsSpeltAlikeSayTheirOwn();
    void wordsSpeltAlikeShowTheirOwnTable_data();
    void wordsSpeltAlikeShowTheirOwnTable();
    void joinsTriedOnlyWhereTextMakesThem();
    void interfaceNoiseLeftOut_data();
    void interfaceNoiseLeftOut();
    void longPastedText();
    void languagesAndPages();
    void hostileRequests_data();
    void hostileRequests();
    void keepAliveAndHead();
    void framingAndHostErrors_data();
    void framingAndHostErrors();
    void clientClosingMidHeaderGetsNoAnswer();
    void refusesNonLoopbackAndBadArguments();
    void stopsCleanlyOnSigterm();
    void slowAndIdleClientsDoNotStallSearches();
    void firstSearchesOfDirectionsAtOnce();

private:
    // The word goes into the query string unchanged, so callers pass it already percent-encoded,
    // with + for a space.
    QString search(const QByteArray& word, const QByteArray& lang, int* status = nullptr);

    QProcess service_;
    // Stays 0 until initTestCase picks a port; the table functions run after that, but they leave
    // the port to the tests themselves.
    int port_ = 0;
};

namespace {

// Returns true only once the port accepts a connection, not merely when the process exists, so
// callers can send requests at once. The extra arguments follow --listen on the command line.
bool start(QProcess& process, int port, const QStringList& extra = {})
{
    // The service's error output goes straight to the test's own, where it shows up in the log of
    // a failed run; it can't be read back through the QProcess.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should this test die, the service goes with it rather than holding ctest's pipes open.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(QStringLiteral(DORVANIK_SERVICE_BINARY),
                  QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)} + extra);
    if (!process.waitForStarted(5000)) {
        return false;
    }
    // Up to 200 tries with 50 ms between them, so about 10 seconds for the service to open its
    // database and begin listening.
    for (int i = 0; i < 200; ++i) {
        if (dorvanik::test::port_open(port)) {
            return true;
        }
        if (process.state() != QProcess::Running) {
            return false;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace

void ServiceE2eTest::initTestCase()
{
    // The port is chosen before the start because it is part of the command line, and the tests
    // need to know it to connect.
    port_ = dorvanik::test::free_port();
    QVERIFY(port_ > 0);
    // No --db: the binary must find the database of its build by itself.
    QVERIFY2(start(service_, port_), "the service did not start");
}

void ServiceE2eTest::cleanupTestCase()
{
    // Qt Test runs this even when initTestCase failed. Without a running process processId() is 0,
    // and kill(0, SIGTERM) would signal the test's whole process group, so the state is checked
    // first.
    if (service_.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(service_.processId()), SIGTERM);
        service_.waitForFinished(5000);
    }
}

QString ServiceE2eTest::search(const QByteArray& word, const QByteArray& lang, int* status)
{
    const auto r = dorvanik::test::get(port_, "/dorvanik/searchDesktop.php?word=" + word.toStdString() +
                                                  "&lang=" + lang.toStdString() + "&code=2016");
    // Callers that look only at the page leave status out, and the pointer is then null.
    if (status != nullptr) {
        *status = r.status;
    }
    return QString::fromStdString(r.body);
}

void ServiceE2eTest::everydayWords_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("translation");
    QTest::newRow("house") << QByteArray("house") << QByteArray("EnglishToPashto") << QStringLiteral("کور");
    QTest::newRow("day") << QByteArray("day") << QByteArray("EnglishToPashto") << QStringLiteral("ورځ");
    QTest::newRow("Friday") << QByteArray("Friday") << QByteArray("EnglishToPashto")
                            << QStringLiteral("جمعه");
    // A word at the start of a sentence, capitalised, and an abbreviation as written.
    QTest::newRow("capitalised") << QByteArray("House") << QByteArray("EnglishToPashto")
                                 << QStringLiteral("کور");
    QTest::newRow("capitalised form")
        << QByteArray("Formed") << QByteArray("EnglishToPashto") << QStringLiteral("جوړول");
    QTest::newRow("abbreviation") << QByteArray("TV") << QByteArray("EnglishToPashto")
                                  << QStringLiteral("تلویزیون");
    QTest::newRow("Afghanistan") << QByteArray("Afghanistan") << QByteArray("EnglishToPashto")
                                 << QStringLiteral("افغانستان");
    QTest::newRow("Pashto to English")
        << QByteArray("%DA%A9%D9%88%D8%B1") << QByteArray("PashtoToEnglish") << QStringLiteral("house");
    QTest::newRow("Pashto to German") << QByteArray("%D8%A7%D9%81%D8%BA%D8%A7%D9%86%D8%B3%D8%AA%D8%A7%D9%86")
                                      << QByteArray("PashtoToGerman") << QStringLiteral("Afghanistan");
    QTest::newRow("Pashto word that ends in ته") << QUrl::toPercentEncoding(QStringLiteral("ګوته"))
                                                 << QByteArray("PashtoToEnglish") << QStringLiteral("finger");
    QTest::newRow("German to Pashto")
        << QByteArray("Freitag") << QByteArray("GermanToPashto") << QStringLiteral("جمعه");
    // Kin Pashto tells apart and the months of the Afghan calendars, typed in Pashto.
    QTest::newRow("mother's brother") << QUrl::toPercentEncoding(QStringLiteral("ماما"))
                                      << QByteArray("PashtoToEnglish") << QStringLiteral("uncle");
    QTest::newRow("brother's wife") << QUrl::toPercentEncoding(QStringLiteral("ورېندار"))
                                    << QByteArray("PashtoToEnglish") << QStringLiteral("sister-in-law");
    QTest::newRow("solar month, Pashto name") << QUrl::toPercentEncoding(QStringLiteral("سلواغه"))
                                              << QByteArray("PashtoToEnglish") << QStringLiteral("Dalw");
    QTest::newRow("lunar month") << QUrl::toPercentEncoding(QStringLiteral("ذوالحجه"))
                                 << QByteArray("PashtoToEnglish") << QStringLiteral("Dhu al-Hijjah");
}

void ServiceE2eTest::everydayWords()
{
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, lang);
    QFETCH(QString, translation);
    int status = 0;
    const QString html = search(word, lang, &status);
    QCOMPARE(status, 200);
    QVERIFY2(html.contains(QStringLiteral("data-result=\"hit\"")), qPrintable(html));
    // The translation has to fill its paragraph from the end of the opening tag to </p>. A page
    // that merely contained the word inside a longer text, or repeated it in a link, would not
    // pass.
    QVERIFY2(html.contains(QStringLiteral("\">") + translation + QStringLiteral("</p>")), qPrintable(html));
    // The link has to carry the port picked for this run, so an address fixed in the service or
    // its templates would fail here.
    QVERIFY(html.contains(QStringLiteral("href=\"http://127.0.0.1:%1/dorvanik/addToList-").arg(port_)));
}

void ServiceE2eTest::wordsFoundThroughTheirForms_data()
{
    // The built database's forms, from each side: the word as it stands in a text finds its
    // headword's entry, under a line that says what it is of it ("went: past tense of go"; the
    // generators' wording of what it is may change, the form and its headword not).
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("headword");
    const QByteArray en("EnglishToPashto");
    const QByteArray ps("PashtoToEnglish");
    QTest::newRow("children") << QStringLiteral("children") << en << QStringLiteral("child");
    QTest::newRow("went") << QStringLiteral("went") << en << QStringLiteral("go");
    QTest::newRow("women") << QStringLiteral("women") << en << QStringLiteral("woman");
    QTest::newRow("neighbour") << QStringLiteral("neighbour") << en << QStringLiteral("neighbor");
    // Forms real English text has: a contraction with the curly apostrophe, a comparative, a
    // regular past the exception lists give only in an old spelling (addrest), a verb sense's
    // participle and a noun's plural beside the adjective's record.
    QTest::newRow("contraction, curly") << QStringLiteral("who\u2019ve") << en << QStringLiteral("who");
    QTest::newRow("comparative") << QStringLiteral("cheaper") << en << QStringLiteral("cheap");
    QTest::newRow("regular past") << QStringLiteral("addressed") << en << QStringLiteral("address");
    QTest::newRow("verb's participle") << QStringLiteral("drilling") << en << QStringLiteral("drill");
    QTest::newRow("noun's plural") << QStringLiteral("seniors") << en << QStringLiteral("senior");
    QTest::newRow("houses, oblique") << QStringLiteral("کورونو") << ps << QStringLiteral("کور");
    QTest::newRow("women, oblique") << QStringLiteral("ښځو") << ps << QStringLiteral("ښځه");
    QTest::newRow("they did") << QStringLiteral("وکړل") << ps << QStringLiteral("کول");
    QTest::newRow("a record's plural") << QStringLiteral("کورونه") << ps << QStringLiteral("کور");
    QTest::newRow("in Latin letters") << QStringLiteral("koroono") << ps << QStringLiteral("کور");
    // What text joins to a word: د (of) before a Pashto one, the possessive 's after an English one.
    QTest::newRow("possessive") << QStringLiteral("America's") << en << QStringLiteral("America");
    QTest::newRow("possessive, curly") << QStringLiteral("people\u2019s") << en << QStringLiteral("people");
    QTest::newRow("joined possessive") << QStringLiteral("دافغانستان") << ps << QStringLiteral("افغانستان");
    QTest::newRow("joined possessive, form") << QStringLiteral("ددې") << ps << QStringLiteral("دا");
    // ته (to) after a Pashto word, only where the whole word finds nothing (ګوته stays finger)
    QTest::newRow("joined postposition") << QStringLiteral("کورته") << ps << QStringLiteral("کور");
    QTest::newRow("joined postposition, form") << QStringLiteral("کورونوته") << ps << QStringLiteral("کور");
    QTest::newRow("joined preposition") << QStringLiteral("پدې") << ps << QStringLiteral("دا");
    QTest::newRow("joined preposition, خپل") << QStringLiteral("پخپلو") << ps << QStringLiteral("خپل");
    QTest::newRow("joined and") << QStringLiteral("اوکه") << ps << QStringLiteral("که");
    QTest::newRow("joined this") << QStringLiteral("داچې") << ps << QStringLiteral("چې");
    QTest::newRow("joined not") << QStringLiteral("نده") << ps << QStringLiteral("ده");
    QTest::newRow("joined than") << QStringLiteral("ترټولو") << ps << QStringLiteral("ټول");
    QTest::newRow("joined one") << QStringLiteral("یوځل") << ps << QStringLiteral("ځل");
    QTest::newRow("joined one, Arabic yeh")
        << QStringLiteral("\u064A\u0648\u0681\u0644") << ps << QStringLiteral("ځل");
    QTest::newRow("joined perfective") << QStringLiteral("ويې") << ps << QStringLiteral("یې");
    QTest::newRow("joined copula") << QStringLiteral("شويدي") << ps << QStringLiteral("کېدل");
}

void ServiceE2eTest::wordsFoundThroughTheirForms()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, lang);
    QFETCH(QString, headword);
    const QString html = search(QUrl::toPercentEncoding(word), lang);
    QVERIFY2(html.contains(QStringLiteral("data-result=\"hit\"")), qPrintable(html));
    // Their style comes with the form lines, however the word was found.
    QVERIFY(html.contains(QStringLiteral(".form-of{")));
    static const QRegularExpression lines(QStringLiteral("<p class=\"form-of\"[^>]*>(.*?)</p>"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    qsizetype at = -1;
    QStringList found;
    for (auto it = lines.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString line = m.captured(1).remove(tags).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        found << line;
        const bool latin = word.at(0).unicode() < 0x80 && lang.startsWith("Pashto");
        if (at < 0 && (latin || line.startsWith(word + QStringLiteral(": "))) &&
            (line.endsWith(QStringLiteral(" of ") + headword) ||
             line.contains(QStringLiteral(" of ") + headword + QLatin1Char(',')))) {
            at = m.capturedEnd();
        }
    }
    QVERIFY2(at >= 0, qPrintable(found.join(QStringLiteral(" | "))));
    // The headword's entry is the one under the line.
    const qsizetype next = html.indexOf(QStringLiteral("class=\"headword\""), at);
    QVERIFY(next > at);
    QVERIFY(html.mid(next, 200).contains(QStringLiteral(">") + headword + QStringLiteral("</p>")));
}

void ServiceE2eTest::wordsSpeltAlikeSayTheirOwn_data()
{
    // Words of the built database spelt alike but said differently: each English word's page shows
    // its own word's romanization beside the Pashto, never the other's.
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QString>("pashto");
    QTest::addColumn<QString>("roman");
    QTest::addColumn<QString>("other");
    QTest::newRow("cabbage") << QByteArray("cabbage") << QStringLiteral("کرم") << QStringLiteral("karám")
                             << QStringLiteral("Kurám");
    QTest::newRow("Kurram, the district") << QByteArray("Kurram") << QStringLiteral("کرم")
                                          << QStringLiteral("Kurám") << QStringLiteral("karám");
    QTest::newRow("nobleman") << QByteArray("nobleman") << QStringLiteral("خان") << QStringLiteral("khaan")
                              << QStringLiteral("Khaan");
    QTest::newRow("Khan, the name") << QByteArray("Khan") << QStringLiteral("خان") << QStringLiteral("Khaan")
                                    << QStringLiteral("khaan");
    QTest::newRow("waist") << QByteArray("waist") << QStringLiteral("ملا") << QStringLiteral("mlaa")
                           << QStringLiteral("mulláa");
    QTest::newRow("mullah") << QByteArray("mullah") << QStringLiteral("ملا") << QStringLiteral("mulláa")
                            << QStringLiteral("mlaa");
    QTest::newRow("footprint") << QByteArray("footprint") << QStringLiteral("پل") << QStringLiteral("pal")
                               << QStringLiteral("pul");
    QTest::newRow("bridge") << QByteArray("bridge") << QStringLiteral("پل") << QStringLiteral("pul")
                            << QStringLiteral("pal");
}

void ServiceE2eTest::wordsSpeltAlikeSayTheirOwn()
{
    QFETCH(QByteArray, english);
    QFETCH(QString, pashto);
    QFETCH(QString, roman);
    QFETCH(QString, other);
    const QString html = search(english, "EnglishToPashto");
    const QString translation =
        QStringLiteral("<p class=\"translation\" lang=\"ps\" dir=\"rtl\">") + pashto +
        QStringLiteral("</p> <span class=\"romanization\" lang=\"ps-Latn\" dir=\"ltr\">");
    QVERIFY2(html.contains(translation + roman + QStringLiteral("</span>")), qPrintable(html));
    QVERIFY(!html.contains(translation + other + QStringLiteral("</span>")));
}

void ServiceE2eTest::wordsSpeltAlikeShowTheirOwnTable_data()
{
    // A spelling with inflection lines of two parts of speech: an English word's page shows the
    // table of its own record's part of speech only.
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QString>("pashto");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("other");
    QTest::newRow("red, the adjective sur (not the noun sor, width)")
        << QByteArray("red") << QStringLiteral("سور") << QStringLiteral("Adjective")
        << QStringLiteral("Noun");
}

void ServiceE2eTest::wordsSpeltAlikeShowTheirOwnTable()
{
    QFETCH(QByteArray, english);
    QFETCH(QString, pashto);
    QFETCH(QString, table);
    QFETCH(QString, other);
    const QString html = search(english, "EnglishToPashto");
    QVERIFY2(html.contains(QStringLiteral("<summary>Forms of <bdi lang=\"ps\" dir=\"rtl\">") + pashto +
                           QStringLiteral("</bdi></summary>")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("data-table=\"") + table + QStringLiteral("\"")));
    QVERIFY(!html.contains(QStringLiteral("data-table=\"") + other + QStringLiteral("\"")));
}

void ServiceE2eTest::lookAlikeSpelling()
{
    // "Friday" with teh marbuta and Arabic kaf/yeh in "house": found, shown in the stored spelling.
    QString html = search("%D8%AC%D9%85%D8%B9%D8%A9", "PashtoToEnglish");
    // The hit alone would not show which spelling is displayed, so the checks after it look for
    // the stored headword and its translation as the text of their paragraphs.
    QVERIFY2(html.contains(QStringLiteral("data-result=\"hit\"")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral(">جمعه</p>")));
    QVERIFY(html.contains(QStringLiteral(">Friday</p>")));
    // Same letters as in the "Pashto to English" row except the first, %D9%83 in place of %DA%A9.
    // The lookup has to treat the two as equal to find the word.
    html = search("%D9%83%D9%88%D8%B1", "PashtoToEnglish");
    QVERIFY(html.contains(QStringLiteral("data-result=\"hit\"")));
    QVERIFY(html.contains(QStringLiteral(">کور</p>")));
    // A typo gets nearby headwords, each a search link.
    html = search("Fridya", "EnglishToPashto");
    QVERIFY(html.contains(QStringLiteral("data-result=\"miss\"")));
    // The link stands in an HTML attribute, so its ampersands are expected as &amp;. A page with
    // bare ones would fail although a browser might follow the link.
    QVERIFY2(html.contains(QStringLiteral("word=Friday&amp;lang=EnglishToPashto&amp;code=2016")),
             qPrintable(html));
}

void ServiceE2eTest::joinsTriedOnlyWhereTextMakesThem()
{
    // پ is په joined only before a demonstrative or خپل: Dari's پسر (boy) is not په سر (on the head).
    // (او, دا and ن likewise only before the few words they are written onto.)
    const QString html = search(QUrl::toPercentEncoding(QStringLiteral("پسر")), "PashtoToEnglish");
    QVERIFY2(html.contains(QStringLiteral("data-result=\"miss\"")), qPrintable(html));
    // nor is a noun in -ت with its -ه a word with ته after it: قدرته is not قدر ته
    const QString power = search(QUrl::toPercentEncoding(QStringLiteral("قدرته")), "PashtoToEnglish");
    QVERIFY2(!power.contains(QStringLiteral("(to) joined")), qPrintable(power));
}

void ServiceE2eTest::interfaceNoiseLeftOut_data()
{
    // One column is enough, as each row expects the same outcome: a miss.
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("widget property") << QByteArray("Y+pad");
    QTest::newRow("another property") << QByteArray("Accept+focus");
    QTest::newRow("and another") << QByteArray("Startup+ID");
}

void ServiceE2eTest::interfaceNoiseLeftOut()
{
    QFETCH(QByteArray, word);
    const QString html = search(word, "EnglishToPashto");
    QVERIFY2(html.contains(QStringLiteral("data-result=\"miss\"")), qPrintable(html));
    // Nor does any translation keep the colon of a right-to-left label in front.
    const QString name = search("Name", "EnglishToPashto");
    // The hit is required first: a miss page holds no translation, so the check for a leading
    // colon would pass on it without proving anything.
    QVERIFY(name.contains(QStringLiteral("data-result=\"hit\"")));
    QVERIFY(!name.contains(QStringLiteral("dir=\"rtl\">:")));
}

void ServiceE2eTest::longPastedText()
{
    // A paragraph pasted into the search box is still the client's own address: a page, not a failure.
    QByteArray word;
    // Each round adds 19 bytes, six escapes of three and a plus, so 350 rounds make 6,650. The
    // "long url" row of hostileRequests goes past the limit instead and gets a 400.
    for (int i = 0; i < 350; ++i) { // about 6.6 KB, under the 8 KB request-line limit
        word += "%DA%A9%D9%88%D8%B1+";
    }
    int status = 0;
    const QString html = search(word, "PashtoToEnglish", &status);
    QCOMPARE(status, 200);
    // The refusal is told inside an ordinary page with status 200, so a check of the status alone
    // would take it for a success.
    QVERIFY(html.contains(QStringLiteral("data-result=\"error\"")));
}

void ServiceE2eTest::languagesAndPages()
{
    const auto languages = dorvanik::test::get(port_, "/dorvanik/getLanguages.php");
    QCOMPARE(languages.status, 200);
    const QString html = QString::fromStdString(languages.body);
    // The names are matched right after the opening tag, one per line, so both the order and the
    // line breaks matter. More languages may follow these two.
    QVERIFY(html.contains(QStringLiteral("<pre id=\"XToPashto\">English\nGerman\n")));
    QVERIFY(html.contains(QStringLiteral("<pre id=\"PashtoToX\">English\nGerman\n")));
    QCOMPARE(dorvanik::test::get(port_, "/alerts/index.php?version=1&software=PC").status, 200);
    QCOMPARE(dorvanik::test::get(port_, "/j/help.php?product=PCSoftware&version=2016").status, 200);
    const auto missing = dorvanik::test::get(port_, "/dorvanik/audio/3.mp3");
    QCOMPARE(missing.status, 404);
    // Even for an address ending in .mp3 the 404 comes as an HTML page.
    QVERIFY(missing.headers.find("text/html") != std::string::npos);
}

// statuses lists the acceptable answers, since for some rows more than one refusal is right. A new
// row needs a request complete enough for the server to decide on, or the test just waits.
void ServiceE2eTest::hostileRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QList<int>>("statuses");
    const QByteArray host = "Host: 127.0.0.1\r\n";
    // Asks for the connection to be closed after the answer, so that the end of the answer is also
    // the end of the stream. The target is inserted as is, with no encoding.
    auto getLine = [&](const QByteArray& target) -> QByteArray {
        return "GET " + target + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
    };
    // %C3 opens a two-byte UTF-8 sequence, but %28 is a plain parenthesis and can't continue it.
    QTest::newRow("invalid utf-8")
        << getLine("/dorvanik/searchDesktop.php?word=%C3%28&lang=EnglishToPashto&code=1234")
        << QList<int>{400};
    QTest::newRow("nul byte") << getLine(
                                     "/dorvanik/searchDesktop.php?word=a%00&lang=EnglishToPashto&code=1234")
                              << QList<int>{400};
    // Only just too long: 29 bytes of path and query plus 8,190 make a target of 8,219, past
    // 8,192. The next row is far beyond the limit, so both a near miss and a gross excess are
    // covered.
    QTest::newRow("long url") << getLine("/dorvanik/getLanguages.php?x=" + QByteArray(8190, 'a'))
                              << QList<int>{400};
    QTest::newRow("over-long request line") << getLine("/" + QByteArray(20000, 'a')) << QList<int>{400};
    QTest::newRow("huge header") << "GET / HTTP/1.1\r\n" + host + "X-Junk: " + QByteArray(20000, 'j') +
                                        "\r\n\r\n"
                                 << QList<int>{400, 431};
    QTest::newRow("garbage request line")
        << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n") << QList<int>{400, 0};
    // 10,485,760 is 10 x 1024 x 1024, and the length announced equals the length sent, so the
    // refusal can only be about size.
    QTest::newRow("10 MB body") << "POST /dorvanik/getLanguages.php HTTP/1.1\r\n" + host +
                                       "Content-Length: 10485760\r\n\r\n" + QByteArray(10485760, 'x')
                                << QList<int>{413};
    // A GET is held to the same body limit. Together with the 405 row of framingAndHostErrors,
    // where a three-byte POST is refused for its method, the row above shows that size is judged
    // before method.
    QTest::newRow("body on a GET") << "GET /dorvanik/getLanguages.php HTTP/1.1\r\n" + host +
                                          "Content-Length: 10485760\r\n\r\n" + QByteArray(10485760, 'x')
                                   << QList<int>{413};
    // The chunk announces FFFFFFFF, 4,294,967,295 bytes, and three follow. The server has to
    // refuse on the announced size instead of waiting for the rest.
    QTest::newRow("chunked body") << "POST /x HTTP/1.1\r\n" + host +
                                         "Transfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\nabc"
                                  << QList<int>{413, 400};
    QTest::newRow("traversal") << getLine("/../../../etc/passwd") << QList<int>{404, 400};
    QTest::newRow("unknown page") << getLine("/index.html") << QList<int>{404};
    // The page is served normally, and the test's search of the body for "<script" then shows that
    // the Host value did not reach the HTML unescaped.
    QTest::newRow("bad host header")
        << QByteArray("GET /dorvanik/searchDesktop.php?word=day&lang=EnglishToPashto&code=1234 "
                      "HTTP/1.1\r\nHost: \"><script>\r\nConnection: close\r\n\r\n")
        << QList<int>{200};
}

void ServiceE2eTest::hostileRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QList<int>, statuses);
    const auto r = dorvanik::test::send_raw(port_, request.toStdString(), 15000);
    QVERIFY2(statuses.contains(r.status), qPrintable(QString::number(r.status)));
    // Checked for each row, error pages included, since those might echo part of the request.
    QVERIFY(r.body.find("<script") == std::string::npos);
    // Still serving.
    QCOMPARE(dorvanik::test::get(port_, "/dorvanik/getLanguages.php").status, 200);
    QCOMPARE(service_.state(), QProcess::Running);
}

void ServiceE2eTest::keepAliveAndHead()
{
    // Several requests on one kept-alive connection, as the client's network layer sends them.
    const std::string request =
        "GET /dorvanik/searchDesktop.php?word=day&lang=EnglishToPashto&code=1234 HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n\r\n";
    // The unknown page comes seventh and the last request still expects 200, so a 404 must not end
    // the connection. The statuses are compared in order, which also catches a lost or doubled
    // answer.
    const auto statuses =
        dorvanik::test::send_sequence(port_, {request, request, request, request, request, request,
                                              "GET /nope HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", request});
    QCOMPARE(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 404, 200}));
    const auto head = dorvanik::test::send_raw(port_, "HEAD /dorvanik/getLanguages.php HTTP/1.1\r\nHost: "
                                                      "127.0.0.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(head.status, 200);
    // The same address fetched with GET has a page as its body; for HEAD only the headers may
    // come.
    QVERIFY(head.body.empty());
}

// field is a piece of text that has to occur in the headers of the answer. Most rows use it to see
// that the server announces the close.
void ServiceE2eTest::framingAndHostErrors_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("field");
    // What a request whose body has no trustworthy end is followed by: were it read as the next
    // request, a second answer would come back.
    const QByteArray smuggled =
        "GET /dorvanik/getLanguages.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // Left open on purpose: there is no blank line yet, so that each row can add its own framing
    // fields and end the header itself.
    const QByteArray post = "POST /dorvanik/getLanguages.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // The name ends in "chunked", so a search for that word within the value would wrongly accept
    // it; the coding has to be compared whole.
    QTest::newRow("coding that is not chunked")
        << post + "Transfer-Encoding: xchunked\r\n\r\n" + smuggled << 400 << QByteArray("Connection: close");
    QTest::newRow("gzip only") << post + "Transfer-Encoding: gzip\r\n\r\n" + smuggled << 400
                               << QByteArray("Connection: close");
    // Chunked marks the end of a body only as the last coding. Here another one follows it, so the
    // length can't be known.
    QTest::newRow("chunked, then identity")
        << post + "Transfer-Encoding: chunked, identity\r\n\r\n" + smuggled << 400
        << QByteArray("Connection: close");
    // The chunked body is well formed and complete, its zero chunk included, so only the protocol
    // version can be the ground for refusal.
    QTest::newRow("chunked over HTTP/1.0") << "POST /dorvanik/getLanguages.php HTTP/1.0\r\nHost: "
                                              "127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                                                  smuggled
                                           << 400 << QByteArray();
    // The blank line ends the first request without a Host. The one behind it has its own, which
    // must not be counted for the first.
    QTest::newRow("HTTP/1.1 without Host")
        << QByteArray("GET /dorvanik/getLanguages.php HTTP/1.1\r\n\r\n") + smuggled << 400
        << QByteArray("Connection: close");
    // The first Host is the one other tests use successfully, so a server that simply took the
    // first and ignored the second would answer 200 and fail here.
    QTest::newRow("two Host fields")
        << QByteArray(
               "GET /dorvanik/getLanguages.php HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n") +
               smuggled
        << 400 << QByteArray("Connection: close");
    // The counterpart to the refusals: Host is mandatory from HTTP/1.1 on, so a check that ignored
    // the version would fail this row.
    QTest::newRow("HTTP/1.0 without Host is fine")
        << QByteArray("GET /dorvanik/getLanguages.php HTTP/1.0\r\n\r\n") << 200 << QByteArray();
    // The body is exactly the three bytes announced, so the framing is right and the method alone
    // decides: 405 rather than 400.
    QTest::newRow("other method: the allowed ones named")
        << post + "Content-Length: 3\r\nConnection: close\r\n\r\nabc" << 405
        << QByteArray("Allow: GET, HEAD");
}

void ServiceE2eTest::framingAndHostErrors()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, field);
    const auto r = dorvanik::test::send_raw(port_, request.toStdString(), 15000);
    QCOMPARE(r.status, status);
    QVERIFY2(r.headers.find(field.toStdString()) != std::string::npos, r.headers.c_str());
    // One answer, and the connection closed after it: nothing that followed was served.
    QVERIFY2(r.body.find("HTTP/1.") == std::string::npos, r.body.c_str());
}

void ServiceE2eTest::clientClosingMidHeaderGetsNoAnswer()
{
    // A client that stops in the middle of its header and closes its side is gone: the server
    // closes too, writing nothing.
    const int fd = dorvanik::test::connect_loopback(port_);
    QVERIFY(fd >= 0);
    // Cut inside a field name, with no line end after it, so the server holds a partial line when
    // the stream ends.
    const std::string part = "GET /dorvanik/getLanguages.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Par";
    // MSG_NOSIGNAL makes a send on a closed connection return an error; otherwise SIGPIPE would
    // end the whole test program.
    QCOMPARE(::send(fd, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
    // Only the sending half is closed. The server sees the end of the input, while the test can
    // still receive whatever it might write.
    QCOMPARE(::shutdown(fd, SHUT_WR), 0);
    std::string received;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Waits at most 10 seconds for data or a close; a bare recv would hang for good if the
        // server did neither.
        QVERIFY2(::poll(&p, 1, 10000) == 1, "the server kept the connection open");
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // the server having let go.
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    QVERIFY2(received.empty(), received.c_str());
    QCOMPARE(dorvanik::test::get(port_, "/dorvanik/getLanguages.php").status, 200);
}

// Exit code 2 stands for arguments that are refused, 1 for a start that fails on the database. One
// QProcess is reused, which works only because each run is waited for before the next start.
void ServiceE2eTest::refusesNonLoopbackAndBadArguments()
{
    QProcess p;
    p.start(QStringLiteral(DORVANIK_SERVICE_BINARY),
            {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:1")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("--allow-non-loopback"));
    p.start(QStringLiteral(DORVANIK_SERVICE_BINARY),
            {QStringLiteral("--db"), QStringLiteral("/nonexistent/x.sqlite"), QStringLiteral("--listen"),
             QStringLiteral("127.0.0.1:1")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 1);
    // An address without a port is refused as an argument rather than completed with a default.
    p.start(QStringLiteral(DORVANIK_SERVICE_BINARY),
            {QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    // Help names the bound of the page cache in bytes, not only in pages.
    p.start(QStringLiteral(DORVANIK_SERVICE_BINARY), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains(" MiB of pages and keys"));
}

void ServiceE2eTest::stopsCleanlyOnSigterm()
{
    QProcess second;
    const int port = dorvanik::test::free_port();
    // Names the database explicitly, whereas the shared service has to find it by itself; both
    // ways of starting are thus covered.
    QVERIFY(start(second, port, {QStringLiteral("--db"), QStringLiteral(DORVANIK_SERVICE_DATABASE)}));
    // A keep-alive client holding a connection open must not keep it from stopping.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connects without sending anything and stays open until after the service has ended, so a
    // shutdown that waited for its clients would run into the 10-second limit below.
    QCOMPARE(::connect(held, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(10000));
    // A process killed by the signal would be reported as CrashExit. NormalExit with code 0 means
    // that the service caught SIGTERM and ended on its own.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    ::close(held);
}

void ServiceE2eTest::slowAndIdleClientsDoNotStallSearches()
{
    // 1,000 kept-alive connections sitting idle after a request, and 1,000 clients sending a
    // request line one byte a second: a search from someone else is still answered at once, the
    // trickling clients are closed at the header deadline (5 s) however steadily they send, and
    // the idle ones at the keep-alive limit.
    constexpr int clients = 1000;
    rlimit files{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
    // Raises the soft limit to 3,000 at most, never above the hard limit and never below what it
    // was: 1,024 with a large hard limit becomes 3,000, while 65,536 stays.
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 3 * clients));
    // Has to come before the service is started, because a child process inherits the limit and
    // needs a descriptor for each of these connections too.
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &files) == 0);
    // The test holds 2,000 sockets at once and needs some room for pipes, libraries and the
    // searches, hence 2,100 as the minimum.
    QVERIFY2(files.rlim_cur >= 2 * clients + 100, "the open file limit is too low for this test");

    QProcess service;
    const int port = dorvanik::test::free_port();
    QVERIFY(start(service, port, {QStringLiteral("--db"), QStringLiteral(DORVANIK_SERVICE_DATABASE)}));
    auto close_all = [](std::vector<int>& fds) {
        for (const int fd : fds) {
            // Slow clients that the server has closed are already marked -1 by then.
            if (fd >= 0) {
                ::close(fd);
            }
        }
        fds.clear();
    };

    std::vector<int> idle;
    const std::string languages = "GET /dorvanik/getLanguages.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < clients; ++i) {
        const int fd = dorvanik::test::connect_loopback(port);
        QVERIFY(fd >= 0);
        idle.push_back(fd);
        QCOMPARE(::send(fd, languages.data(), languages.size(), MSG_NOSIGNAL),
                 static_cast<ssize_t>(languages.size()));
    }
    // Each reads its whole answer (the connection stays open), then sits idle.
    for (const int fd : idle) {
        std::string received;
        // Reads up to the closing tag, not to the end of the stream, because the connection stays
        // open. Nothing may be left unread: the last check on these sockets takes received bytes
        // for a failure.
        while (received.find("</html>") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            QVERIFY(::poll(&p, 1, 10000) == 1);
            char buffer[16384];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            QVERIFY(n > 0);
            received.append(buffer, static_cast<std::size_t>(n));
        }
        QVERIFY(received.rfind("HTTP/1.1 200", 0) == 0);
    }

    const std::string request_line =
        "GET /dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&code=2016 "
        "HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> slow;
    // Runs parallel to slow: sent[i] is both the count of bytes sent by slow[i] and the position
    // of its next one.
    std::vector<std::size_t> sent(clients, 0);
    for (int i = 0; i < clients; ++i) {
        const int fd = dorvanik::test::connect_loopback(port);
        QVERIFY(fd >= 0);
        slow.push_back(fd);
    }
    const auto started = std::chrono::steady_clock::now();
    auto seconds_since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    double worst_search_ms = 0;
    int searches = 0;
    std::size_t slow_open = slow.size();
    double last_slow_closed = 0;
    // A byte a second to every slow client still open, a search each second, until the server
    // has closed them all (or far past any deadline, which fails below).
    while (slow_open > 0 && seconds_since(started) < 30) {
        for (std::size_t i = 0; i < slow.size(); ++i) {
            // The final byte is held back, so the request is never complete and any answer to it
            // would be wrong. A failed send leaves the count alone; the poll further down finds
            // out about the close.
            if (slow[i] >= 0 && sent[i] < request_line.size() - 1 &&
                ::send(slow[i], request_line.data() + sent[i], 1, MSG_NOSIGNAL) == 1) {
                ++sent[i];
            }
        }
        const auto asked = std::chrono::steady_clock::now();
        // Uses a connection of its own, so the measured time includes being accepted while the
        // other clients are connected.
        const auto r = dorvanik::test::get(
            port, "/dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&code=2016");
        const double ms = seconds_since(asked) * 1000;
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.find("data-result=\"hit\"") != std::string::npos);
        worst_search_ms = std::max(worst_search_ms, ms);
        ++searches;
        // Wait a second for the server to close slow clients, noting each as it goes.
        const auto second = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < second && slow_open > 0) {
            // Rebuilt on each pass so that fds[i] still belongs to slow[i]. Entries of -1 stay in
            // place, as poll skips negative descriptors and reports no events for them.
            std::vector<pollfd> fds;
            for (const int fd : slow) {
                fds.push_back(pollfd{fd, POLLIN, 0});
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                second - std::chrono::steady_clock::now());
            // The remaining time is clamped to 0 because a negative timeout would make poll wait
            // without end. With nothing to report the pass ends, and the next byte and search
            // follow.
            if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(0, left.count()))) <= 0) {
                break;
            }
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (slow[i] >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                    char buffer[4096];
                    const ssize_t n = ::recv(slow[i], buffer, sizeof buffer, 0);
                    // Readable is expected to mean closed here: recv gives 0 or an error. Bytes
                    // would be an answer to an unfinished request.
                    QVERIFY2(n <= 0, "a slow client got an answer to a request it never finished");
                    ::close(slow[i]);
                    // Keeps the index in place for sent and fds while taking the client out of
                    // further sends and polls; the counter beside it is what ends both loops.
                    slow[i] = -1;
                    --slow_open;
                    last_slow_closed = seconds_since(started);
                }
            }
        }
    }
    qInfo("%d searches answered while the slow clients held on; slowest %.1f ms", searches, worst_search_ms);
    qInfo("slow clients closed by %.1f s after their first byte, having sent up to %zu bytes",
          last_slow_closed, *std::max_element(sent.begin(), sent.end()));
    // Still above zero if the loop gave up after 30 seconds, that is, if steady trickling kept
    // some connections alive.
    QCOMPARE(slow_open, std::size_t{0});
    QVERIFY(searches >= 3); // some searches ran while they were all connected
    // The bound lies below the 5-second header deadline, so a search that had to wait until the
    // slow clients were dropped would exceed it.
    QVERIFY2(worst_search_ms < 3000, "a search stalled behind the slow clients");

    // By now the idle connections have passed the keep-alive limit too: each is closed.
    for (const int fd : idle) {
        pollfd p{fd, POLLIN, 0};
        // Each idle connection gets up to 10 seconds to become readable. As its answer was read in
        // full earlier, the only thing left to arrive is the close.
        QVERIFY(::poll(&p, 1, 10000) == 1);
        char buffer[64];
        QVERIFY(::recv(fd, buffer, sizeof buffer, 0) <= 0);
    }
    close_all(idle);
    close_all(slow);
    ::kill(static_cast<pid_t>(service.processId()), SIGTERM);
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(service.exitCode(), 0);
}

// A direction's phrases and a to-Pashto direction's suggestions are made by the first search that
// needs them: a fresh service asked for them in many directions by many clients at once answers
// each as it answers once they are made.
void ServiceE2eTest::firstSearchesOfDirectionsAtOnce()
{
    const int port = dorvanik::test::free_port();
    QProcess fresh;
    QVERIFY2(start(fresh, port, {QStringLiteral("--cache-pages"), QStringLiteral("0")}),
             "the service did not start");
    std::vector<std::string> targets;
    for (const char* lang : {"English", "German", "French", "Spanish", "Russian", "Turkish"}) {
        for (const char* word : {"hous", "watr", "the", "water", "%D8%A7%D9%88%D8%A8%D9%87"}) {
            targets.push_back(std::string("/dorvanik/searchDesktop.php?word=") + word + "&lang=" + lang +
                              "ToPashto&code=1234");
            targets.push_back(std::string("/dorvanik/searchDesktop.php?word=") + word + "&lang=PashtoTo" +
                              lang + "&code=1234");
        }
    }
    constexpr int clients = 8;
    std::latch start_together(clients);
    std::vector<std::vector<dorvanik::test::RawResponse>> got(clients);
    {
        std::vector<std::jthread> askers;
        for (int n = 0; n < clients; ++n) {
            askers.emplace_back([&, n] {
                auto& mine = got[static_cast<std::size_t>(n)];
                mine.resize(targets.size());
                start_together.arrive_and_wait();
                // Each client in an order of its own, so that each index is asked by several at once.
                for (std::size_t k = 0; k < targets.size(); ++k) {
                    const std::size_t t = (k * 7 + static_cast<std::size_t>(n) * 3) % targets.size();
                    mine[t] = dorvanik::test::get(port, targets[t]);
                }
            });
        }
    }
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const auto once_made = dorvanik::test::get(port, targets[t]);
        QCOMPARE(once_made.status, 200);
        for (const auto& mine : got) {
            QVERIFY2(mine[t].status == 200 && mine[t].body == once_made.body, targets[t].c_str());
        }
    }
    ::kill(static_cast<pid_t>(fresh.processId()), SIGTERM);
    QVERIFY(fresh.waitForFinished(10000));
    QCOMPARE(fresh.exitCode(), 0);
}

// Runs the test slots with a QCoreApplication, so no display is needed. The moc output is included
// below the class because Q_OBJECT stands in a source file, not in a header.
QTEST_GUILESS_MAIN(ServiceE2eTest)
#include "tst_service_e2e.moc"
