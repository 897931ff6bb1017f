// Search keys: spelling variants a reader calls the same word must meet; distinct letters must not.
#include "core/normalize.h"

#include <QTest>

#include <string>

// Feeds texts through normalise_key and compares the resulting keys with each other: pairs in one
// table must give equal keys, pairs in another different ones, and texts in a third must give a
// key that a second pass leaves alone. Qt Test runs the slot named like a test plus _data first to
// fill its rows, so the two names must stay in step, as must the column names and types with the
// QFETCH lines. The tests share no state, so rows can be added without regard to order.
class NormalizeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void variantsMeet_data();
    void variantsMeet();
    void distinctLettersStayApart_data();
    void distinctLettersStayApart();
    void trimsAndCollapses();
    void normalisingTwiceChangesNothing_data();
    void normalisingTwiceChangesNothing();
};

namespace {

// The explicit size keeps a null character inside the text; a bare pointer would end the view
// there.
std::string key(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return dorvanik::normalise_key(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace

// The test compares the keys of both columns with each other, not with a literal, so a row does
// not fix what the key itself looks like.
void NormalizeTest::variantsMeet_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Latin script: case and compatibility forms.
    QTest::newRow("case") << QStringLiteral("Friday") << QStringLiteral("FRIDAY");
    // Straße has six letters and STRASSE seven, so lower-casing letter by letter cannot make them
    // meet; the ß has to unfold into two.
    QTest::newRow("sharp s folds") << QStringLiteral("Straße") << QStringLiteral("STRASSE");
    QTest::newRow("fullwidth") << QStringLiteral("house") << QStringLiteral("ｈｏｕｓｅ");
    QTest::newRow("ligature fi") << QStringLiteral("file") << QStringLiteral("\uFB01le");
    // Arabic script: Pashto as typed on Arabic and Persian keyboards.
    QTest::newRow("arabic kaf") << QStringLiteral("کور") << QStringLiteral("\u0643\u0648\u0631");
    // U+064A and the stored ی look much alike in an editor; the escape shows which one the typed
    // side holds.
    QTest::newRow("arabic yeh") << QStringLiteral("ورځی") << QStringLiteral("ورځ\u064A");
    QTest::newRow("alef maksura") << QStringLiteral("ورځی") << QStringLiteral("ورځ\u0649");
    // Two letters differ at once here: both ې and ۍ have to meet ی.
    QTest::newRow("pashto e") << QStringLiteral("درېنۍ") << QStringLiteral("درینی");
    QTest::newRow("pashto feminine yeh") << QStringLiteral("اونۍ") << QStringLiteral("اونی");
    QTest::newRow("teh marbuta") << QStringLiteral("جمعه") << QStringLiteral("جمعة");
    QTest::newRow("heh goal") << QStringLiteral("جمعه") << QStringLiteral("جمع\u06C1");
    // Unicode decomposes U+06C0 into U+06D5 and a hamza mark, so on decomposed text dropping the
    // mark is not enough: U+06D5 has to meet ه as well.
    QTest::newRow("heh with yeh above") << QStringLiteral("خونه") << QStringLiteral("خون\u06C0");
    QTest::newRow("alef with hamza") << QStringLiteral("افغانستان") << QStringLiteral("\u0623فغانستان");
    QTest::newRow("alef with madda") << QStringLiteral("اب") << QStringLiteral("\u0622ب");
    QTest::newRow("pashto gaf") << QStringLiteral("ګل") << QStringLiteral("\u06AFل");
    QTest::newRow("harakat") << QStringLiteral("کور") << QStringLiteral("کُور");
    QTest::newRow("tanween and shadda") << QStringLiteral("مثلا") << QStringLiteral("مثلاً\u0651");
    QTest::newRow("tatweel") << QStringLiteral("کور") << QStringLiteral("کـــور");
    QTest::newRow("zwnj") << QStringLiteral("میوهها") << QStringLiteral("میوه\u200Cها");
    QTest::newRow("zwj") << QStringLiteral("کور") << QStringLiteral("ک\u200Dور");
    QTest::newRow("bidi embedding from OCR lists") << QStringLiteral("نور") << QStringLiteral("\u202Bنور");
    QTest::newRow("rlm and isolates") << QStringLiteral("کور") << QStringLiteral("\u200F\u2067کور\u2069");
    // These are positional shapes of ک, و and ر; compatibility decomposition turns them back into
    // the plain letters.
    QTest::newRow("presentation forms") << QStringLiteral("کور") << QStringLiteral("\uFB8E\uFEEE\uFEAE");
    QTest::newRow("eastern digits") << QStringLiteral("1404") << QStringLiteral("۱۴۰۴");
    QTest::newRow("arabic-indic digits") << QStringLiteral("25") << QStringLiteral("٢٥");
    QTest::newRow("question mark") << QStringLiteral("کور") << QStringLiteral("کور؟");
    // The pair ئي counts as one ی, so eight typed letters meet seven stored ones. In the next row
    // ئ stands alone and becomes ی by itself.
    QTest::newRow("yeh with hamza before yeh") << QStringLiteral("تایوانی") << QStringLiteral("تائيواني");
    QTest::newRow("yeh with hamza") << QStringLiteral("کوی") << QStringLiteral("کوئ");
    QTest::newRow("swash kaf") << QStringLiteral("کور") << QStringLiteral("ڪور");
    QTest::newRow("yeh barree") << QStringLiteral("نوی") << QStringLiteral("نوے");
    QTest::newRow("heh goal with hamza") << QStringLiteral("جمعه") << QStringLiteral("جمعۂ");
    QTest::newRow("waw with hamza") << QStringLiteral("موسسه") << QStringLiteral("مؤسسه");
    QTest::newRow("alef with wavy hamza") << QStringLiteral("اب") << QStringLiteral("ٲب");
    // Latin letters lose their accents, precomposed or not.
    QTest::newRow("umlaut") << QStringLiteral("Kuche") << QStringLiteral("Küche");
    // Full case folding turns İ into i followed by the mark U+0307, so the two meet only if that
    // mark is dropped too.
    QTest::newRow("dotted capital I") << QStringLiteral("istanbul") << QStringLiteral("İstanbul");
    QTest::newRow("combining acute") << QStringLiteral("cafe") << QStringLiteral("café");
    QTest::newRow("cedilla") << QStringLiteral("francais") << QStringLiteral("Français");
}

void NormalizeTest::variantsMeet()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    const std::string a = key(stored);
    // Two empty keys would be equal, so without this a row could pass although all its letters
    // were lost.
    QVERIFY(!a.empty());
    QCOMPARE(QString::fromStdString(key(typed)), QString::fromStdString(a));
}

void NormalizeTest::distinctLettersStayApart_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("rre and reh") << QStringLiteral("ړ") << QStringLiteral("ر");
    QTest::newRow("shin and sheen") << QStringLiteral("ښ") << QStringLiteral("ش");
    QTest::newRow("dze and jeem") << QStringLiteral("ځ") << QStringLiteral("ج");
    QTest::newRow("tte and teh") << QStringLiteral("ټ") << QStringLiteral("ت");
    QTest::newRow("nnoon and noon") << QStringLiteral("ڼ") << QStringLiteral("ن");
    // Unicode decomposes й into и and a breve, so dropping every accent would merge the two; the
    // removal has to look at the base letter.
    QTest::newRow("other vowels keep accents") << QStringLiteral("й") << QStringLiteral("и");
    QTest::newRow("inner hyphen") << QStringLiteral("well-known") << QStringLiteral("wellknown");
}

void NormalizeTest::distinctLettersStayApart()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(key(a) != key(b));
}

void NormalizeTest::trimsAndCollapses()
{
    QCOMPARE(key(QStringLiteral("  house  with\tgarden. ")), std::string("house with garden"));
    // The no-break space and the brackets go from the ends, while the hyphen between letters
    // stays.
    QCOMPARE(key(QStringLiteral("\u00A0(well-known)")), std::string("well-known"));
    QCOMPARE(key(QStringLiteral("\u064E\u0640\u200C")), std::string()); // marks alone leave nothing
    QCOMPARE(key(QString()), std::string());
}

void NormalizeTest::normalisingTwiceChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    // Composition reaches across marks of a lower class: the accent must go whichever way it went.
    QTest::newRow("accent behind a syriac mark") << QStringLiteral("ow\u0344\u0744r");
    QTest::newRow("accent behind a hamza mark") << QStringLiteral("e\u0654\u0301x");
    // U+034F has combining class 0 and so keeps the acute from composing with e; once the joiner
    // is dropped, nothing stands between them.
    QTest::newRow("accent behind a joiner") << QStringLiteral("e\u034F\u0301x");
    QTest::newRow("accent after an arabic letter") << QStringLiteral("\u0628\u0301");
    // The fatha has a lower class than the hamza mark, so composition joins U+064A and U+0654 into
    // ئ across it. That leaves ئ before a yeh, the pair that variantsMeet expects to become one
    // letter.
    QTest::newRow("hamza composed across a fatha") << QStringLiteral("\u064A\u064E\u0654\u064A");
    // A tatweel keeps two marks of different classes apart; dropped, they must be reordered.
    QTest::newRow("tatweel between marks (fuzz_query)")
        << QString::fromUtf8(QByteArray::fromBase64("JdmA2YAlzI/ZgMyZAQAAYQ=="));
    // U+030F has class 230 and U+0319 class 220, so with the tatweel gone U+0319 must come first.
    QTest::newRow("tatweel between marks") << QStringLiteral("a\u030F\u0640\u0319");
}

void NormalizeTest::normalisingTwiceChangesNothing()
{
    QFETCH(QString, text);
    const std::string once = key(text);
    QCOMPARE(QString::fromStdString(key(QString::fromStdString(once))), QString::fromStdString(once));
}

// Creates no application object, as nothing here needs an event loop. The moc include below is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(NormalizeTest)
#include "tst_normalize.moc"
