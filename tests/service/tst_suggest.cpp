// Nearest headwords: edit distance over the trie, against a plain reference computation.
#include "core/normalize.h"
#include "core/suggest.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// Checks the near and prefix searches of an index built in memory, so it needs neither a database
// nor an application object. The tables of nearest() and prefixes() share one short word list,
// which make_index() adds and then builds before the first search. matchesReferenceDistance()
// instead fills an index with random words and holds the hits of near() against a full distance
// matrix, both in number and in distance.
class SuggestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nearest_data();
    void nearest();
    void matchesReferenceDistance();
    void prefixes();
};

namespace {

dorvanik::SuggestionIndex make_index(const std::vector<std::string>& words)
{
    dorvanik::SuggestionIndex index;
    for (const auto& w : words) {
        index.add(dorvanik::to_u32(w), w, true);
    }
    index.build();
    return index;
}

// Optimal string alignment distance, the textbook way.
int reference_distance(const std::u32string& a, const std::u32string& b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b. The letters
    // are code points, so a Pashto letter counts as one edit although it takes two bytes in UTF-8.
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = static_cast<int>(i);
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two neighbouring letters swapped cost one edit. For "fridya" and "friday" the last
            // cell takes d[4][4] + 1 = 1, where substitutions alone would give 2. A swapped pair
            // is not edited again, so "ca" to "abc" is 3.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

const std::vector<std::string> words = {"friday", "monday", "house",  "houses", "horse", "mouse",
                                        "day",    "کور",    "کورونه", "ورځ",    "پشتی",  "پښتو"};

} // namespace

void SuggestTest::nearest_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("maxDistance");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("distance");
    QTest::newRow("swap") << QStringLiteral("fridya") << 1 << QStringLiteral("friday") << 1;
    QTest::newRow("missing letter") << QStringLiteral("hous") << 1 << QStringLiteral("house") << 1;
    QTest::newRow("extra letter") << QStringLiteral("hhouse") << 1 << QStringLiteral("house") << 1;
    QTest::newRow("two edits") << QStringLiteral("mondya") << 2 << QStringLiteral("monday") << 1;
    QTest::newRow("exact first") << QStringLiteral("horse") << 2 << QStringLiteral("horse") << 0;
    QTest::newRow("pashto") << QStringLiteral("کوور") << 1 << QStringLiteral("کور") << 1;
    // "پشتی" is also one substitution away and stands earlier in the list, so this row checks how
    // a tie at distance 1 is broken, not just the distance.
    QTest::newRow("stand-in letter before another slip")
        << QStringLiteral("پشتو") << 1 << QStringLiteral("پښتو") << 1;
    // The longest listed words have six letters and the query nine, so each is at least three
    // edits away. The empty first word makes nearest() expect no hits, and the -1 is not compared.
    QTest::newRow("nothing near") << QStringLiteral("xylophone") << 2 << QString() << -1;
}

void SuggestTest::nearest()
{
    QFETCH(QString, query);
    QFETCH(int, maxDistance);
    QFETCH(QString, first);
    QFETCH(int, distance);
    const auto index = make_index(words);
    const auto hits = index.near(dorvanik::to_u32(query.toStdString()), maxDistance, 5);
    if (first.isEmpty()) {
        QVERIFY(hits.empty());
        return;
    }
    QVERIFY(!hits.empty());
    QCOMPARE(QString::fromStdString(hits.front().word), first);
    QCOMPARE(hits.front().distance, distance);
}

void SuggestTest::matchesReferenceDistance()
{
    // Random words over a small alphabet, so that many are near each other.
    std::mt19937 random(42);
    const std::u32string alphabet = U"abcکور";
    auto word = [&] {
        std::u32string w;
        const auto length = 1 + random() % 7;
        for (std::size_t i = 0; i < length; ++i) {
            w.push_back(alphabet[random() % alphabet.size()]);
        }
        return w;
    };
    dorvanik::SuggestionIndex index;
    std::vector<std::u32string> all;
    for (int i = 0; i < 300; ++i) {
        all.push_back(word());
        index.add(all.back(), dorvanik::to_utf8(all.back()), true);
    }
    index.build();
    // unique() drops only neighbouring duplicates, hence the sort. Duplicates are certain to
    // matter: one-letter words have just six possible values.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end()); // the index keeps each key once
    for (int q = 0; q < 200; ++q) {
        const std::u32string query = word();
        // The limit is far above the 300 words added, so it cannot cut the hits and spoil the
        // count.
        const auto hits = index.near(query, 2, 10000);
        std::size_t expected = 0;
        for (const auto& w : all) {
            expected += reference_distance(query, w) <= 2 ? 1 : 0;
        }
        QCOMPARE(hits.size(), expected);
        for (const auto& h : hits) {
            QCOMPARE(h.distance, reference_distance(query, dorvanik::to_u32(h.word)));
        }
    }
}

void SuggestTest::prefixes()
{
    const auto index = make_index(words);
    const auto hits = index.with_prefix(dorvanik::to_u32("hous"), 5);
    QCOMPARE(hits.size(), std::size_t{2});
    QCOMPARE(hits[0].word, std::string("house")); // shortest first
    QCOMPARE(hits[1].word, std::string("houses"));
    QVERIFY(index.with_prefix(dorvanik::to_u32("house"), 5).size() == 1); // not the key itself
    QVERIFY(index.with_prefix(dorvanik::to_u32("zz"), 5).empty());
}

QTEST_APPLESS_MAIN(SuggestTest)
#include "tst_suggest.moc"
