// The rules every navigation of a results view passes, and the built-in offline pages.
#include "core/BuiltInPages.h"
#include "core/NavigationGuard.h"

#include <QTest>

using namespace dorvanik;

// Checks guardNavigation(), which decides from an address, the service base and the kind of view
// whether a navigation is cancelled, whether the plain offline page replaces it, and which list
// entry or error it leaves behind. The table covers add-to-list links, audio links and the
// engine's error page, and also which of these rules wins when an address fits several. The two
// built-in offline pages are compared as whole strings.
class TestNavigationGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guard_data();
    void guard();
    void builtInPages();
};

static const QString kBase = QStringLiteral("http://127.0.0.1:8428");
// Made from the same base that guard() passes in, so links starting with it have exactly the
// prefix that is cut off.
static const QString kAdd = kBase + QStringLiteral("/dorvanik/addToList-");

void TestNavigationGuard::guard_data()
{
    QTest::addColumn<bool>("mainView");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("plainOfflinePage");
    QTest::addColumn<QString>("entry"); // empty: nothing stored
    QTest::addColumn<QString>("error"); // empty: no error

    const QString none;
    // Starts with the hyphen that separates word and dictionary, so it can follow a word directly.
    const QString e2p = QStringLiteral("-EnglishToPashto");

    // Add-to-list links: refused, and the entry stored.
    QTest::newRow("add-to-list, main view")
        << true << QString(kAdd + QStringLiteral("book-EnglishToPashto")) << true << false
        << QStringLiteral("book-EnglishToPashto") << none;
    QTest::newRow("add-to-list, popup") << false << QString(kAdd + QStringLiteral("book-EnglishToPashto"))
                                        << true << false << QStringLiteral("book-EnglishToPashto") << none;
    // All pieces are put together again with their hyphens; the last one is the dictionary.
    QTest::newRow("hyphenated word keeps its hyphens")
        << true << QString(kAdd + QStringLiteral("well-known-EnglishToPashto")) << true << false
        << QStringLiteral("well-known-EnglishToPashto") << none;
    // What remains is "-EnglishToPashto", which splits into an empty word and a dictionary. Two
    // pieces are enough, so an entry is stored and no error reported.
    QTest::newRow("leading hyphen: empty word")
        << true << QString(kAdd + e2p) << true << false << QString(e2p) << none;
    // The prefix occurs twice and both are removed, which leaves "book-" and "EnglishToPashto"
    // side by side.
    QTest::newRow("prefix removed wherever it stands")
        << true << QString(kAdd + QStringLiteral("book-") + kAdd + QStringLiteral("EnglishToPashto")) << true
        << false << QStringLiteral("book-EnglishToPashto") << none;

    // The prefix is removed only when it matches exactly; otherwise the whole address is cut.
    const QString lowerPrefixLink = kBase + QStringLiteral("/dorvanik/addtolist-book-EnglishToPashto");
    // The link is recognised without regard to case, but the prefix is not removed that way, so
    // the entry keeps the full address.
    QTest::newRow("lower-case prefix is kept")
        << true << lowerPrefixLink << true << false << lowerPrefixLink << none;
    const QString otherBaseLink =
        QStringLiteral("http://example.org/dorvanik/addToList-book-EnglishToPashto");
    QTest::newRow("prefix of another service base is kept")
        << true << otherBaseLink << true << false << otherBaseLink << none;
    // The prefix stays, and the whole address has no hyphen to split at, so there is one piece and
    // index 1 is missing.
    QTest::newRow("upper-case prefix without hyphen")
        << true << QString(kBase + QStringLiteral("/dorvanik/ADDTOLIST")) << true << false << none
        << QStringLiteral("List index out of bounds (1)");

    // Too few pieces: refused, nothing stored, the error reported.
    QTest::newRow("one piece") << true << QString(kAdd + QStringLiteral("book")) << true << false << none
                               << QStringLiteral("List index out of bounds (1)");
    // Nothing follows the hyphen, so "book-" is still one piece and fails like "book".
    QTest::newRow("trailing hyphen opens no piece")
        << true << QString(kAdd + QStringLiteral("book-")) << true << false << none
        << QStringLiteral("List index out of bounds (1)");
    // Nothing is left after the prefix, not even one piece, so the missing index is 0 here.
    QTest::newRow("empty remainder") << true << kAdd << true << false << none
                                     << QStringLiteral("List index out of bounds (0)");

    // Percent escapes are decoded piece by piece as UTF-8.
    QTest::newRow("percent-encoded Pashto word")
        << true << QString(kAdd + QStringLiteral("%D9%BE%DA%9A%D8%AA%D9%88-PashtoToEnglish")) << true << false
        << QStringLiteral("\u067E\u069A\u062A\u0648-PashtoToEnglish") << none;
    // The four bytes f0 9f 93 96 make one character, U+1F4D6, and %41 becomes A; hex digits are
    // read in either case.
    QTest::newRow("lower-case hex, character past U+FFFF")
        << true << QString(kAdd + QStringLiteral("%f0%9f%93%96a%41") + e2p) << true << false
        << QString(QStringLiteral("\U0001F4D6aA") + e2p) << none;
    // An escape that is kept stays as written, so %0d is not turned into %0D.
    QTest::newRow("control characters stay encoded")
        << true << QString(kAdd + QStringLiteral("a%0Ab%0d%7F%00") + e2p) << true << false
        << QString(QStringLiteral("a%0Ab%0d%7F%00") + e2p) << none;
    // Whatever would break a record's line or reorder the text shown around it stays encoded too,
    // in the word and in the dictionary.
    const struct
    {
        const char* name;
        const char* escapes;
    } keptEncoded[] = {
        {"C1 control U+0080", "%C2%80"},
        {"next line U+0085", "%C2%85"},
        {"C1 control U+009F", "%C2%9F"},
        {"line separator U+2028", "%E2%80%A8"},
        {"paragraph separator U+2029", "%E2%80%A9"},
        {"left-to-right embedding U+202A", "%E2%80%AA"},
        {"right-to-left override U+202E", "%E2%80%AE"},
        {"left-to-right isolate U+2066", "%E2%81%A6"},
        {"pop directional isolate U+2069", "%E2%81%A9"},
        {"left-to-right mark U+200E", "%E2%80%8E"},
        {"right-to-left mark U+200F", "%E2%80%8F"},
        {"Arabic letter mark U+061C", "%D8%9C"},
    };
    // Each sequence stands once in the word and once after the dictionary. The expected entry
    // equals the text put in, as nothing in it may be decoded.
    for (const auto& row : keptEncoded) {
        const QString escapes = QString::fromLatin1(row.escapes);
        const QString text = QStringLiteral("a") + escapes + QStringLiteral("b-EnglishToPashto") + escapes;
        QTest::newRow(row.name) << true << QString(kAdd + text) << true << false << text << none;
    }
    // These lie directly beside the kept characters, so a range set one too wide fails here:
    // U+00A0 follows U+009F, U+2027 precedes U+2028, U+202F follows U+202E, U+2065 and U+206A
    // enclose U+2066 to U+2069, and U+061B precedes U+061C.
    QTest::newRow("neighbours of the kept ranges are decoded")
        << true << QString(kAdd + QStringLiteral("%C2%A0%E2%80%A7%E2%80%AF%E2%81%A5%E2%81%AA%D8%9B") + e2p)
        << true << false << QString(QStringLiteral("\u00A0\u2027\u202F\u2065\u206A\u061B") + e2p) << none;
    // In order: a byte UTF-8 never uses, a lead byte without its continuation, three overlong
    // forms, a surrogate, a value above U+10FFFF and a sequence cut short. The %28 after %C3 is
    // valid alone and becomes a bracket, so decoding resumes right after the bad byte.
    QTest::newRow("ill-formed UTF-8 stays encoded")
        << true
        << QString(kAdd + QStringLiteral("%FF%C3%28%C0%AF%E0%9F%BF%F0%8F%BF%BF%ED%A0%80%F4%90%80%80%E2%82") +
                   e2p)
        << true << false
        << QString(QStringLiteral("%FF%C3(%C0%AF%E0%9F%BF%F0%8F%BF%BF%ED%A0%80%F4%90%80%80%E2%82") + e2p)
        << none;
    // A percent sign counts as an escape when two hex digits follow it; here there are none or
    // just one, so the text is unchanged.
    QTest::newRow("bare percent signs") << true << QString(kAdd + QStringLiteral("50%-100%2") + e2p) << true
                                        << false << QString(QStringLiteral("50%-100%2") + e2p) << none;
    // Splitting comes before decoding, so %2D opens no new piece. In the dictionary it stays
    // encoded, or the entry's last hyphen would no longer mark where the dictionary begins.
    QTest::newRow("encoded hyphen: decoded in the word, kept in the dictionary")
        << true << QString(kAdd + QStringLiteral("well%2Dknown-English%2DPashto")) << true << false
        << QStringLiteral("well-known-English%2DPashto") << none;

    // Audio links are never followed.
    QTest::newRow("mp3") << true << QString(kBase + QStringLiteral("/audio/book.mp3")) << true << false
                         << none << none;
    QTest::newRow("MP3 in the popup")
        << false << QString(kBase + QStringLiteral("/audio/BOOK.MP3")) << true << false << none << none;
    // Both rules apply to this address, and the audio rule must not keep the entry from being
    // stored.
    QTest::newRow("mp3 and addToList: refused and stored")
        << true << QString(kAdd + QStringLiteral("mp3-EnglishToPashto")) << true << false
        << QStringLiteral("mp3-EnglishToPashto") << none;

    // The engine's own error page.
    const QString errorPage = QStringLiteral("res://ieframe.dll/dnserror.htm#http://127.0.0.1:8428/");
    // The main view cancels the engine's page and asks for the plain offline page in its place.
    QTest::newRow("error page, main view") << true << errorPage << true << true << none << none;
    QTest::newRow("error page in upper case, main view")
        << true << errorPage.toUpper() << true << true << none << none;
    // In the popup the same address goes ahead untouched, so this rule depends on the view.
    QTest::newRow("error page, popup") << false << errorPage << false << false << none << none;
    // Fits all three rules at once: the error page, add-to-list and mp3.
    const QString errorPageLink = QStringLiteral("res://ieframe.dll/addToList-book.mp3-EnglishToPashto");
    // In the main view the error page is dealt with first and ends the matter, so no entry is
    // stored.
    QTest::newRow("error page rule stops the others")
        << true << errorPageLink << true << true << none << none;
    // The popup has no error page rule, so the link is handled as add-to-list. Its start is not
    // the service's prefix, so the entry is the full address.
    QTest::newRow("error page link in the popup")
        << false << errorPageLink << true << false << errorPageLink << none;

    QTest::newRow("search address goes ahead")
        << true
        << QString(kBase +
                   QStringLiteral("/dorvanik/searchDesktop.php?word=book&lang=EnglishToPashto&code=4286"))
        << false << false << none << none;
}

// Runs one row and checks the whole decision, so a rule that sets something extra fails as well.
void TestNavigationGuard::guard()
{
    QFETCH(bool, mainView);
    QFETCH(QString, address);
    QFETCH(bool, cancel);
    QFETCH(bool, plainOfflinePage);
    QFETCH(QString, entry);
    QFETCH(QString, error);

    const GuardDecision decision =
        guardNavigation(address, kBase, mainView ? ResultsView::Main : ResultsView::Popup);
    QCOMPARE(decision.cancel, cancel);
    QCOMPARE(decision.loadPlainOfflinePage, plainOfflinePage);
    QCOMPARE(decision.entryText.value_or(QString()), entry);
    // Needed besides the line above, which cannot tell a missing entry from one stored as an empty
    // string.
    QCOMPARE(decision.entryText.has_value(), !entry.isEmpty());
    QCOMPARE(decision.error.has_value(), !error.isEmpty());
    // The message can be read only when there is an error; that its presence is right was checked
    // just before.
    if (decision.error)
        QCOMPARE(decision.error->message, error);
}

void TestNavigationGuard::builtInPages()
{
    const QString notice = QStringLiteral("<h2>You are not connected to the Internet.</h2><br>"
                                          "Please connect to the Internet and try again...<br>");
    // Wrapped in QString because adding strings may give a builder type, depending on build
    // settings, and QCOMPARE wants the same type on both sides.
    QCOMPARE(offlinePage(),
             QString(QStringLiteral("<html><body bgcolor=\"tan\"><center><h1>Dorvanik</h1></center><hr>") +
                     notice));
    QCOMPARE(offlinePage().size(), 166);
    QCOMPARE(plainOfflinePage(), QString(QStringLiteral("<html><body><h1>Dorvanik</h1><hr>") + notice));
    // The notice is the same in both pages, so the 31 characters between 166 and 135 are the
    // background colour and the centring tags.
    QCOMPARE(plainOfflinePage().size(), 135);
}

// No view is created for these checks, so an application object without a GUI will do.
QTEST_GUILESS_MAIN(TestNavigationGuard)
#include "tst_navigation_guard.moc"
