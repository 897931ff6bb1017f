// Pashto typed in Latin letters as learners write it, over the real built database: each spelling
// finds its word among the first three entries of the result page, or else of the list under the
// field. The rows are words of the romanization files, each written with one learner's habits
// (accents and dots left out; ښ as x, sh or kh; ə as a, e, i, u or left out; long vowels short;
// a final h or ai; a capital; v for w). The counts of rows found first, second and third are
// printed at the end.
#include "core/service.h"
#include "core/store.h"

#include <QRegularExpression>
#include <QTest>

#include <array>
#include <memory>

namespace {

// One row of the table: what is typed, the word it must lead to, and the spelling it was derived
// from. For example, Roxaana comes from rox̌áana by a capital R, x for x̌ and a dropped accent. A
// row added to the table becomes a test of its own with no other change, because the data function
// walks the whole array.
struct Spelling
{
    // UTF-8, and not always plain ASCII: xədza keeps its ə. It therefore has to be percent-encoded
    // before it goes into a request.
    const char* typed;
    // Compared as a whole string with what the service returns, so the exact letters matter: ی, ي,
    // ې and ۍ are different characters, and swapping one for another makes the row fail.
    const char* pashto;
    // Used only in the row's name in the test report; it has no influence on whether the row
    // passes.
    const char* roman; // as the romanization files have it
};

// clang-format off
constexpr Spelling spellings[] = {
    {"kor", "کور", "kor"},
    {"khaza", "ښځه", "x̌ədzá"},
    {"xədza", "ښځه", "x̌ədzá"},
    {"shadza", "ښځه", "x̌ədzá"},
    {"obuh", "اوبه", "oobə́"},
    {"koroona", "کورونه", "koróona"},
    {"dodai", "ډوډۍ", "ḍoḍə́y"},
    {"mashoom", "ماشوم", "maashóom"},
    {"dagha", "دغه", "daghá"},
    {"yaw", "یو", "yaw"},
    {"da", "دا", "daa"},
    {"che", "چې", "che"},
    {"dai", "دی", "day"},
    {"mug", "موږ", "muǵ"},
    {"lpaara", "لپاره", "lpáara"},
    {"zmaa", "زما", "zmaa"},
    {"staa", "ستا", "staa"},
    {"laral", "لرل", "larə́l"},
    {"kawul", "کول", "kawə́l"},
    {"pohedel", "پوهېدل", "pohedə́l"},
    {"shwal", "شول", "shwəl"},
    {"tol", "ټول", "ṭol"},
    {"sara", "سره", "sará"},
    {"yawaaze", "یوازې", "yawaaze"},
    {"dalta", "دلته", "dálta"},
    {"kho", "خو", "kho"},
    {"halta", "هلته", "hálta"},
    {"duy", "دوی", "duy"},
    {"sam", "سم", "sam"},
    {"shay", "ښی", "x̌ay"},
    {"haq", "حق", "haq"},
    {"khwaxawl", "خوښول", "khwax̌awə́l"},
    {"laka", "لکه", "lə́ka"},
    {"bahar", "بهر", "bahár"},
    {"tlul", "تلل", "tləl"},
    {"porta", "پورته", "pórta"},
    {"raatlal", "راتلل", "raatlə́l"},
    {"singa", "څنګه", "tsə́nga"},
    {"ghokhtal", "غوښتل", "ghox̌tə́l"},
    {"lidl", "لیدل", "lidə́l"},
    {"prexodal", "پرېښودل", "prex̌odə́l"},
    {"wale", "ولې", "wále"},
    {"tsok", "څوک", "tsok"},
    {"kela", "کله", "kə́la"},
    {"berta", "بېرته", "bérta"},
    {"shaa", "شا", "shaa"},
    {"wakht", "وخت", "wakht"},
    {"dzal", "ځل", "dzal"},
    {"katal", "کتل", "katə́l"},
    {"saray", "سړی", "saṛáy"},
    {"cherta", "چېرته", "chérta"},
    {"wayel", "ویل", "wayə́l"},
    {"yaa", "یا", "yaa"},
    {"rishtyaa", "رښتیا", "rix̌tyáa"},
    {"khkata", "ښکته", "x̌kə́ta"},
    {"byaa", "بیا", "byaa"},
    {"kuchnay", "کوچنی", "kuchnáy"},
    {"lag", "لږ", "laǵ"},
    {"lara", "لاره", "láara"},
    {"zmug", "زموږ", "zmuǵ"},
    {"jorawal", "جوړول", "joṛawə́l"},
    {"ham", "هم", "ham"},
    {"hetskala", "هېڅکله", "hetskə́la"},
    {"baande", "باندې", "báande"},
    {"nor", "نور", "nor"},
    {"artyaa", "اړتیا", "aṛtyáa"},
    {"lure", "لرې", "lə́re"},
    {"warkawel", "ورکول", "warkawə́l"},
    {"manana", "مننه", "manə́na"},
    {"meena", "مینه", "méena"},
    {"khalk", "خلک", "khalk"},
    {"daada", "ډاډه", "ḍaaḍa"},
    {"har", "هر", "har"},
    {"dzuka", "ځکه", "dzə́ka"},
    {"dwa", "دوه", "dwa"},
    {"baayad", "باید", "baayád"},
    {"mrasta", "مرسته", "mrásta"},
    {"hattaa", "حتی", "hattáa"},
    {"shpa", "شپه", "shpa"},
    {"lumray", "لومړی", "lumṛáy"},
    {"mundal", "موندل", "mundə́l"},
    {"ikhodul", "ایښودل", "ix̌odə́l"},
    {"loy", "لوی", "loy"},
    {"fikr", "فکر", "fikr"},
    {"wraz", "ورځ", "wradz"},
    {"kaar", "کار", "kaar"},
    {"zhwand", "ژوند", "zhwand"},
    {"makhke", "مخکې", "mə́khke"},
    {"laa", "لا", "laa"},
    {"shaawkhwaa", "شاوخوا", "shaawkhwáa"},
    {"nawai", "نوی", "nəway"},
    {"wrustay", "وروستی", "wrustáy"},
    {"daredal", "درېدل", "daredə́l"},
    {"saatl", "ساتل", "saatə́l"},
    {"wrusta", "وروسته", "wrústa"},
    {"ugd", "اوږد", "uǵd"},
    {"tal", "تل", "tal"},
    {"num", "نوم", "noom"},
    {"pise", "پیسې", "pisé"},
    {"zor", "زوړ", "zoṛ"},
    {"budaa", "بوډا", "buḍáa"},
    {"dzaay", "ځای", "dzaay"},
    {"jarima", "جریمه", "jarima"},
    {"dawl", "ډول", "ḍawl"},
    {"mehraban", "مهربان", "mehrabáan"},
    {"salaam", "سلام", "saláam"},
    {"kaal", "کال", "kaal"},
    {"njiliy", "نجلۍ", "njələ́y"},
    {"awredal", "اورېدل", "awredə́l"},
    {"plaar", "پلار", "plaar"},
    {"bad", "بد", "bad"},
    {"yaadawal", "یادول", "yaadawə́l"},
    {"dre", "درې", "dre"},
    {"ghalat", "غلط", "ghalát"},
    {"maashoom", "ماشوم", "maashóom"},
    {"peshedil", "پېښېدل", "pex̌edə́l"},
    {"khodal", "ښودل", "x̌odə́l"},
    {"nandaartoon", "نندارتون", "nandaartóon"},
    {"kors", "کورس", "kors"},
    {"paamlarana", "پاملرنه", "paamlarə́na"},
    {"zehn", "ذهن", "zehn"},
    {"kin", "کیڼ", "keeṇ"},
    {"puxtal", "پوښتل", "pux̌tə́l"},
    {"motar", "موټر", "moṭár"},
    {"mor", "مور", "mor"},
    {"khpl", "خپل", "khpəl"},
    {"naray", "نړۍ", "naṛə́y"},
    {"wazhal", "وژل", "wazhə́l"},
    {"turmandz", "ترمنځ", "tərmándz"},
    {"bera", "بېړه", "béṛa"},
    {"Roxaana", "روښانه", "rox̌áana"},
    {"spin", "سپین", "spin"},
    {"lur", "لور", "lur"},
    {"ihsaas", "احساس", "ihsáas"},
    {"tor", "تور", "tor"},
    {"xkaredel", "ښکارېدل", "x̌kaaredə́l"},
    {"Dak", "ډک", "ḍak"},
    {"naarogh", "ناروغ", "naarógh"},
    {"ranaah", "رڼا", "raṇáa"},
    {"spak", "سپک", "spək"},
    {"aali", "عالي", "aalí"},
    {"myasht", "میاشت", "myaasht"},
    {"Zhghoral", "ژغورل", "zhghorə́l"},
    {"hewaad", "هېواد", "hewáad"},
    {"war", "وړ", "waṛ"},
    {"hukm", "حکم", "hukm"},
    {"zhwandey", "ژوندی", "zhwandáy"},
    {"ghag", "غږ", "ghaǵ"},
    {"Khvaara", "خواړه", "khwaaṛə́"},
    {"khaaghlay", "ښاغلی", "x̌aaghə́lay"},
    {"wishtah", "ویښته", "wix̌tə́"},
    {"zhmana", "ژمنه", "zhmána"},
    {"jins", "جنس", "jins"},
    {"musiqi", "موسیقي", "musiqí"},
    {"Dzvaak", "ځواک", "dzwaak"},
    {"brekhnaa", "برېښنا", "brex̌náa"},
    {"dzaangaray", "ځانګړی", "dzaangə́ṛay"},
    {"jiddi", "جدي", "jiddí"},
    {"kutsa", "کوڅه", "kútsa"},
    {"sur", "سور", "sur"},
    {"Natsaa", "نڅا", "natsáa"},
    {"dzwarandawl", "ځوړندول", "dzwaṛandawə́l"},
    {"lamsawal", "لمسول", "lamsawə́l"},
    {"dala", "ډله", "ḍála"},
    {"shirkat", "شرکت", "shirkát"},
    {"kxel", "کښل", "kx̌əl"},
    {"Plaan", "پلان", "plaan"},
    {"khog", "خوږ", "khoǵ"},
    {"las", "لس", "las"},
    {"qahwa", "قهوه", "qahwá"},
    {"bakhtawar", "بختور", "bakhtáwar"},
    {"khwandi", "خوندي", "khwandí"},
    {"Neta", "نېټه", "néṭa"},
    {"khurmaa", "خرما", "khurmáa"},
    {"wolasmashar", "ولسمشر", "wolasmə́shər"},
    {"hawaa", "هوا", "hawáa"},
    {"andzor", "انځور", "andzór"},
    {"chatak", "چټک", "chaṭák"},
    {"Spredal", "سپرېدل", "spredə́l"},
    {"gatl", "ګټل", "gaṭə́l"},
    {"daarawal", "ډارول", "ḍaarawə́l"},
    {"naxa", "نښه", "nə́x̌a"},
    {"ghunda", "غونډه", "ghúnḍa"},
    {"his", "حس", "his"},
    {"Kantrol", "کنټرول", "kanṭról"},
    {"kantrolawl", "کنټرولول", "kanṭrolawə́l"},
    {"ghurdzawal", "غورځول", "ghurdzawə́l"},
    {"tsaatskay", "څاڅکی", "tsáatskay"},
    {"zukaam", "زکام", "zukáam"},
    {"pacha", "پاچا", "paacháa"},
    {"Bevazlay", "بېوزلی", "bewázlay"},
    {"likl", "لیکل", "likə́l"},
    {"roghtoon", "روغتون", "roghtóon"},
    {"tra", "تره", "tra"},
    {"film", "فلم", "film"},
    {"sida", "سیده", "sída"},
    {"Paak", "پاک", "paak"},
    {"paakawl", "پاکول", "paakawə́l"},
    {"shkulawal", "ښکلول", "x̌kulawə́l"},
    {"paxa", "پښه", "pə́x̌a"},
    {"milyoon", "میلیون", "milyóon"},
    {"ghedzedel", "غځېدل", "ghədzedə́l"},
    {"Darvaagh", "درواغ", "darwáagh"},
    {"khorawoonkay", "ښوروونکی", "x̌orawóonkay"},
    {"khaamakhaah", "خامخا", "khaamakháa"},
    {"gaam", "ګام", "gaam"},
    {"mani", "مني", "maní"},
    {"tolgay", "ټولګی", "ṭolgáy"},
    {"Chup", "چوپ", "chup"},
    {"hayraanedl", "حیرانېدل", "hayraanedə́l"},
    {"kaaredalay", "کارېدلی", "kaaredə́lay"},
    {"qaanoon", "قانون", "qaanóon"},
    {"umumi", "عمومي", "umumí"},
    {"jenral", "جنرال", "jenráal"},
    {"Balke", "بلکې", "bálke"},
    {"mumkin", "ممکن", "mumkín"},
    {"taayr", "ټایر", "ṭaayr"},
    {"staray", "ستړی", "stə́ṛay"},
    {"wazhuna", "وژنه", "wazhə́na"},
    {"raz", "راز", "raaz"},
    {"Pat", "پټ", "paṭ"},
    {"aghostl", "اغوستل", "aghostə́l"},
    {"sambaalawal", "سمبالول", "sambaalawə́l"},
    {"laastay", "لاستی", "laastáy"},
    {"teredul", "تېرېدل", "teredə́l"},
    {"wakhti", "وختي", "wakhtí"},
    {"Raapor", "راپور", "raapór"},
    {"dawlat", "دولت", "dawlát"},
};
// clang-format on

QByteArray percent(const char* s)
{
    // Encodes byte by byte, leaving ASCII letters and digits as they are: kor stays kor, while
    // xədza becomes x%C9%99dza, since ə is two bytes in UTF-8.
    return QByteArray(s).toPercentEncoding();
}

} // namespace

// Qt Test runs the private slots on a single object, so the database is opened once and the tally
// in found_at_ builds up from row to row. The order is initTestCase, then the search test once for
// each table row, then cleanupTestCase.
class RomanizedSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Tied to the test below by its name plus the _data suffix; renaming one without the other
    // would leave the test without its rows.
    void learnerSpellingFindsItsWord_data();
    void learnerSpellingFindsItsWord();
    void cleanupTestCase();

private:
    // Declared before service_ because members are destroyed in reverse order: the service goes
    // first, and the store it was built on outlives it.
    std::unique_ptr<dorvanik::Store> store_;
    std::unique_ptr<dorvanik::Service> service_;
    // The braces set all four counts to zero. The index is the position in the list plus one,
    // which leaves slot 0 for a miss.
    std::array<int, 4> found_at_{}; // rows found first, second, third; [0]: not among them
};

void RomanizedSearchTest::initTestCase()
{
    auto opened = dorvanik::Store::open(DORVANIK_SERVICE_DATABASE);
    // A failed check here returns at once, so the result is not dereferenced on the next line, and
    // Qt Test then skips the search rows instead of running them without a service.
    QVERIFY2(opened, opened.error_message().c_str());
    store_ = std::move(*opened);
    // Stops early, with one clear message, when the database was built without its romanizations;
    // otherwise rows would fail one after another for the same cause. Exactly 1000 is still too
    // few.
    QVERIFY2(store_->romanization_count() > 1000, "the built database has too few romanizations");
    service_ = std::make_unique<dorvanik::Service>(*store_, "127.0.0.1:8428");
}

void RomanizedSearchTest::learnerSpellingFindsItsWord_data()
{
    // Column names and types must agree with the QFETCH lines of the test, which look the values
    // up by name at run time.
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("pashto");
    for (const auto& s : spellings) {
        // The name joins both spellings, as in "khaza (x̌ədzá)", so rows for the same word stay
        // apart in the report. The temporary string may go after the call, since newRow copies the
        // name.
        QTest::newRow((std::string(s.typed) + " (" + s.roman + ")").c_str())
            << QByteArray(s.typed) << QString::fromUtf8(s.pashto);
    }
}

void RomanizedSearchTest::learnerSpellingFindsItsWord()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, pashto);
    // Calls the service directly in this process, with no socket or server involved. The host in
    // the request is the same one the service was constructed with. The body is decoded from
    // UTF-8, so that it can be compared with the Pashto column.
    const auto get = [&](const QByteArray& target) {
        return QString::fromStdString(
            service_->handle(dorvanik::Request{"GET", target.toStdString(), "127.0.0.1:8428"}).body);
    };
    const QString page = get("/dorvanik/searchDesktop.php?word=" + percent(typed.constData()) +
                             "&lang=PashtoToEnglish&code=2016");
    // Static, so the pattern is compiled once for all rows. It matches only headword paragraphs
    // holding plain text: one with a tag inside is passed over and takes up none of the three
    // places.
    static const QRegularExpression headword(QStringLiteral("<p class=\"headword\"[^>]*>([^<]*)</p>"));
    QStringList entries;
    // Stops at three, so the position looked up below is 0, 1 or 2, or -1 when the word is not
    // there. A headword that appears twice takes two of the places.
    for (auto it = headword.globalMatch(page); it.hasNext() && entries.size() < 3;) {
        entries << it.next().captured(1);
    }
    auto at = entries.indexOf(pashto);
    QStringList words;
    // The list is asked only after the page has failed, so words stays empty for a row the page
    // satisfies. A hit in the list is tallied by its position there, in the same counts as hits on
    // the page.
    if (at < 0) {
        // The list under the field, with the whole spelling typed.
        const QString json =
            get("/dorvanik/suggest.php?prefix=" + percent(typed.constData()) + "&lang=PashtoToEnglish");
        // Takes the text between two quotes as it stands, without undoing JSON escapes; a Pashto
        // word matches only if it arrives as plain letters.
        static const QRegularExpression word(QStringLiteral("\"([^\"]*)\""));
        // The 8 is the length of "words": with its quotes and colon. Starting after it keeps that
        // key, and any quoted text before it, from being counted as a suggestion.
        for (auto it = word.globalMatch(json.mid(json.indexOf(QStringLiteral("\"words\":")) + 8));
             it.hasNext() && words.size() < 3;) {
            words << it.next().captured(1);
        }
        at = words.indexOf(pashto);
    }
    // Counted before the check, because QVERIFY2 leaves the function on failure and a miss would
    // then go unrecorded. A miss gives -1 + 1 = 0, third place 2 + 1 = 3, so the index always fits
    // the four slots.
    ++found_at_[static_cast<std::size_t>(at + 1)];
    // A failure ends only this row; the remaining rows still run. The message shows what both
    // lookups offered, which tells a word ranked too low from a spelling that found nothing.
    QVERIFY2(at >= 0, qPrintable(QStringLiteral("entries: ") + entries.join(QStringLiteral(", ")) +
                                 QStringLiteral("; list: ") + words.join(QStringLiteral(", "))));
}

// Runs once after the last row. The counts are printed and not checked, so a change in ranking
// from first to third shows here while the rows still pass. They add up to the rows that were run,
// which is fewer than the table when single rows are picked on the command line.
void RomanizedSearchTest::cleanupTestCase()
{
    qInfo("Latin spellings found first: %d, second: %d, third: %d, not among the first three: %d",
          found_at_[1], found_at_[2], found_at_[3], found_at_[0]);
}

// Supplies main with a core application and no GUI, so the test needs no display. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(RomanizedSearchTest)
#include "tst_romanized_search.moc"
