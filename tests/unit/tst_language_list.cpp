// The language menus' rules: access keys, the lines of a language list, and which pages are lists.
#include "core/LanguageList.h"
#include "core/SearchAddress.h"
#include "core/TextLines.h"

#include <QTest>

using namespace dorvanik;

// Checks the text rules behind the language menus: withAccessKeys() gives captions their
// ampersands, languageName() takes a caption back to the name that is sent, splitLines() cuts a
// list into lines, and isLanguageListPage() tells a list from other pages. They all work on plain
// strings, so no menu or window is built.
class TestLanguageList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accessKeys_data();
    void accessKeys();
    void lines_data();
    void lines();
    void languageListPage_data();
    void languageListPage();
};

void TestLanguageList::accessKeys_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expected");

    const auto list = [](std::initializer_list<const char*> items) {
        // Decodes the items as UTF-8, which the rows written as \x bytes rely on.
        QStringList l;
        for (const char* item : items)
            l += QString::fromUtf8(item);
        return l;
    };
    QTest::newRow("first letters") << list({"Arabic", "English", "German"})
                                   << list({"&Arabic", "&English", "&German"});
    // Dari has taken D, so Deutsch moves on to its next letter, E.
    QTest::newRow("same first letter") << list({"Dari", "Deutsch"}) << list({"&Dari", "D&eutsch"});
    // d and D are the same key. The last item has just the letter e, which is taken, so it gets
    // none.
    QTest::newRow("case is ignored") << list({"dari", "Deutsch", "e"}) << list({"&dari", "D&eutsch", "e"});
    // 12 finds 1 taken and uses 2, which leaves A2 with neither A nor 2.
    QTest::newRow("digits") << list({"1st", "12", "A1", "A2"}) << list({"&1st", "1&2", "&A1", "A2"});
    // Keys already marked are reserved before new ones are given out; otherwise Dari would take D
    // first.
    QTest::newRow("a later own key is kept") << list({"Dari", "&Deutsch"}) << list({"D&ari", "&Deutsch"});
    // Of two equal marks the first stays, and the second is removed before a new letter is chosen.
    QTest::newRow("a repeated own key is moved")
        << list({"&Dari", "&Deutsch"}) << list({"&Dari", "D&eutsch"});
    // The result can be passed in again without keys moving about.
    QTest::newRow("opening again changes nothing")
        << list({"&Dari", "D&eutsch"}) << list({"&Dari", "D&eutsch"});
    QTest::newRow("more items than free keys")
        << list({"ab", "ba", "a", "B", "ab"}) << list({"&ab", "&ba", "a", "B", "ab"});
    // The Pashto caption gets no key. In the other one É is passed over and t is the first usable
    // letter.
    QTest::newRow("only A-Z and digits") << list({"\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88", "\xC3\x89tat"})
                                         << list({"\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88", "\xC3\x89&tat"});
    QTest::newRow("empty and separator lines")
        << list({"", "-", "English", "-"}) << list({"", "-", "&English", "-"});
    // A doubled ampersand stands for the character itself, so the caption still needs a key and
    // gets R; Rock then falls back to O.
    QTest::newRow("a literal ampersand is no key") << list({"R&&B", "Rock"}) << list({"&R&&B", "R&ock"});
    QTest::newRow("duplicates") << list({"English", "English"}) << list({"&English", "E&nglish"});
}

void TestLanguageList::accessKeys()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expected);
    const QStringList keyed = withAccessKeys(captions);
    QCOMPARE(keyed, expected);
    // The name a search sends is the caption again.
    for (qsizetype i = 0; i < keyed.size(); ++i) {
        // Captions that came with an ampersand are left out; for the others the added key must not
        // change the name.
        if (!captions.at(i).contains(u'&'))
            QCOMPARE(languageName(keyed.at(i)), languageName(captions.at(i)));
    }
}

void TestLanguageList::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one name") << QStringLiteral("English") << QStringList{QStringLiteral("English")};
    // CR followed by LF counts as one break, or an empty line would appear after Arabic.
    QTest::newRow("CR LF, CR and LF") << QStringLiteral("Arabic\r\nEnglish\rGerman\nDari")
                                      << QStringList{QStringLiteral("Arabic"), QStringLiteral("English"),
                                                     QStringLiteral("German"), QStringLiteral("Dari")};
    QTest::newRow("a trailing break opens no line")
        << QStringLiteral("Arabic\r\nEnglish\r\n")
        << QStringList{QStringLiteral("Arabic"), QStringLiteral("English")};
    // In this order LF ends a and CR ends an empty line, so three lines result.
    QTest::newRow("LF CR is two breaks")
        << QStringLiteral("a\n\rb") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    // The first LF ends an empty line and the last one ends the line with the hyphen, so four
    // lines remain, blanks included.
    QTest::newRow("empty lines and blanks stay")
        << QStringLiteral("\n English \n\n-\n")
        << QStringList{QString(), QStringLiteral(" English "), QString(), QStringLiteral("-")};
}

void TestLanguageList::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(splitLines(text), expected);
}

void TestLanguageList::languageListPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("list") << QStringLiteral("Languages\nEnglish\nGerman") << true;
    // A page counts as a list when "English" occurs anywhere in it, whatever the case, and so even
    // inside a longer word.
    QTest::newRow("any case") << QStringLiteral("eNgLiSh") << true;
    QTest::newRow("inside a word") << QStringLiteral("Englishes") << true;
    QTest::newRow("error page") << QStringLiteral("This site can't be reached") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLanguageList::languageListPage()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(isLanguageListPage(text), expected);
}

// The functions tested here need no application object, so none is created.
QTEST_APPLESS_MAIN(TestLanguageList)
#include "tst_language_list.moc"
