// The copied-word rule, the direction a copied word is looked up in, and the popup's place on the
// screen.
#include "core/CopiedWord.h"

#include <QTest>

using namespace dorvanik;

// Each test slot runs once per row of its _data twin. copiedText and direction both go through
// readCopiedText: the first checks trimming and the word rule, the second the dictionary chosen,
// with the other two results checked along the way.
class TestCopiedWord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiedText_data();
    void copiedText();
    void direction_data();
    void direction();
    void placement_data();
    void placement();
    void secretMark_data();
    void secretMark();
};

// What a copy offers beside its text as the password managers' hint, and whether that makes it a
// secret.
void TestCopiedWord::secretMark_data()
{
    QTest::addColumn<QByteArray>("hint");
    QTest::addColumn<bool>("secret");

    QTest::newRow("secret") << QByteArray("secret") << true;
    // A line break at the end is dropped before the comparison, so a hint written with one still
    // counts.
    QTest::newRow("secret with a line break") << QByteArray("secret\n") << true;
    QTest::newRow("no hint offered") << QByteArray() << false;
    QTest::newRow("another value") << QByteArray("public") << false;
    // The hint must equal the mark as a whole; finding it somewhere inside is not enough.
    QTest::newRow("secret inside a longer value") << QByteArray("not secret") << false;
}

void TestCopiedWord::secretMark()
{
    QFETCH(QByteArray, hint);
    QFETCH(bool, secret);
    QCOMPARE(isMarkedSecret(hint), secret);
}

void TestCopiedWord::copiedText_data()
{
    QTest::addColumn<QString>("clipboard");
    // False when just the start of the clipboard's text was read, so that the text may go on after
    // what is given.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("lastCopied");
    QTest::addColumn<bool>("isWord");

    const QString hello = QStringLiteral("hello");
    QTest::newRow("hello") << hello << true << hello << true;
    QTest::newRow("blanks around") << QStringLiteral("  hello  ") << true << hello << true;
    QTest::newRow("trailing line break") << QStringLiteral("hello\r\n") << true << hello << true;
    // Control characters go from both ends together with blanks. QString::trimmed() would not do
    // here, as it leaves \x01 in place.
    QTest::newRow("control characters around") << QStringLiteral("\x01\thello\x1f") << true << hello << true;
    // Inside the text, U+0020 is what parts words. A tab or a line break there is kept and leaves
    // the text one word, although both are dropped at the ends.
    QTest::newRow("tab inside is no blank")
        << QStringLiteral("hello\tworld") << true << QStringLiteral("hello\tworld") << true;
    QTest::newRow("line break inside is no blank")
        << QStringLiteral("hello\nworld") << true << QStringLiteral("hello\nworld") << true;
    QTest::newRow("blank inside") << QStringLiteral("hello world") << true << QStringLiteral("hello world")
                                  << false;
    // Trimming leaves nothing, and empty text is no word.
    QTest::newRow("only blanks and line breaks") << QStringLiteral(" \r\n \t ") << true << QString() << false;
    QTest::newRow("empty") << QString() << true << QString() << false;
    // U+00A0 is neither trimmed nor taken for a blank, another difference from QString::trimmed(),
    // which would remove it.
    QTest::newRow("no-break space is kept and no blank")
        << QStringLiteral("\u00A0hello") << true << QStringLiteral("\u00A0hello") << true;
    QTest::newRow("a Pashto word") << QStringLiteral("\u06A9\u062A\u0627\u0628\n") << true
                                   << QStringLiteral("\u06A9\u062A\u0627\u0628") << true;
    // A word is text without a blank; letters, digits and punctuation are not told apart at this
    // stage.
    QTest::newRow("a web address") << QStringLiteral("https://example.org/a?b=c&d") << true
                                   << QStringLiteral("https://example.org/a?b=c&d") << true;
    // The text is cut at the NUL before the word rule is applied, so the blank in " world" does
    // not count against it.
    QTest::newRow("a NUL ends the text")
        << QStringLiteral("hello") + QChar(0) + QStringLiteral(" world") << true << hello << true;
    QTest::newRow("a NUL first") << QString(QChar(0)) + hello << true << QString() << false;
    // The rest was not read and might hold a blank, so the text is kept as lastCopiedText but is
    // not taken for a word.
    QTest::newRow("only the start was read") << hello << false << hello << false;
    // The NUL marks the end of the text within the part that was read, so what follows it no
    // longer matters and "hello" is a word after all.
    QTest::newRow("only the start was read, NUL within it")
        << hello + QChar(0) + QStringLiteral("x") << false << hello << true;
}

void TestCopiedWord::copiedText()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, whole);
    QFETCH(QString, lastCopied);
    QFETCH(bool, isWord);
    const CopiedText copied = readCopiedText(clipboard, whole);
    QCOMPARE(copied.lastCopiedText, lastCopied);
    QCOMPARE(copied.isWord, isWord);
}

void TestCopiedWord::direction_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("isWord");
    QTest::addColumn<QString>("lang");

    const QString fromPashto = QStringLiteral("PashtoToEnglish");
    const QString toPashto = QStringLiteral("EnglishToPashto");
    const QString woman = QStringLiteral("\u069A\u0681\u0647"); // ښځه
    // EnglishToPashto is also the fallback. PashtoToEnglish needs at least one letter of the
    // Arabic script and no letter of another script, as the rows below show case by case.
    QTest::newRow("English word") << QStringLiteral("house") << QStringLiteral("house") << true << toPashto;
    QTest::newRow("Pashto word") << woman << woman << true << fromPashto;
    QTest::newRow("Pashto word with blanks and a line break")
        << QStringLiteral("  ") + woman + QStringLiteral("\r\n") << woman << true << fromPashto;
    QTest::newRow("Pashto letters only Pashto has")
        << QStringLiteral("\u067C\u0689\u0693\u0696\u06BC\u0685\u06CD\u06D0\u06AB\u064A")
        << QStringLiteral("\u067C\u0689\u0693\u0696\u06BC\u0685\u06CD\u06D0\u06AB\u064A") << true
        << fromPashto;
    // Vowel marks, and the tatweel, ZWNJ and right-to-left mark of the next rows, do not speak
    // against Pashto and stay in the word as copied.
    QTest::newRow("harakat") << QStringLiteral("\u06A9\u0650\u062A\u0627\u0628")
                             << QStringLiteral("\u06A9\u0650\u062A\u0627\u0628") << true << fromPashto;
    QTest::newRow("tatweel inside") << QStringLiteral("\u069A\u0640\u0681\u0647")
                                    << QStringLiteral("\u069A\u0640\u0681\u0647") << true << fromPashto;
    QTest::newRow("ZWNJ inside") << QStringLiteral("\u0645\u06CC\u200C\u0634\u064A")
                                 << QStringLiteral("\u0645\u06CC\u200C\u0634\u064A") << true << fromPashto;
    QTest::newRow("right-to-left mark before")
        << QStringLiteral("\u200F") + woman << QStringLiteral("\u200F") + woman << true << fromPashto;
    // U+FEFB is a ligature of lam and alef from the presentation forms, a block far from the basic
    // Arabic letters; a check of that basic block alone would miss it.
    QTest::newRow("presentation form")
        << QStringLiteral("\uFEFB") << QStringLiteral("\uFEFB") << true << fromPashto;
    // Punctuation stays in the word, as "house," does; the service leaves it out of the search.
    QTest::newRow("Arabic comma after")
        << woman + QStringLiteral("\u060C") << woman + QStringLiteral("\u060C") << true << fromPashto;
    QTest::newRow("Arabic question mark before")
        << QStringLiteral("\u061F") + woman << QStringLiteral("\u061F") + woman << true << fromPashto;
    QTest::newRow("guillemets around")
        << QStringLiteral("\u00AB") + woman + QStringLiteral("\u00BB")
        << QStringLiteral("\u00AB") + woman + QStringLiteral("\u00BB") << true << fromPashto;
    QTest::newRow("English comma after")
        << QStringLiteral("house,") << QStringLiteral("house,") << true << toPashto;
    QTest::newRow("Persian digits with a Pashto word")
        << QStringLiteral("\u06F2") + woman << QStringLiteral("\u06F2") + woman << true << fromPashto;
    // Digits do not decide the direction. Beside a Pashto word they leave it Pashto, as in the row
    // before; alone they hold no letter and get the fallback. Punctuation and the tatweel alone
    // behave the same.
    QTest::newRow("Persian digits alone")
        << QStringLiteral("\u06F1\u06F2\u06F3") << QStringLiteral("\u06F1\u06F2\u06F3") << true << toPashto;
    QTest::newRow("Arabic-Indic digits alone")
        << QStringLiteral("\u0663\u0664") << QStringLiteral("\u0663\u0664") << true << toPashto;
    QTest::newRow("Arabic punctuation alone")
        << QStringLiteral("\u060C\u061F") << QStringLiteral("\u060C\u061F") << true << toPashto;
    QTest::newRow("tatweel alone") << QStringLiteral("\u0640") << QStringLiteral("\u0640") << true
                                   << toPashto;
    // Letters of both scripts give the fallback, whichever comes first.
    QTest::newRow("Pashto then Latin")
        << woman + QStringLiteral("abc") << woman + QStringLiteral("abc") << true << toPashto;
    QTest::newRow("Latin then Pashto")
        << QStringLiteral("abc") + woman << QStringLiteral("abc") + woman << true << toPashto;
    QTest::newRow("Cyrillic word") << QStringLiteral("\u0441\u043B\u043E\u0432\u043E")
                                   << QStringLiteral("\u0441\u043B\u043E\u0432\u043E") << true << toPashto;
    QTest::newRow("Pashto words with a tab between")
        << woman + QStringLiteral("\t\u0633\u0693\u06CC") << woman + QStringLiteral("\t\u0633\u0693\u06CC")
        << true << fromPashto;
    // The direction is worked out even when the text is not a single word, so lang is filled
    // although isWord is false.
    QTest::newRow("two Pashto words") << woman + QStringLiteral(" \u0633\u0693\u06CC")
                                      << woman + QStringLiteral(" \u0633\u0693\u06CC") << false << fromPashto;
}

void TestCopiedWord::direction()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, word);
    QFETCH(bool, isWord);
    QFETCH(QString, lang);
    // The second argument is left to its default, which must mean text read whole: with false,
    // plain words without a NUL would come back with isWord false.
    const CopiedText copied = readCopiedText(clipboard);
    QCOMPARE(copied.lastCopiedText, word);
    QCOMPARE(copied.isWord, isWord);
    QCOMPARE(copied.lang, lang);
}

void TestCopiedWord::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("position");
    // The popup touches the right edge and stays 20 pixels above the bottom: 1920 - 322 = 1598
    // across, 1080 - 409 - 20 = 651 down.
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(1598, 651);
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QPoint(958, 595);
}

void TestCopiedWord::placement()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, position);
    // The popup's size is fixed at 322 x 409 for both rows; the expected positions are worked out
    // from it and change with it.
    QCOMPARE(popupPosition(screen, QSize(322, 409)), position);
}

// QSize and QPoint belong to Qt Core, so even the placement test runs without a display.
QTEST_GUILESS_MAIN(TestCopiedWord)
#include "tst_copied_word.moc"
