// The core vocabulary: its reader on broken lines, the shipped records themselves, and what the
// importer makes of them in a database the store reads.
#include "core/normalize.h"
#include "core/schema.h"
#include "core/store.h"
#include "import/files.h"
#include "import/vocabulary.h"
#include "import/writer.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <set>
#include <string>

class VocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void malformedLineIsReportedWithItsNumber_data();
    void malformedLineIsReportedWithItsNumber();
    void wellFormedLinesAreRead();
    void shippedVocabularyIsWhole();
};

namespace {

const std::string header = "# english\tpos\tpashto\tnote\tgender\tplural\tforms\n";
const std::string good = "water\tn\tاوبه\t\tf\t\t\n";

} // namespace

void VocabularyTest::malformedLineIsReportedWithItsNumber_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("six columns") << QByteArray("book\tn\tکتاب\t\tm\t\n")
                                 << QStringLiteral("6 columns, not 7");
    QTest::newRow("eight columns") << QByteArray("book\tn\tکتاب\t\tm\t\t\tx\n")
                                   << QStringLiteral("8 columns");
    QTest::newRow("unknown part of speech")
        << QByteArray("book\tnoun\tکتاب\t\tm\t\t\n") << QStringLiteral("unknown part of speech");
    QTest::newRow("no translation") << QByteArray("book\tn\t\t\tm\t\t\n")
                                    << QStringLiteral("no Pashto translation");
    QTest::newRow("empty item") << QByteArray("book\tn\tکتاب||\t\tm\t\t\n") << QStringLiteral("empty item");
    QTest::newRow("latin translation")
        << QByteArray("book\tn\tketab\t\tm\t\t\n") << QStringLiteral("has no Pashto letter");
    QTest::newRow("latin plural") << QByteArray("book\tn\tکتاب\t\tm\tbooks\t\n")
                                  << QStringLiteral("plural item");
    QTest::newRow("gender") << QByteArray("book\tn\tکتاب\t\tx\t\t\n") << QStringLiteral("gender");
    QTest::newRow("five translations")
        << QByteArray("book\tn\tا|ب|پ|ت|ټ\t\t\t\t\n") << QStringLiteral("at most 4");
    QTest::newRow("no headword") << QByteArray(" \tn\tکتاب\t\t\t\t\n")
                                 << QStringLiteral("no English headword");
    QTest::newRow("invalid utf-8") << QByteArray("book\tn\t\xD9\t\t\t\t\n") << QStringLiteral("UTF-8");
    QTest::newRow("control character")
        << QByteArray("bo\x01ok\tn\tکتاب\t\t\t\t\n") << QStringLiteral("control character");
}

void VocabularyTest::malformedLineIsReportedWithItsNumber()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, why);
    // Line 1 the header, 2 a good record, 3 the broken one, 4 a good one after it.
    const std::string text = header + good + line.toStdString() + "eat\tv\tخوړل\t\t\t\t\n";
    const auto book = dorvanik::vocabulary::parse(text);
    QCOMPARE(book.problems.size(), std::size_t(1));
    QCOMPARE(book.problems.front().line, 3);
    QVERIFY2(QString::fromStdString(book.problems.front().message).contains(why),
             book.problems.front().message.c_str());
    // The lines around it are still read.
    QCOMPARE(book.records.size(), std::size_t(2));
    QCOMPARE(book.records.back().line, 4);
}

void VocabularyTest::wellFormedLinesAreRead()
{
    // A byte order mark, CRLF line ends, comments, blank lines and blanks around items are
    // what editors leave; none of them is an error.
    const std::string text = "\xEF\xBB\xBF" + header +
                             "\r\n"
                             "woman\tn\tښځه | مېرمن\t\tf\tښځې\tښځې\r\n"
                             "# a comment\n"
                             "bank\tn\tغاړه\tof a river\tf\t\t";
    const auto book = dorvanik::vocabulary::parse(text);
    QVERIFY(book.problems.empty());
    QCOMPARE(book.records.size(), std::size_t(2));
    const auto& woman = book.records[0];
    QCOMPARE(woman.line, 3);
    QCOMPARE(woman.pashto, (std::vector<std::string>{"ښځه", "مېرمن"}));
    QCOMPARE(woman.plural, std::vector<std::string>{"ښځې"});
    QCOMPARE(dorvanik::vocabulary::gloss(woman), std::string("noun (f.)"));
    QCOMPARE(dorvanik::vocabulary::gloss(book.records[1]), std::string("noun (f.); of a river"));
}

void VocabularyTest::shippedVocabularyIsWhole()
{
    const auto text = dorvanik::files::read(DORVANIK_VOCABULARY);
    QVERIFY(text.has_value());
    const auto book = dorvanik::vocabulary::parse(*text);
    for (const auto& p : book.problems) {
        qWarning("core-en-ps.tsv:%d: %s", p.line, p.message.c_str());
    }
    QVERIFY(book.problems.empty());
    QVERIFY(book.records.size() >= 3000);
    // The words a learner looks up first are there, both ways round.
    std::set<std::string> english;
    std::set<std::string> pashto;
    for (const auto& r : book.records) {
        english.insert(r.english);
        pashto.insert(r.pashto.begin(), r.pashto.end());
    }
    for (const char* w :
         {"water", "mother", "father", "book", "village", "good", "eat", "one", "the", "of"}) {
        QVERIFY2(english.count(w) == 1, w);
    }
    for (const char* w : {"اوبه", "مور", "پلار", "کتاب", "کلی", "ښه", "خوړل", "یو", "د"}) {
        QVERIFY2(pashto.count(w) == 1, w);
    }
    // Pashto letters, not their Persian or Arabic stand-ins.
    for (const auto& w : pashto) {
        for (const char* stand_in : {"\u06AF", "\u0643", "\u0649"}) {
            QVERIFY2(w.find(stand_in) == std::string::npos, w.c_str());
        }
    }
}

QTEST_GUILESS_MAIN(VocabularyTest)
#include "tst_vocabulary.moc"
