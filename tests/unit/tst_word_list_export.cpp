// The word list written as CSV and as flash card notes, the translation read from a search page,
// and the all-or-nothing write of the exported file.
#include "core/WordListExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace dorvanik;

Q_DECLARE_METATYPE(dorvanik::WordListRows)
Q_DECLARE_METATYPE(std::vector<dorvanik::FlashCard>)
Q_DECLARE_METATYPE(dorvanik::ExportFormat)

namespace {

// An RFC 4180 reader written apart from the writer: records of fields, quotes opened only at the
// start of a field.
QList<QStringList> readDelimited(const QString& text, QChar separator, const QString& lineEnd)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            fields.append(field);
            field.clear();
        } else if (text.mid(i, lineEnd.size()) == lineEnd) {
            fields.append(field);
            records.append(fields);
            fields.clear();
            field.clear();
            i += lineEnd.size() - 1;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty()) {
        records.append(fields + QStringList{field});
    }
    return records;
}

const QString kPashtoBook = QStringLiteral("\u06A9\u062A\u0627\u0628");     // کتاب
const QString kPashtoWater = QStringLiteral("\u0627\u0648\u0628\u0647");    // اوبه
const QString kPashtoLanguage = QStringLiteral("\u067E\u069A\u062A\u0648"); // پښتو
const QString kPashtoHouse = QStringLiteral("\u06A9\u0648\u0631");          // کور

QString searchPage(const QString& result, const QString& entries)
{
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title></head>"
               "<body data-result=\"%1\" data-lang=\"EnglishToPashto\"><h1>English &#8594; Pashto</h1>%2"
               "</body></html>")
        .arg(result, entries);
}

QString entry(const QString& headword, const QStringList& translations)
{
    QString html = QStringLiteral("<div class=\"entry\" data-id=\"7\"><p class=\"headword\" lang=\"en\" "
                                  "dir=\"ltr\">%1</p>")
                       .arg(headword);
    for (const QString& t : translations) {
        html += QStringLiteral("<p class=\"translation\" lang=\"ps\" dir=\"rtl\">%1</p>"
                               "<p class=\"gloss\" lang=\"en\" dir=\"ltr\">noun</p>")
                    .arg(t);
    }
    return html +
           QStringLiteral("<p class=\"actions\"><a class=\"add\" href=\"http://127.0.0.1:8428/dorvanik/"
                          "addToList-%1-EnglishToPashto\">Add to word list</a></p>"
                          "<p class=\"source\">core vocabulary</p></div>\n")
               .arg(headword);
}

} // namespace

class TestWordListExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void target_data();
    void target();
    void csv_data();
    void csv();
    void csvRoundTrip();
    void notes_data();
    void notes();
    void notesRoundTrip();
    void translation_data();
    void translation();
    void translationStopsAtItsDeadline();
    void save();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
};

void TestWordListExport::target_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<ExportFormat>("filter");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ExportFormat>("format");

    const auto csv = ExportFormat::Csv;
    const auto cards = ExportFormat::FlashCards;
    QTest::newRow("csv name, csv filter")
        << QStringLiteral("/d/w.csv") << csv << QStringLiteral("/d/w.csv") << csv;
    QTest::newRow("txt name wins over csv filter")
        << QStringLiteral("/d/w.txt") << csv << QStringLiteral("/d/w.txt") << cards;
    QTest::newRow("csv name wins over card filter")
        << QStringLiteral("/d/w.CSV") << cards << QStringLiteral("/d/w.CSV") << csv;
    QTest::newRow("no suffix takes the filter's")
        << QStringLiteral("/d/words") << cards << QStringLiteral("/d/words.txt") << cards;
    QTest::newRow("another suffix is kept, the filter's added")
        << QStringLiteral("/d/w.list") << csv << QStringLiteral("/d/w.list.csv") << csv;
    QTest::newRow("a folder named like a file")
        << QStringLiteral("/d.csv/w") << cards << QStringLiteral("/d.csv/w.txt") << cards;
}

void TestWordListExport::target()
{
    QFETCH(QString, chosen);
    QFETCH(ExportFormat, filter);
    QFETCH(QString, path);
    QFETCH(ExportFormat, format);
    QCOMPARE(exportTarget(chosen, filter), (ExportTarget{path, format}));
}

void TestWordListExport::csv_data()
{
    QTest::addColumn<WordListRows>("rows");
    QTest::addColumn<QByteArray>("expected");

    const QString e2p = QStringLiteral("EnglishToPashto");
    QTest::newRow("no entries") << WordListRows{} << QByteArray("Word,Dictionary\r\n");
    QTest::newRow("plain") << WordListRows{{QStringLiteral("book"), e2p}}
                           << QByteArray("Word,Dictionary\r\nbook,EnglishToPashto\r\n");
    QTest::newRow("Pashto, as UTF-8 without a mark")
        << WordListRows{{kPashtoBook, QStringLiteral("PashtoToEnglish")}}
        << QByteArray("Word,Dictionary\r\n\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8,PashtoToEnglish\r\n");
    QTest::newRow("hyphens stay bare") << WordListRows{{QStringLiteral("well-known"), e2p}}
                                       << QByteArray("Word,Dictionary\r\nwell-known,EnglishToPashto\r\n");
    QTest::newRow("comma") << WordListRows{{QStringLiteral("a,b"), e2p}}
                           << QByteArray("Word,Dictionary\r\n\"a,b\",EnglishToPashto\r\n");
    QTest::newRow("quote doubled") << WordListRows{{QStringLiteral("say \"hi\""), e2p}}
                                   << QByteArray("Word,Dictionary\r\n\"say \"\"hi\"\"\",EnglishToPashto\r\n");
    QTest::newRow("line feed") << WordListRows{{QStringLiteral("a\nb"), e2p}}
                               << QByteArray("Word,Dictionary\r\n\"a\nb\",EnglishToPashto\r\n");
    QTest::newRow("carriage return") << WordListRows{{QStringLiteral("a\rb"), e2p}}
                                     << QByteArray("Word,Dictionary\r\n\"a\rb\",EnglishToPashto\r\n");
    QTest::newRow("blanks kept") << WordListRows{{QStringLiteral(" ice cream "), e2p}}
                                 << QByteArray("Word,Dictionary\r\n ice cream ,EnglishToPashto\r\n");
    QTest::newRow("empty word") << WordListRows{{QString(), e2p}}
                                << QByteArray("Word,Dictionary\r\n,EnglishToPashto\r\n");
    // A spreadsheet runs a cell that begins so as a formula: a leading apostrophe keeps it text.
    QTest::newRow("planted formula")
        << WordListRows{{QStringLiteral("=HYPERLINK(\"http://evil.example/\",\"click\")"), e2p}}
        << QByteArray("Word,Dictionary\r\n\"'=HYPERLINK(\"\"http://evil.example/\"\",\"\"click\"\")\","
                      "EnglishToPashto\r\n");
    QTest::newRow("a headword that begins with a minus")
        << WordListRows{{QStringLiteral("-ness"), e2p}}
        << QByteArray("Word,Dictionary\r\n'-ness,EnglishToPashto\r\n");
    QTest::newRow("plus") << WordListRows{{QStringLiteral("+1"), e2p}}
                          << QByteArray("Word,Dictionary\r\n'+1,EnglishToPashto\r\n");
    QTest::newRow("at") << WordListRows{{QStringLiteral("@home"), e2p}}
                        << QByteArray("Word,Dictionary\r\n'@home,EnglishToPashto\r\n");
    QTest::newRow("tab first") << WordListRows{{QStringLiteral("\tx"), e2p}}
                               << QByteArray("Word,Dictionary\r\n'\tx,EnglishToPashto\r\n");
    QTest::newRow("carriage return first") << WordListRows{{QStringLiteral("\rx"), e2p}}
                                           << QByteArray("Word,Dictionary\r\n\"'\rx\",EnglishToPashto\r\n");
    QTest::newRow("equals inside stays") << WordListRows{{QStringLiteral("a=b"), e2p}}
                                         << QByteArray("Word,Dictionary\r\na=b,EnglishToPashto\r\n");
}

void TestWordListExport::csv()
{
    QFETCH(WordListRows, rows);
    QFETCH(QByteArray, expected);
    QCOMPARE(wordListCsv(rows), expected);
}

void TestWordListExport::csvRoundTrip()
{
    const WordListRows rows{
        {kPashtoLanguage, QStringLiteral("PashtoToEnglish")},
        {QStringLiteral("well-known"), QStringLiteral("EnglishToPashto")},
        {QStringLiteral("\"quoted\", and more"), QStringLiteral("EnglishToPashto")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("PashtoToGerman")},
        {QStringLiteral("\""), QStringLiteral("EnglishToPashto")},
        {kPashtoWater + QStringLiteral("-") + kPashtoHouse, QStringLiteral("PashtoToEnglish")},
    };
    const QList<QStringList> records =
        readDelimited(QString::fromUtf8(wordListCsv(rows)), u',', QStringLiteral("\r\n"));
    QCOMPARE(records.size(), qsizetype(rows.size() + 1));
    QCOMPARE(records.front(), (QStringList{QStringLiteral("Word"), QStringLiteral("Dictionary")}));
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(records[qsizetype(i) + 1], (QStringList{rows[i].word, rows[i].dictionary}));
    }
}

void TestWordListExport::notes_data()
{
    QTest::addColumn<std::vector<FlashCard>>("cards");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray header("#separator:tab\n#html:false\n");
    QTest::newRow("no cards") << std::vector<FlashCard>{} << header;
    QTest::newRow("plain") << std::vector<FlashCard>{{QStringLiteral("book"), kPashtoBook}}
                           << header + "book\t\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8\n";
    QTest::newRow("no translation") << std::vector<FlashCard>{{QStringLiteral("book"), QString()}}
                                    << header + "book\t\n";
    QTest::newRow("tab and line breaks become blanks")
        << std::vector<FlashCard>{{QStringLiteral("a\tb"), QStringLiteral("c\r\nd\ne\u2028f")}}
        << header + "a b\tc  d e f\n";
    QTest::newRow("a word that would be a comment")
        << std::vector<FlashCard>{{QStringLiteral("#tag"), QStringLiteral("x")}} << header + "\"#tag\"\tx\n";
    QTest::newRow("quotes") << std::vector<FlashCard>{{QStringLiteral("\"hi\""), QStringLiteral("say \"x\"")}}
                            << header + "\"\"\"hi\"\"\"\t\"say \"\"x\"\"\"\n";
    QTest::newRow("comma and hyphen stay bare")
        << std::vector<FlashCard>{{QStringLiteral("well-known"), QStringLiteral("a, b")}}
        << header + "well-known\ta, b\n";
    QTest::newRow("markup is text") << std::vector<FlashCard>{{QStringLiteral("<b>"),
                                                               QStringLiteral("&amp;")}}
                                    << header + "<b>\t&amp;\n";
    // The notes keep the text as it is, a formula's sign included, but no NUL and no endless field.
    QTest::newRow("NUL dropped") << std::vector<FlashCard>{{QStringLiteral("a"),
                                                            QString::fromUtf16(u"b\0c", 3)}}
                                 << header + "a\tbc\n";
    QTest::newRow("formula sign kept")
        << std::vector<FlashCard>{{QStringLiteral("-ness"), QStringLiteral("=x")}} << header + "-ness\t=x\n";
    QTest::newRow("long field cut") << std::vector<FlashCard>{{QStringLiteral("a"), QString(5000, u'x')}}
                                    << header + "a\t" + QByteArray(4000, 'x') + "\xE2\x80\xA6\n";
}

void TestWordListExport::notes()
{
    QFETCH(std::vector<FlashCard>, cards);
    QFETCH(QByteArray, expected);
    QCOMPARE(flashCardNotes(cards), expected);
}

void TestWordListExport::notesRoundTrip()
{
    const std::vector<FlashCard> cards{
        {kPashtoLanguage, QStringLiteral("Pashto")},
        {QStringLiteral("well-known"), kPashtoBook + QStringLiteral("; ") + kPashtoHouse},
        {QStringLiteral("\"quoted\", and more"), QString()},
        {QStringLiteral("#1"), QStringLiteral("one\ntwo")},
    };
    QString text = QString::fromUtf8(flashCardNotes(cards));
    const QString header = QStringLiteral("#separator:tab\n#html:false\n");
    QVERIFY(text.startsWith(header));
    text.remove(0, header.size());
    const QList<QStringList> records = readDelimited(text, u'\t', QStringLiteral("\n"));
    QCOMPARE(records.size(), qsizetype(cards.size()));
    for (size_t i = 0; i < cards.size(); ++i) {
        QString back = cards[i].back;
        back.replace(u'\n', u' ');
        QCOMPARE(records[qsizetype(i)], (QStringList{cards[i].front, back}));
    }
}

void TestWordListExport::translation_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a hit") << searchPage(QStringLiteral("hit"), entry(QStringLiteral("book"), {kPashtoBook}))
                           << kPashtoBook;
    QTest::newRow("three of more translations, in order")
        << searchPage(QStringLiteral("hit"),
                      entry(QStringLiteral("water"),
                            {kPashtoWater, QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}))
        << kPashtoWater + QStringLiteral("; b; c");
    QTest::newRow("the same translation once")
        << searchPage(
               QStringLiteral("hit"),
               entry(QStringLiteral("x"), {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}))
        << QStringLiteral("a; b");
    QTest::newRow("only the first entry")
        << searchPage(QStringLiteral("hit"), entry(QStringLiteral("house"), {kPashtoHouse}) +
                                                 entry(QStringLiteral("home"), {QStringLiteral("other")}))
        << kPashtoHouse;
    QTest::newRow("entities and inner markup")
        << searchPage(QStringLiteral("hit"),
                      entry(QStringLiteral("x"), {QStringLiteral("a &amp; b &lt;c&gt; "
                                                                 "&#1662;&#x67e; <b>bold</b>\n  x")}))
        << QStringLiteral("a & b <c> \u067E\u067E bold x");
    QTest::newRow("a bad character reference")
        << searchPage(QStringLiteral("hit"), entry(QStringLiteral("x"), {QStringLiteral("a&#0;b&#xD800;")}))
        << QStringLiteral("a\uFFFDb\uFFFD");
    QTest::newRow("a paragraph inside and a pre after")
        << searchPage(QStringLiteral("hit"),
                      QStringLiteral("<div class=\"entry\"><p class=\"translation\">a<p>b</p>c</p>"
                                     "<pre>d</pre></div>"))
        << QStringLiteral("a b c");
    QTest::newRow("a miss") << searchPage(QStringLiteral("miss"),
                                          QStringLiteral("<ul class=\"suggestions\"><li>"
                                                         "<a class=\"suggestion\">booking"
                                                         "</a></li></ul>"))
                            << QString();
    QTest::newRow("an error page") << searchPage(QStringLiteral("error"),
                                                 entry(QStringLiteral("x"), {QStringLiteral("y")}))
                                   << QString();
    QTest::newRow("no result mark") << QStringLiteral("<html><body>") +
                                           entry(QStringLiteral("x"), {QStringLiteral("y")})
                                    << QString();
    QTest::newRow("a translation outside an entry")
        << searchPage(QStringLiteral("hit"), QStringLiteral("<p class=\"translation\">stray</p>"))
        << QString();
    QTest::newRow("an entry that is no division")
        << searchPage(QStringLiteral("hit"), QStringLiteral("<p class=\"entry translation\">x</p>"))
        << QString();
    QTest::newRow("the class among others, single quotes")
        << searchPage(QStringLiteral("hit"),
                      QStringLiteral("<div class='big entry'><span class='main translation'>x</span></div>"))
        << QStringLiteral("x");
    QTest::newRow("a comment that looks like an entry")
        << searchPage(QStringLiteral("hit"),
                      QStringLiteral("<!-- <div class=\"entry\"><p class=\"translation\">no</p>"
                                     "</div> -->") +
                          entry(QStringLiteral("x"), {QStringLiteral("yes")}))
        << QStringLiteral("yes");
    QTest::newRow("cut off inside a translation")
        << QStringLiteral("<body data-result=\"hit\"><div class=\"entry\"><p class=\"translation\">a</p>"
                          "<p class=\"translation\">b")
        << QStringLiteral("a");
    QTest::newRow("cut off inside a tag")
        << QStringLiteral("<body data-result=\"hit\"><div class=\"entry\"><p class=\"tr") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("not HTML") << QStringLiteral("<<<>>> < / > &&&;") << QString();
    // Read in one pass however deep: elements of the translation's name nested 20,000 deep.
    QTest::newRow("deeply nested translation")
        << searchPage(QStringLiteral("hit"),
                      QStringLiteral("<div class=\"entry\"><span class=\"translation\">") +
                          QStringLiteral("<span>").repeated(20000) + QStringLiteral("x") +
                          QStringLiteral("</span>").repeated(20000) + QStringLiteral("</span></div>"))
        << QStringLiteral("x");
    QTest::newRow("many ampersands") << searchPage(QStringLiteral("hit"),
                                                   entry(QStringLiteral("x"), {QString(100000, u'&')}))
                                     << QString(2000, u'&');
    QTest::newRow("endless translation")
        << searchPage(QStringLiteral("hit"), entry(QStringLiteral("x"), {QString(100000, u'y')}))
        << QString(2000, u'y');
}

void TestWordListExport::translation()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(translationFromSearchPage(html.toUtf8()), expected);
}

// Past its deadline the reader stops with what it has read so far.
void TestWordListExport::translationStopsAtItsDeadline()
{
    const QString page =
        searchPage(QStringLiteral("hit"), QStringLiteral("<b></b>").repeated(10000) +
                                              entry(QStringLiteral("x"), {QStringLiteral("y")}));
    QCOMPARE(translationFromSearchPage(page.toUtf8()), QStringLiteral("y"));
    QCOMPARE(translationFromSearchPage(page.toUtf8(), QDeadlineTimer(0)), QString());
}

void TestWordListExport::save()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.csv"));
    QVERIFY(saveExportFile(path, "first").ok());
    QVERIFY(saveExportFile(path, "second, longer").ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second, longer"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("words.csv")});
}

void TestWordListExport::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("unwritable folder") << QString();
    QTest::newRow("missing folder") << QStringLiteral("missing");
}

void TestWordListExport::failedSaveLeavesNoFile()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QString target;
    if (folder.isEmpty()) {
        // Root writes into any folder of a normal file system; the kernel's own is closed to it too.
        if (geteuid() == 0) {
            target = QStringLiteral("/sys");
        } else {
            target = dir.filePath(QStringLiteral("closed"));
            QVERIFY(QDir().mkdir(target));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
        }
    } else {
        target = dir.filePath(folder);
    }
    const QString path = target + QStringLiteral("/words.csv");
    const QStringList before = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const auto saved = saveExportFile(path, "Word,Dictionary\r\n");
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error().message.startsWith(QStringLiteral("Cannot write file \"") + path +
                                              QStringLiteral("\". ")),
             qPrintable(saved.error().message));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestWordListExport)
#include "tst_word_list_export.moc"
