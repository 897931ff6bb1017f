// The copied-word rule and the popup's place on the screen.
#include "core/CopiedWord.h"

#include <QTest>

using namespace dorvanik;

// Checks two plain functions: readCopiedText(), which cleans clipboard text and decides whether it
// is a word to look up, and popupPosition(), which turns a screen size into the popup's corner.
// Neither test touches the real clipboard or screen; the rows supply both.
class TestCopiedWord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiedText_data();
    void copiedText();
    void placement_data();
    void placement();
};

void TestCopiedWord::copiedText_data()
{
    QTest::addColumn<QString>("clipboard");
    // False when the clipboard text was read in part, so that more may follow what is given.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("lastCopied");
    QTest::addColumn<bool>("isWord");

    const QString hello = QStringLiteral("hello");
    QTest::newRow("hello") << hello << true << hello << true;
    QTest::newRow("blanks around") << QStringLiteral("  hello  ") << true << hello << true;
    QTest::newRow("trailing line break") << QStringLiteral("hello\r\n") << true << hello << true;
    // Characters below U+0020 are stripped from the ends just like blanks, here U+0001, a tab and
    // U+001F.
    QTest::newRow("control characters around") << QStringLiteral("\x01\thello\x1f") << true << hello << true;
    // Inside the text a space alone makes it more than one word; a tab there is kept and does no
    // harm.
    QTest::newRow("tab inside is no blank")
        << QStringLiteral("hello\tworld") << true << QStringLiteral("hello\tworld") << true;
    QTest::newRow("line break inside is no blank")
        << QStringLiteral("hello\nworld") << true << QStringLiteral("hello\nworld") << true;
    QTest::newRow("blank inside") << QStringLiteral("hello world") << true << QStringLiteral("hello world")
                                  << false;
    QTest::newRow("only blanks and line breaks") << QStringLiteral(" \r\n \t ") << true << QString() << false;
    QTest::newRow("empty") << QString() << true << QString() << false;
    // The no-break space is neither stripped at the ends nor counted as a blank, unlike U+0020.
    QTest::newRow("no-break space is kept and no blank")
        << QStringLiteral("\u00A0hello") << true << QStringLiteral("\u00A0hello") << true;
    QTest::newRow("a Pashto word") << QStringLiteral("\u06A9\u062A\u0627\u0628\n") << true
                                   << QStringLiteral("\u06A9\u062A\u0627\u0628") << true;
    QTest::newRow("a web address") << QStringLiteral("https://example.org/a?b=c&d") << true
                                   << QStringLiteral("https://example.org/a?b=c&d") << true;
    // The text is cut at the NUL before blanks are looked for, so the one before world no longer
    // matters.
    QTest::newRow("a NUL ends the text")
        << QStringLiteral("hello") + QChar(0) + QStringLiteral(" world") << true << hello << true;
    QTest::newRow("a NUL first") << QString(QChar(0)) + hello << true << QString() << false;
    // The rest is unknown and might contain a blank, so the text is remembered but is no word.
    QTest::newRow("only the start was read") << hello << false << hello << false;
    // A NUL shows that the end was reached after all, so hello is complete and counts as a word.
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

void TestCopiedWord::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("position");
    // The popup touches the right edge and stays 20 above the bottom: 1920 - 322 = 1598 and 1080 -
    // 409 - 20 = 651.
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(1598, 651);
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QPoint(958, 595);
}

void TestCopiedWord::placement()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, position);
    // The popup's size is the same for all rows, so the screen alone changes the result.
    QCOMPARE(popupPosition(screen, QSize(322, 409)), position);
}

QTEST_GUILESS_MAIN(TestCopiedWord)
#include "tst_copied_word.moc"
