// The headwords that begin with a typed prefix, as the client's list under a word field asks for
// them: both directions, folded like searches, at most ten, best first, and bad questions refused.
#include "core/schema.h"
#include "core/service.h"
#include "core/store.h"
#include "import/writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class PrefixWordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wordsBeginningWith_data();
    void wordsBeginningWith();
    void badQuestions_data();
    void badQuestions();
    void answerIsCacheableJson();

private:
    dorvanik::Response ask(const QByteArray& target, std::string_view method = "GET") const;

    QTemporaryDir dir_;
    std::unique_ptr<dorvanik::Store> store_;
    std::unique_ptr<dorvanik::Service> service_;
};

namespace {

QByteArray suggest(const QByteArray& prefix, const QByteArray& lang)
{
    return "/dorvanik/suggest.php?prefix=" + prefix + "&lang=" + lang;
}

} // namespace

void PrefixWordsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    const std::string path = dir_.filePath(QStringLiteral("prefix.sqlite")).toStdString();
    dorvanik::DbWriter db;
    const auto created = db.create(path);
    QVERIFY2(created, created.error_message().c_str());
    db.set_language("en", "English", 0);
    db.set_language("de", "German", 1);
    const auto core = db.source("dorvanik-vocabulary", dorvanik::schema::core_vocabulary_category, "CC0-1.0");
    const auto names = db.source("unicode-cldr-core", "CLDR language names", "Unicode-DFS-2016");
    const auto labels = db.source("gtk", "GTK interface terms", "LGPL-2.1+");
    const auto emoji = db.source("unicode-cldr-core", "CLDR emoji names", "Unicode-DFS-2016");
    // Stored before the core vocabulary, and alphabetically ahead of it: rank still puts it after.
    db.add_pair("en", "water buffalo", "مېښه", emoji);
    db.add_pair("en", "waterfall", "ځړوبی", names);
    db.add_pair("en", "Watt", "واټ", labels);
    db.add_pair("en", "watermelon", "هندوانه", names);
    db.add_pair("en", "water", "اوبه", core);
    db.add_pair("en", "watch", "ساعت", core);
    db.add_pair("en", "wait", "انتظار", core);
    db.add_pair("en", "say \"hi\" <now> \\ & go", "سلام", names);
    // Twelve of one rank: the first ten by key.
    for (const char* w : {"tap", "tail", "table", "tall", "tame", "tank", "take", "tale", "talk", "tape",
                          "target", "tablet"}) {
        db.add_pair("en", w, "ټ", names);
    }
    db.add_pair("en", "only to Pashto", "یوازې", names, dorvanik::schema::to_pashto);
    db.add_pair("de", "Küche", "پخلنځی", names);
    db.add_pair("en", "house", "کور", core);
    db.add_pair("en", "family", "کورنۍ", names);
    db.add_pair("en", "alive", "ژوندی", core);
    db.add_pair("en", "life", "ژوند", core);
    const auto finished = db.finish();
    QVERIFY2(finished, finished.error_message().c_str());
    auto opened = dorvanik::Store::open(path);
    QVERIFY2(opened, opened.error_message().c_str());
    store_ = std::move(*opened);
    service_ = std::make_unique<dorvanik::Service>(*store_, "127.0.0.1:8428");
}

dorvanik::Response PrefixWordsTest::ask(const QByteArray& target, std::string_view method) const
{
    const std::string t = target.toStdString();
    return service_->handle(dorvanik::Request{method, t, "127.0.0.1:8428"});
}

void PrefixWordsTest::wordsBeginningWith_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("prefix"); // as the answer gives it back
    QTest::addColumn<QStringList>("words");

    QTest::newRow("core vocabulary first, then by rank, each rank in key order")
        << suggest("wat", "EnglishToPashto") << QStringLiteral("wat")
        << QStringList{QStringLiteral("watch"),     QStringLiteral("water"),
                       QStringLiteral("waterfall"), QStringLiteral("watermelon"),
                       QStringLiteral("Watt"),      QStringLiteral("water buffalo")};
    QTest::newRow("the headword equal to the prefix first")
        << suggest("water", "EnglishToPashto") << QStringLiteral("water")
        << QStringList{QStringLiteral("water"), QStringLiteral("waterfall"), QStringLiteral("watermelon"),
                       QStringLiteral("water buffalo")};
    QTest::newRow("case folded, prefix given back as typed")
        << suggest("WATE", "EnglishToPashto") << QStringLiteral("WATE")
        << QStringList{QStringLiteral("water"), QStringLiteral("waterfall"), QStringLiteral("watermelon"),
                       QStringLiteral("water buffalo")};
    QTest::newRow("a blank inside the prefix")
        << suggest("water%20b", "EnglishToPashto") << QStringLiteral("water b")
        << QStringList{QStringLiteral("water buffalo")};
    QTest::newRow("at most ten") << suggest("ta", "EnglishToPashto") << QStringLiteral("ta")
                                 << QStringList{QStringLiteral("table"), QStringLiteral("tablet"),
                                                QStringLiteral("tail"),  QStringLiteral("take"),
                                                QStringLiteral("tale"),  QStringLiteral("talk"),
                                                QStringLiteral("tall"),  QStringLiteral("tame"),
                                                QStringLiteral("tank"),  QStringLiteral("tap")};
    QTest::newRow("accents folded") << suggest("kuc", "GermanToPashto") << QStringLiteral("kuc")
                                    << QStringList{QStringLiteral("Küche")};
    QTest::newRow("another direction's words are not offered")
        << suggest("wat", "GermanToPashto") << QStringLiteral("wat") << QStringList{};
    QTest::newRow("nothing begins with it")
        << suggest("xyz", "EnglishToPashto") << QStringLiteral("xyz") << QStringList{};
    QTest::newRow("punctuation alone")
        << suggest("%3F%3F", "EnglishToPashto") << QStringLiteral("??") << QStringList{};
    QTest::newRow("markup and quotes come back as text")
        << suggest("say", "EnglishToPashto") << QStringLiteral("say")
        << QStringList{QStringLiteral("say \"hi\" <now> \\ & go")};
    // From Pashto the core vocabulary goes first too: کور before کورنۍ also by key, ژوند before
    // ژوندی by key, both core.
    QTest::newRow("from Pashto") << suggest("%DA%A9%D9%88", "PashtoToEnglish") << QStringLiteral("کو")
                                 << QStringList{QStringLiteral("کور"), QStringLiteral("کورنۍ")};
    QTest::newRow("from Pashto, Arabic kaf typed for keheh")
        << suggest("%D9%83%D9%88%D8%B1", "PashtoToEnglish") << QStringLiteral("كور")
        << QStringList{QStringLiteral("کور"), QStringLiteral("کورنۍ")};
    QTest::newRow("from Pashto, Arabic yeh typed for Farsi yeh")
        << suggest("%DA%98%D9%88%D9%86%D8%AF%D9%8A", "PashtoToEnglish") << QStringLiteral("ژوندي")
        << QStringList{QStringLiteral("ژوندی")};
    QTest::newRow("from Pashto, tatweel dropped")
        << suggest("%DA%98%D9%88%D9%80%D9%86", "PashtoToEnglish") << QStringLiteral("ژوـن")
        << QStringList{QStringLiteral("ژوند"), QStringLiteral("ژوندی")};
    QTest::newRow("from Pashto: a pair for one direction only is not offered back")
        << suggest("%DB%8C%D9%88", "PashtoToEnglish") << QStringLiteral("یو") << QStringList{};
}

void PrefixWordsTest::wordsBeginningWith()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, prefix);
    QFETCH(QStringList, words);
    const dorvanik::Response r = ask(target);
    QCOMPARE(r.status, 200);
    QJsonParseError error{};
    const QJsonDocument answer = QJsonDocument::fromJson(QByteArray::fromStdString(r.body), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(answer.object().value(QStringLiteral("prefix")).toString(), prefix);
    QStringList got;
    for (const auto& w : answer.object().value(QStringLiteral("words")).toArray()) {
        got << w.toString();
    }
    QCOMPARE(got, words);
}

void PrefixWordsTest::badQuestions_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::newRow("no prefix") << QByteArray("/dorvanik/suggest.php?lang=EnglishToPashto")
                               << QByteArray("GET") << 400;
    QTest::newRow("empty prefix") << suggest("", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("no lang") << QByteArray("/dorvanik/suggest.php?prefix=wat") << QByteArray("GET") << 400;
    QTest::newRow("unknown lang") << suggest("wat", "KlingonToPashto") << QByteArray("GET") << 400;
    QTest::newRow("lang of no direction") << suggest("wat", "English") << QByteArray("GET") << 400;
    QTest::newRow("bad escape") << suggest("%zz", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("invalid UTF-8") << suggest("%C3%28", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("lone surrogate") << suggest("%ED%A0%80", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("overlong form") << suggest("%C0%AF", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("control") << suggest("w%01", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("NUL") << suggest("w%00", "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("bad escape in lang") << suggest("wat", "English%zzToPashto") << QByteArray("GET") << 400;
    QTest::newRow("longer than any word")
        << suggest(QByteArray(101, 'w'), "EnglishToPashto") << QByteArray("GET") << 400;
    QTest::newRow("a method other than GET and HEAD")
        << suggest("wat", "EnglishToPashto") << QByteArray("POST") << 405;
}

void PrefixWordsTest::badQuestions()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    const std::string m = method.toStdString();
    const dorvanik::Response r = ask(target, m);
    QCOMPARE(r.status, status);
    // A refusal of the question says why in JSON, as the address promises.
    if (status == 400) {
        QCOMPARE(QByteArray::fromStdString(r.content_type), QByteArray("application/json; charset=utf-8"));
        QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
                    .object()
                    .contains(QStringLiteral("error")));
    }
}

void PrefixWordsTest::answerIsCacheableJson()
{
    const dorvanik::Response r = ask(suggest("wat", "EnglishToPashto"));
    QCOMPARE(QByteArray::fromStdString(r.content_type), QByteArray("application/json; charset=utf-8"));
    QVERIFY(r.cache_control.starts_with("max-age="));
    // A refusal says why, in JSON too, and is not kept.
    const dorvanik::Response refused = ask(suggest("", "EnglishToPashto"));
    QCOMPARE(QByteArray::fromStdString(refused.content_type), QByteArray("application/json; charset=utf-8"));
    QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(refused.body))
                .object()
                .value(QStringLiteral("error"))
                .isString());
    QCOMPARE(refused.cache_control, std::string_view("no-cache"));
}

QTEST_GUILESS_MAIN(PrefixWordsTest)
#include "tst_prefix_words.moc"
