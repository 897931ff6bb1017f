#include "english_forms.h"

#include "files.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace dorvanik::english_forms {

namespace {

using Words = std::unordered_set<std::string_view>;

// A set of the blank-separated words of a string that lives as long as the program.
Words words_of(std::string_view text)
{
    Words out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
        if (end > i) {
            out.insert(text.substr(i, end - i));
        }
        i = end + 1;
    }
    return out;
}

bool ends_with(std::string_view w, std::string_view end)
{
    return w.size() >= end.size() && w.compare(w.size() - end.size(), end.size(), end) == 0;
}

bool starts_with(std::string_view w, std::string_view start)
{
    return w.size() >= start.size() && w.compare(0, start.size(), start) == 0;
}

bool is_vowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

bool is_letter(char c)
{
    return c >= 'a' && c <= 'z';
}

// Whether w[i] sounds as a vowel: a e i o u, y after a consonant, but not the u of "qu".
bool vowel_at(std::string_view w, std::size_t i)
{
    const char c = w[i];
    if (c == 'u' && i > 0 && w[i - 1] == 'q') {
        return false;
    }
    if (c == 'y') {
        return i > 0 && !is_vowel(w[i - 1]);
    }
    return is_vowel(c);
}

// Syllables as written: groups of vowels, less a silent final e ("make", not "simple" or "free").
int syllables(std::string_view w)
{
    int count = 0;
    bool in_vowel = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const bool v = vowel_at(w, i);
        if (v && !in_vowel) {
            ++count;
        }
        in_vowel = v;
    }
    // Two vowels said apart (liable, pious, fluent, video): two syllables, not one.
    for (const std::string_view pair : {"ia", "io", "eo", "ua", "uo", "iu", "uen"}) {
        for (std::size_t at = w.find(pair); at != std::string_view::npos; at = w.find(pair, at + 1)) {
            if (!(pair.front() == 'u' && at > 0 && w[at - 1] == 'q')) {
                ++count;
            }
        }
    }
    const std::size_t n = w.size();
    if (count > 1 && n >= 3 && w[n - 1] == 'e' && !vowel_at(w, n - 2) &&
        !(w[n - 2] == 'l' && !vowel_at(w, n - 3))) {
        --count;
    }
    return std::max(count, 1);
}

// Ends in one vowel and one consonant other than w, x and y: the shape whose consonant English
// doubles before -ed, -ing, -er and -est when the last syllable is stressed (stop, admit).
bool ends_in_single_vowel_consonant(std::string_view w)
{
    const std::size_t n = w.size();
    if (n < 2) {
        return false;
    }
    const char last = w[n - 1];
    if (!is_letter(last) || is_vowel(last) || last == 'w' || last == 'x' || last == 'y') {
        return false;
    }
    if (!vowel_at(w, n - 2) || w[n - 2] == 'y') {
        return false;
    }
    return n == 2 || !vowel_at(w, n - 3);
}

// Verbs of two or more syllables stressed on the last, which double like one-syllable words.
const Words& stressed_final_verbs()
{
    static const Words list =
        words_of("admit commit submit permit omit emit transmit remit refer prefer confer defer infer deter "
                 "occur recur incur concur begin forget regret control patrol compel expel propel repel "
                 "dispel excel rebel equip upset forbid outwit acquit abet allot embed kidnap unplug unwrap "
                 "transfer program handicap extol annul impel enthral enrol fulfil instil distil appal "
                 "overlap beget befit overstep rebut regret outrun outbid compel format debug overrun "
                 "underpin upset");
    return list;
}

bool doubles_final_consonant(std::string_view w)
{
    if (!ends_in_single_vowel_consonant(w)) {
        return false;
    }
    return syllables(w) == 1 || stressed_final_verbs().count(w) > 0;
}

// A verb whose last syllable ends in one l and is not stressed (travel, cancel, fuel, dial):
// British English doubles the l before -ed, -ing and -er, American English does not.
bool doubles_l_in_british(std::string_view w)
{
    const std::size_t n = w.size();
    if (n < 4 || w[n - 1] != 'l' || stressed_final_verbs().count(w) > 0) {
        return false;
    }
    const std::string_view pair = w.substr(n - 3, 2);
    if (pair == "ue" || pair == "ia") {
        return true;
    }
    return ends_in_single_vowel_consonant(w) && syllables(w) >= 2;
}

std::string join(std::string_view a, std::string_view b)
{
    std::string s(a);
    s += b;
    return s;
}

std::string drop_last(std::string_view w, std::size_t count = 1)
{
    return std::string(w.substr(0, w.size() - std::min(count, w.size())));
}

// --- nouns -------------------------------------------------------------------------------------

// Nouns that take no plural of their own: uncountable ones, and those whose plural is the same
// word (a form never equals its headword).
const Words& nouns_without_plural()
{
    static const Words list = words_of(
        "helium calcium potassium sodium uranium titanium platinum aluminium aluminum magnesium lithium "
        "hydrogen nitrogen garlic celery spinach broccoli barley mutton ketchup mayonnaise vinegar ghee "
        "saliva urine lava granite porcelain velvet kerosene petroleum iodine arsenic cocaine morphine "
        "penicillin insulin glucose cholesterol methane nectar pollen shrapnel rubble debris sewage dew "
        "moisture humidity algae "
        "dark midnight noon downtown daytime meantime data abroad o'clock north south east west "
        "northeast northwest southeast southwest "
        "internet wisdom fame chemistry information advice Allah sharia sunna umma hajj violence "
        "nonsense intelligence surveillance personnel laughter sunshine applause assistance "
        "paperwork underwear wildlife warfare welfare mankind chaos poverty gratitude vengeance "
        "innocence slavery propaganda ammunition artillery espionage terrorism colonialism "
        "journalism gravity chess tennis soccer hockey bacon pork dirt guilt importance "
        "independence guidance obedience endurance repentance awareness sincerity integrity "
        "legitimacy sovereignty equality harassment discrimination immigration conservation "
        "consumption forgiveness darkness goodness holiness fondness contentment commerce "
        "enforcement censorship cooperation reliance oppression literacy popularity accuracy "
        "stability petrol gasoline coriander jazz plenty privacy publicity custody envy pity hurry "
        "behalf news furniture luggage baggage equipment knowledge research homework housework "
        "evidence music traffic weather rice mathematics physics economics politics athletics "
        "progress health wealth happiness software hardware garbage rubbish mud clothing machinery "
        "scenery poetry sheep deer aircraft spacecraft hovercraft series species moose salmon "
        "trout swine bison offspring means headquarters crossroads cattle police corps chassis "
        "trousers scissors clothes glasses pants shorts jeans pyjamas pajamas thanks "
        "congratulations goods jewellery jewelry wheat electricity pollution jeopardy livestock "
        "merchandise mail safety honesty courage patience permission accommodation luck fun butter "
        "flour sugar salt cotton wool gold silver oxygen homework");
    return list;
}

// Names of languages, which have no plural.
const Words& languages_without_plural()
{
    static const Words list = {"Pashto", "Dari",     "Urdu",    "Hindi",   "Farsi",
                               "Arabic", "Bengali",  "Punjabi", "Swahili", "Esperanto",
                               "Latin",  "Sanskrit", "Tajik",   "Uzbek",   "Baluchi"};
    return list;
}

// Nouns of a quality, a doctrine or an illness (sadness, racism, arthritis, tuberculosis,
// smallpox): English does not count them, but for the few listed.
bool uncountable_by_ending(std::string_view w)
{
    static const Words counted = words_of(
        "business illness weakness witness harness wilderness kindness likeness highness sickness thickness "
        "organism microorganism mechanism criticism euphemism aphorism baptism prism schism witticism "
        "anachronism neologism colloquialism");
    for (const auto word : counted) {
        if (ends_with(w, word)) {
            return false; // eyewitness too
        }
    }
    return ends_with(w, "ness") || ends_with(w, "ism") || ends_with(w, "itis") || ends_with(w, "osis") ||
           ends_with(w, "pox");
}

// -f and -fe nouns that take -s although the rule says -ves.
const Words& f_nouns_with_s()
{
    static const Words list = {"chief", "roof",         "belief",   "proof",   "golf",  "gulf",
                               "chef",  "cliff",        "safe",     "giraffe", "brief", "grief",
                               "reef",  "handkerchief", "mischief", "motif"};
    return list;
}

// -man nouns whose plural is -mans.
const Words& man_nouns_with_s()
{
    static const Words list = {"human",   "German",  "Roman",    "shaman", "talisman", "caiman", "cayman",
                               "ottoman", "walkman", "doberman", "Norman", "pullman",  "dolman", "hetman"};
    return list;
}

// -ch nouns said with a k, which take -s.
const Words& ch_nouns_with_s()
{
    static const Words list = {"stomach",   "monarch", "epoch", "patriarch",
                               "matriarch", "eunuch",  "tech",  "loch"};
    return list;
}

// Nouns whose regular plural stands beside the irregular one of the exception lists.
const Words& nouns_with_both_plurals()
{
    static const Words list =
        words_of("brother penny bandit tobacco cherub seraph antenna apex appendix cactus curriculum focus "
                 "formula fungus genius index matrix medium memorandum millennium octopus referendum "
                 "stadium syllabus vortex dwarf hoof scarf wharf mosquito volcano zero tornado cargo "
                 "buffalo halo motto mango person forum virus beef taxi trauma stigma schema dogma lemma");
    return list;
}

// Latin and Greek nouns whose plural is only the classical one (no "criterions").
const Words& nouns_with_classical_plural_only()
{
    static const Words list = {"criterion", "phenomenon", "bacterium", "datum", "alumnus",  "alumna",
                               "stimulus",  "nucleus",    "larva",     "alga",  "vertebra", "erratum",
                               "ovum",      "addendum",   "stratum",   "locus", "genus",    "taxon"};
    return list;
}

// A classical plural (cacti, formulae, curricula, indices) stands beside the English one of the
// word (cactuses), unless the word takes only the classical one.
bool classical_plural_beside_regular(std::string_view w, const std::vector<std::string>& irregular)
{
    if (nouns_with_classical_plural_only().count(w) > 0) {
        return false;
    }
    const bool classical_word = ends_with(w, "us") || ends_with(w, "um") || ends_with(w, "a") ||
                                ends_with(w, "ex") || ends_with(w, "ix") || ends_with(w, "on") ||
                                ends_with(w, "o");
    if (!classical_word) {
        return false;
    }
    return std::all_of(irregular.begin(), irregular.end(), [](const std::string& form) {
        return ends_with(form, "a") || ends_with(form, "i") || ends_with(form, "ae") ||
               ends_with(form, "ices");
    });
}

// Irregular plurals that the exception lists leave to rules they do not write down.
const std::unordered_map<std::string_view, std::string_view>& extra_plurals()
{
    static const std::unordered_map<std::string_view, std::string_view> list = {
        {"person", "people"}, {"bacterium", "bacteria"}, {"mujahid", "mujahideen"}};
    return list;
}

std::string regular_plural(std::string_view w)
{
    const std::size_t n = w.size();
    if (ch_nouns_with_s().count(w) > 0) {
        return join(w, "s");
    }
    if (ends_with(w, "man") && n > 3 && man_nouns_with_s().count(w) == 0) {
        return drop_last(w, 3) + "men";
    }
    if (ends_with(w, "s") || ends_with(w, "x") || ends_with(w, "z") || ends_with(w, "ch") ||
        ends_with(w, "sh")) {
        if (ends_with(w, "z") && !ends_with(w, "zz") && syllables(w) == 1 &&
            ends_in_single_vowel_consonant(w)) {
            return join(w, "zes"); // quiz, quizzes
        }
        return join(w, "es");
    }
    // A name keeps its y: Julys, the Kennedys.
    if (n >= 2 && w[n - 1] == 'y' && !is_vowel(w[n - 2]) && !(w[0] >= 'A' && w[0] <= 'Z')) {
        return drop_last(w) + "ies";
    }
    if (f_nouns_with_s().count(w) == 0) {
        if (ends_with(w, "ife")) {
            return drop_last(w, 2) + "ves"; // knife, wife, life
        }
        if (ends_with(w, "lf") || ends_with(w, "eaf") || ends_with(w, "oaf")) {
            return drop_last(w) + "ves"; // wolf, half, leaf, loaf
        }
    }
    return join(w, "s");
}

// --- verbs -------------------------------------------------------------------------------------

// Verbs whose past tense and past participle are the base itself.
const Words& verbs_with_unchanged_past()
{
    static const Words list =
        words_of("bet bid broadcast burst cast cost cut fit forecast hit hurt let put quit read rid set "
                 "shed shut slit split spread thrust upset wet knit input output offset preset reset "
                 "typeset misread proofread sublet undercut overcast beat wed spit outbid inset telecast "
                 "podcast miscast shit");
    return list;
}

// Verbs whose regular -ed forms are standard beside the irregular ones of the exception lists
// (dreamed and dreamt, lied and lay for two senses of lie, proved and proven), and those whose only
// form in the lists is an old or rare one (addrest, curst, gnawn, ski'd, overflown, shewn).
const Words& verbs_with_both_pasts()
{
    static const Words list = words_of(
        "dream learn burn spell smell spill spoil leap lean kneel dwell knit light prove show sew "
        "mow saw swell shear strew hew sow hang lie dive sneak speed shine strive thrive plead fit "
        "wet forecast wed spit bet quit weave crow gild gird heave beseech cleave dare abide "
        "bereave work wreak chide stave geld bless clothe shave slink engrave rot melt address bypass "
        "curse gnaw misspell floodlight spotlight overflow transfix unlearn shew lade ski");
    return list;
}

// Verbs whose past participle is the base itself (come, came, come).
const Words& verbs_with_base_participle()
{
    static const Words list = {"come", "become", "overcome", "run", "outrun", "overrun", "rerun", "forerun"};
    return list;
}

// Modal verbs have no -s, -ed or -ing.
const Words& modal_verbs()
{
    static const Words list = {"can",   "could",  "may",  "might", "must",
                               "shall", "should", "will", "would", "ought"};
    return list;
}

std::string third_person(std::string_view w)
{
    const std::size_t n = w.size();
    if (ends_with(w, "z") && !ends_with(w, "zz") && syllables(w) == 1 && ends_in_single_vowel_consonant(w)) {
        return join(w, "zes");
    }
    if (ends_with(w, "s") || ends_with(w, "x") || ends_with(w, "z") || ends_with(w, "ch") ||
        ends_with(w, "sh")) {
        return join(w, "es");
    }
    if (n >= 2 && w[n - 1] == 'y' && !is_vowel(w[n - 2])) {
        return drop_last(w) + "ies";
    }
    if (n >= 2 && w[n - 1] == 'o' && !is_vowel(w[n - 2])) {
        return join(w, "es"); // go, do, echo
    }
    return join(w, "s");
}

// The stem that -ed and -ing are added to, the consonant doubled where English doubles it.
std::string suffix_stem(std::string_view w, bool british)
{
    if (doubles_final_consonant(w) || (british && doubles_l_in_british(w))) {
        return join(w, w.substr(w.size() - 1));
    }
    if (ends_with(w, "ic") && syllables(w) >= 2) {
        return join(w, "k"); // panic, panicked
    }
    return std::string(w);
}

std::string past_form(std::string_view w, bool british)
{
    const std::size_t n = w.size();
    if (ends_with(w, "e")) {
        return join(w, "d");
    }
    if (n >= 2 && w[n - 1] == 'y' && !is_vowel(w[n - 2])) {
        return drop_last(w) + "ied";
    }
    return suffix_stem(w, british) + "ed";
}

std::string present_participle(std::string_view w, bool british)
{
    const std::size_t n = w.size();
    if (n <= 2) {
        return join(w, "ing"); // be, being
    }
    if (ends_with(w, "ie")) {
        return drop_last(w, 2) + "ying";
    }
    if (ends_with(w, "ee") || ends_with(w, "ye") || ends_with(w, "oe") || ends_with(w, "inge")) {
        return join(w, "ing"); // agree, dye, hoe, singe
    }
    if (ends_with(w, "e")) {
        return drop_last(w) + "ing";
    }
    return suffix_stem(w, british) + "ing";
}

// --- adjectives and adverbs ---------------------------------------------------------------------

// Short adjectives that are compared with "more" and "most" all the same, or not at all.
const Words& adjectives_without_comparison()
{
    static const Words list =
        words_of("nearby lone "
                 "real right wrong fun main own key prime chief whole sole due past lost done spent worth "
                 "live only daily weekly monthly yearly hourly nightly other former latter inner outer "
                 "upper under over super proper eager after utter either neither single double triple male "
                 "dead next last first same such top vast mere dual each every ready bored scared tired "
                 "pleased bound ill unique joint most food cut best better worse worst higher older lower "
                 "lesser elder drawn drunk torn worn born sworn sunk stuck struck gone left giant female "
                 "vice spare blank stable purple fried tied null void fake gay pro plus minus");
    return list;
}

// Adverbs without -ly that are compared with -er and -est.
const Words& flat_adverbs()
{
    static const Words list = {"fast", "hard",  "late", "soon", "early", "long", "high",     "low",
                               "near", "close", "deep", "loud", "quick", "slow", "straight", "wide"};
    return list;
}

bool compared_with_er(std::string_view w)
{
    if (adjectives_without_comparison().count(w) > 0) {
        return false;
    }
    const int n = syllables(w);
    if (n == 1) {
        return true;
    }
    // simple, gentle, noble: a consonant before -le (not hostile, futile)
    const bool consonant_le = ends_with(w, "le") && w.size() >= 3 && !vowel_at(w, w.size() - 3);
    // Two-syllable adjectives of other shapes that the word lists and writers compare with -er
    // and -est all the same (quieter, the commonest, the handsomest).
    static const Words other_shapes = words_of("quiet common handsome pleasant polite stupid remote");
    return n == 2 && (ends_with(w, "y") || ends_with(w, "ow") || consonant_le || ends_with(w, "er") ||
                      other_shapes.count(w) > 0);
}

std::string compared(std::string_view w, std::string_view suffix) // "er" or "est"
{
    const std::size_t n = w.size();
    if (ends_with(w, "e")) {
        return join(w, suffix.substr(1));
    }
    if (n >= 2 && w[n - 1] == 'y' && !is_vowel(w[n - 2])) {
        return drop_last(w) + "i" + std::string(suffix);
    }
    if (syllables(w) == 1 && ends_in_single_vowel_consonant(w)) {
        return join(w, w.substr(n - 1)) + std::string(suffix);
    }
    return join(w, suffix);
}

// Irregular comparisons the exception lists lack.
struct ExtraComparison
{
    std::string_view pos;
    std::string_view base;
    std::string_view comparative;
    std::string_view superlative;
};

constexpr std::array<ExtraComparison, 12> extra_comparisons = {{
    {"det", "few", "fewer", "fewest"},
    {"det", "many", "more", "most"},
    {"det", "much", "more", "most"},
    {"det", "little", "less", "least"},
    {"adj", "far", "farther", "farthest"},
    {"adj", "far", "further", "furthest"},
    {"adj", "many", "more", "most"},
    {"adj", "much", "more", "most"},
    {"adj", "little", "less", "least"},
    {"adv", "much", "more", "most"},
    {"adv", "little", "less", "least"},
    {"adv", "badly", "worse", "worst"},
}};

// --- spellings ---------------------------------------------------------------------------------

// British and American spellings of the same word, each way unless one_way (the American spelling
// is also another word: "story" for "storey", "tire" for "tyre", "program" for "programme").
struct SpellingPair
{
    std::string_view british;
    std::string_view american;
    std::string_view pos; // only for this part of speech; empty for any
    bool one_way = false; // only from the British spelling to the American one
};

constexpr std::array<SpellingPair, 56> spelling_pairs = {{
    {"grey", "gray", "", false},
    {"programme", "program", "", true},
    {"tyre", "tire", "n", true},
    {"aluminium", "aluminum", "", false},
    {"defence", "defense", "", false},
    {"offence", "offense", "", false},
    {"pretence", "pretense", "", false},
    {"licence", "license", "n", false},
    {"practise", "practice", "v", false},
    {"pyjamas", "pajamas", "", false},
    {"plough", "plow", "", false},
    {"mould", "mold", "", false},
    {"moult", "molt", "", false},
    {"smoulder", "smolder", "", false},
    {"jewellery", "jewelry", "", false},
    {"catalogue", "catalog", "", false},
    {"dialogue", "dialog", "", false},
    {"analogue", "analog", "", false},
    {"ageing", "aging", "", false},
    {"manoeuvre", "maneuver", "", false},
    {"paediatric", "pediatric", "", false},
    {"paediatrician", "pediatrician", "", false},
    {"anaemia", "anemia", "", false},
    {"anaemic", "anemic", "", false},
    {"anaesthetic", "anesthetic", "", false},
    {"encyclopaedia", "encyclopedia", "", false},
    {"oesophagus", "esophagus", "", false},
    {"oestrogen", "estrogen", "", false},
    {"foetus", "fetus", "", false},
    {"diarrhoea", "diarrhea", "", false},
    {"haemorrhage", "hemorrhage", "", false},
    {"leukaemia", "leukemia", "", false},
    {"orthopaedic", "orthopedic", "", false},
    {"kerb", "curb", "n", true},
    {"storey", "story", "n", true},
    {"draught", "draft", "", true},
    {"moustache", "mustache", "", false},
    {"sceptical", "skeptical", "", false},
    {"sceptic", "skeptic", "", false},
    {"scepticism", "skepticism", "", false},
    {"cosy", "cozy", "", false},
    {"judgement", "judgment", "", false},
    {"acknowledgement", "acknowledgment", "", false},
    {"fulfil", "fulfill", "", false},
    {"fulfilment", "fulfillment", "", false},
    {"enrol", "enroll", "", false},
    {"enrolment", "enrollment", "", false},
    {"instil", "instill", "", false},
    {"skilful", "skillful", "", false},
    {"wilful", "willful", "", false},
    {"woollen", "woolen", "", false},
    {"sulphur", "sulfur", "", false},
    {"artefact", "artifact", "", false},
    {"traveller", "traveler", "", false},
    {"jeweller", "jeweler", "", false},
    {"counsellor", "counselor", "", false},
}};

constexpr std::array<SpellingPair, 6> more_spelling_pairs = {{
    {"councillor", "councilor", "", false},
    {"marvellous", "marvelous", "", false},
    {"modeller", "modeler", "", false},
    {"omelette", "omelet", "", false},
    {"axe", "ax", "", false},
    {"distil", "distill", "", false},
}};

// American stems of the words British English spells with -our, and what may follow them so that
// the u stays ("humorous" and "honorary" have none in either).
const std::vector<std::string_view>& our_stems()
{
    static const std::vector<std::string_view> list = {
        "color",  "flavor",   "honor",    "labor",  "neighbor", "favor",  "behavior", "harbor",
        "humor",  "rumor",    "vapor",    "vigor",  "odor",     "savor",  "armor",    "endeavor",
        "clamor", "splendor", "candor",   "ardor",  "fervor",   "parlor", "rancor",   "valor",
        "tumor",  "rigor",    "demeanor", "savior", "arbor",
    };
    return list;
}

constexpr std::array<std::string_view, 20> our_suffixes = {
    "",     "s",   "ed",   "ing",  "er",    "ers", "ful", "fully", "less", "able",
    "ably", "ite", "ites", "hood", "hoods", "ly",  "al",  "ally",  "ism",  "ful",
};

constexpr std::array<std::string_view, 4> our_prefixes = {"", "dis", "un", "mis"};

std::optional<std::pair<std::string, bool>> our_variant(std::string_view w) // (variant, is British)
{
    for (const auto prefix : our_prefixes) {
        if (!starts_with(w, prefix)) {
            continue;
        }
        const std::string_view rest = w.substr(prefix.size());
        for (const auto stem : our_stems()) {
            const std::string british = std::string(stem.substr(0, stem.size() - 1)) + "ur";
            for (const auto suffix : our_suffixes) {
                if (rest == join(stem, suffix)) {
                    return std::pair{std::string(prefix) + british + std::string(suffix), true};
                }
                if (rest == british + std::string(suffix)) {
                    return std::pair{std::string(prefix) + std::string(stem) + std::string(suffix), false};
                }
            }
        }
    }
    return std::nullopt;
}

// British -re words with American -er (never acre, massacre, mediocre, ogre, genre).
constexpr std::array<std::string_view, 17> re_words = {
    "centre", "theatre", "litre", "fibre", "calibre", "sombre",      "spectre",   "lustre", "meagre",
    "sabre",  "sceptre", "ochre", "mitre", "goitre",  "reconnoitre", "saltpetre", "titre",
};

// American -meter and -liter words that are units, spelt -metre and -litre in Britain (not
// "thermometer", which is one spelling everywhere).
constexpr std::array<std::string_view, 8> unit_words = {
    "meter", "kilometer", "centimeter", "millimeter", "decimeter", "liter", "milliliter", "centiliter",
};

std::optional<std::pair<std::string, bool>> re_variant(std::string_view w)
{
    for (const auto word : re_words) {
        if (w == word) {
            return std::pair{drop_last(w, 2) + "er", false};
        }
        const std::string american = std::string(word.substr(0, word.size() - 2)) + "er";
        if (w == american) {
            return std::pair{std::string(word), true};
        }
    }
    if (ends_with(w, "metre") || ends_with(w, "litre")) {
        return std::pair{drop_last(w, 2) + "er", false};
    }
    for (const auto word : unit_words) {
        if (w == word) {
            return std::pair{drop_last(w, 2) + "re", true};
        }
    }
    return std::nullopt;
}

// -ise words that English never writes with -ize: the -ise is part of their root.
const Words& ise_never_ize()
{
    static const Words list =
        words_of("rise arise sunrise moonrise uprise promise compromise premise demise surmise advertise "
                 "chastise expertise mortise treatise merchandise paradise anise enterprise otherwise "
                 "likewise precise concise exercise televise supervise despise disguise improvise devise "
                 "revise comprise advise raise praise noise cruise bruise chemise valise cerise reprise "
                 "mayonnaise tortoise porpoise turquoise reprise excise incise circumcise apprise appraise "
                 "liaise braise poise guise franchise surprise wise vise mise concise braise");
    return list;
}

constexpr std::array<std::string_view, 9> ise_never_endings = {"wise", "cise", "vise", "prise", "guise",
                                                               "oise", "uise", "aise", "chise"};

// The -ize and -ise endings of headwords, each with its other spelling.
struct Ending
{
    std::string_view american;
    std::string_view british;
};

constexpr std::array<Ending, 11> ize_endings = {{
    {"izations", "isations"},
    {"ization", "isation"},
    {"izers", "isers"},
    {"izer", "iser"},
    {"izing", "ising"},
    {"ized", "ised"},
    {"izes", "ises"},
    {"ize", "ise"},
    {"lyzed", "lysed"},
    {"lyze", "lyse"},
    {"lyzer", "lyser"},
}};

std::optional<std::pair<std::string, bool>> ize_variant(std::string_view w)
{
    for (const auto& e : ize_endings) {
        const bool american = ends_with(w, e.american);
        const bool british = !american && ends_with(w, e.british);
        if (!american && !british) {
            continue;
        }
        const std::string_view ending = american ? e.american : e.british;
        const std::string_view stem = w.substr(0, w.size() - ending.size());
        // prize, seize, size, capsize, downsize: a root, not a suffix.
        if (stem.size() < 3 || ends_with(stem, "s")) {
            return std::nullopt;
        }
        const bool lyse = starts_with(e.american, "ly");
        const std::string base_with_ise = std::string(stem) + (lyse ? "lyse" : "ise");
        if (ise_never_ize().count(base_with_ise) > 0) {
            return std::nullopt;
        }
        for (const auto bad : ise_never_endings) {
            if (ends_with(base_with_ise, bad)) {
                return std::nullopt;
            }
        }
        return std::pair{std::string(stem) + std::string(american ? e.british : e.american), american};
    }
    return std::nullopt;
}

struct Variant
{
    std::string text;
    bool british = false; // the variant is the British spelling (the headword the American one)
};

std::vector<Variant> spelling_variants(std::string_view w, std::string_view pos)
{
    std::vector<Variant> out;
    const auto add_pairs = [&](const auto& pairs) {
        for (const auto& p : pairs) {
            if (!p.pos.empty() && p.pos != pos) {
                continue;
            }
            if (w == p.british) {
                out.push_back({std::string(p.american), false});
            } else if (w == p.american && !p.one_way) {
                out.push_back({std::string(p.british), true});
            }
        }
    };
    add_pairs(spelling_pairs);
    add_pairs(more_spelling_pairs);
    if (!out.empty()) {
        return out;
    }
    for (const auto& found : {our_variant(w), re_variant(w), ize_variant(w)}) {
        if (found) {
            out.push_back({found->first, found->second});
        }
    }
    return out;
}

// The negatives of the auxiliary and modal verbs as a text has them (don't, can't, cannot).
struct Negative
{
    std::string_view base;
    std::string_view negative;
    std::string_view detail;
};

constexpr std::array<Negative, 19> negatives = {{
    {"do", "don't", ""},
    {"do", "doesn't", "third person singular"},
    {"do", "didn't", "past tense"},
    {"be", "isn't", "third person singular"},
    {"be", "aren't", "2nd person and plural"},
    {"be", "wasn't", "past tense, 1st and 3rd person singular"},
    {"be", "weren't", "past tense, 2nd person and plural"},
    {"have", "haven't", ""},
    {"have", "hasn't", "third person singular"},
    {"have", "hadn't", "past tense"},
    {"can", "cannot", ""},
    {"can", "can't", ""},
    {"could", "couldn't", ""},
    {"will", "won't", ""},
    {"would", "wouldn't", ""},
    {"shall", "shan't", ""},
    {"should", "shouldn't", ""},
    {"must", "mustn't", ""},
    {"need", "needn't", ""},
}};

// The contractions of a pronoun or adverb with the verb after it (I'm, it's, there's, who've), of a
// modal with have (could've), and let's;
// each found from the word it begins with, the words it stands for after it.
struct Contraction
{
    std::string_view base;
    std::string_view contraction;
    std::string_view stands_for;
};

constexpr std::array<Contraction, 55> contractions = {{
    {"I", "I'm", "I am"},
    {"I", "I've", "I have"},
    {"I", "I'll", "I will"},
    {"I", "I'd", "I would or I had"},
    {"you", "you're", "you are"},
    {"you", "you've", "you have"},
    {"you", "you'll", "you will"},
    {"you", "you'd", "you would or you had"},
    {"he", "he's", "he is or he has"},
    {"he", "he'll", "he will"},
    {"he", "he'd", "he would or he had"},
    {"she", "she's", "she is or she has"},
    {"she", "she'll", "she will"},
    {"she", "she'd", "she would or she had"},
    {"it", "it's", "it is or it has"},
    {"it", "it'll", "it will"},
    {"it", "it'd", "it would or it had"},
    {"we", "we're", "we are"},
    {"we", "we've", "we have"},
    {"we", "we'll", "we will"},
    {"we", "we'd", "we would or we had"},
    {"they", "they're", "they are"},
    {"they", "they've", "they have"},
    {"they", "they'll", "they will"},
    {"they", "they'd", "they would or they had"},
    {"that", "that's", "that is or that has"},
    {"that", "that'll", "that will"},
    {"that", "that'd", "that would or that had"},
    {"there", "there's", "there is or there has"},
    {"there", "there'll", "there will"},
    {"there", "there're", "there are"},
    {"there", "there'd", "there would or there had"},
    {"what", "what's", "what is or what has"},
    {"what", "what'll", "what will"},
    {"what", "what're", "what are"},
    {"what", "what've", "what have"},
    {"what", "what'd", "what did or what would"},
    {"who", "who's", "who is or who has"},
    {"who", "who'll", "who will"},
    {"who", "who'd", "who would or who had"},
    {"who", "who've", "who have"},
    {"who", "who're", "who are"},
    {"here", "here's", "here is"},
    {"where", "where's", "where is or where has"},
    {"where", "where'd", "where did or where would"},
    {"could", "could've", "could have"},
    {"would", "would've", "would have"},
    {"should", "should've", "should have"},
    {"might", "might've", "might have"},
    {"must", "must've", "must have"},
    {"how", "how's", "how is or how has"},
    {"how", "how'd", "how did or how would"},
    {"let", "let's", "let us"},
    {"when", "when's", "when is"},
    {"why", "why's", "why is"},
}};

// --- putting them together ----------------------------------------------------------------------

struct Collector
{
    std::string headword;
    forms::Forms forms;
    void add(std::string text, std::string description, std::string detail = {})
    {
        if (text.empty() || text == headword) {
            return;
        }
        for (const auto& f : forms) {
            if (f.text == text) {
                return;
            }
        }
        forms::Form f;
        f.text = std::move(text);
        f.description = std::move(description);
        f.detail = std::move(detail);
        forms.push_back(std::move(f));
    }
};

// The list's forms of base, less the hyphenated spellings it gives of a word written without one
// (co-ordinated for coordinate): another spelling, not a form, and no reason to drop the regular one.
std::vector<std::string> exceptions_of(const FormsOfBase& list, std::string_view base)
{
    const auto it = list.find(std::string(base));
    if (it == list.end()) {
        return {};
    }
    std::vector<std::string> out;
    for (const auto& form : it->second) {
        if (form.find('-') == std::string::npos || base.find('-') != std::string_view::npos) {
            out.push_back(form);
        }
    }
    return out;
}

// Whether a differs from b by one consonant written twice ("busses" and "buses", "travelled" and
// "traveled"; not "fleed" and "fled"): two spellings of one form, not an irregular form in place of a regular
// one.
bool differs_by_doubled_letter(std::string_view a, std::string_view b)
{
    if (a.size() < b.size()) {
        std::swap(a, b);
    }
    if (a.size() != b.size() + 1) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        if (a[i] == a[i + 1] && !is_vowel(a[i]) && a.substr(0, i) == b.substr(0, i) &&
            a.substr(i + 1) == b.substr(i)) {
            return true;
        }
    }
    return false;
}

// Whether the regular form stands beside the irregular ones of its slot.
bool regular_stands(std::string_view regular, const std::vector<std::string>& irregular, bool keep_both)
{
    if (irregular.empty() || keep_both) {
        return true;
    }
    for (const auto& form : irregular) {
        if (form == regular || differs_by_doubled_letter(form, regular)) {
            return true;
        }
    }
    return false;
}

// The forms of the last word of a noun ("ice cream" -> "ice creams"), the first of a verb
// ("give up" -> "gave up"): prefix and suffix are put back around each form.
struct Split
{
    std::string prefix;
    std::string word;
    std::string suffix;
};

Split split_for(std::string_view headword, std::string_view pos)
{
    const bool verb = pos == "v";
    const std::size_t blank = verb ? headword.find(' ') : headword.rfind(' ');
    if (blank == std::string_view::npos) {
        return {"", std::string(headword), ""};
    }
    if (verb) {
        return {"", std::string(headword.substr(0, blank)), std::string(headword.substr(blank))};
    }
    return {std::string(headword.substr(0, blank + 1)), std::string(headword.substr(blank + 1)), ""};
}

bool is_lower_word(std::string_view w)
{
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return is_letter(c) || c == '-'; });
}

// A noun written as a plural already (stairs, odds, rights, facilities, consequences) has no
// plural of its own; one in -s after a vowel is a singular (bus, gas, iris, chaos).
bool looks_plural(std::string_view w)
{
    const std::size_t n = w.size();
    if (n < 4 || w[n - 1] != 's' || w == "lens") {
        return false;
    }
    return ends_with(w, "ies") || (w[n - 2] == 'e' && !vowel_at(w, n - 3)) ||
           (!vowel_at(w, n - 2) && w[n - 2] != 's');
}

// Whether w is itself a form of another word in a list ("was", "found", "known").
bool is_listed_form(const FormsOfBase& list, std::string_view w)
{
    for (const auto& [base, forms] : list) {
        if (std::find(forms.begin(), forms.end(), w) != forms.end()) {
            return true;
        }
    }
    return false;
}

void noun_forms(const std::string& w, const Exceptions& exc,
                std::vector<std::pair<std::string, std::string>>& out)
{
    if (nouns_without_plural().count(w) > 0 || ends_with(w, "ics") || looks_plural(w)) {
        return;
    }
    std::vector<std::string> irregular = exceptions_of(exc.noun, w);
    // Plurals of another word spelt the same (bani of the Romanian ban, dive of the Italian diva):
    // no form of the English word.
    static const std::vector<std::pair<std::string_view, std::string_view>> other_words = {
        {"ban", "bani"}, {"diva", "dive"}, {"pea", "pease"}, {"os", "ora"}};
    std::erase_if(irregular, [&](const std::string& form) {
        return std::find(other_words.begin(), other_words.end(),
                         std::pair<std::string_view, std::string_view>(w, form)) != other_words.end();
    });
    if (const auto it = extra_plurals().find(w); it != extra_plurals().end()) {
        irregular.insert(irregular.begin(), std::string(it->second));
    }
    const std::string regular = regular_plural(w);
    const bool man_rule = ends_with(regular, "men") && !ends_with(w, "men");
    // A word whose ending says it is seldom counted gets no plural by rule; the lists' one stands
    // (diagnosis, diagnoses).
    const bool counted = !uncountable_by_ending(w);
    if (counted && (man_rule || regular_stands(regular, irregular,
                                               nouns_with_both_plurals().count(w) > 0 ||
                                                   classical_plural_beside_regular(w, irregular)))) {
        out.emplace_back(regular, "plural");
    }
    for (const auto& form : irregular) {
        out.emplace_back(form, "plural");
    }
}

bool is_participle_only(std::string_view form, const std::vector<std::string>& pasts)
{
    static const Words listed = {"gone", "done", "been", "borne", "born", "lain", "slain", "gotten"};
    if (listed.count(form) > 0 || ends_with(form, "en") || ends_with(form, "wn") || ends_with(form, "rn")) {
        return true;
    }
    // sung beside sang, begun beside began
    for (const auto& other : pasts) {
        if (other.size() == form.size() && other != form) {
            for (std::size_t i = 0; i < form.size(); ++i) {
                if (form[i] == 'u' && other[i] == 'a' && form.substr(0, i) == other.substr(0, i) &&
                    form.substr(i + 1) == other.substr(i + 1)) {
                    return true;
                }
            }
        }
    }
    return false;
}

void verb_forms(const std::string& w, const Exceptions& exc,
                std::vector<std::pair<std::string, std::string>>& out,
                std::vector<std::pair<std::string, std::string>>& details)
{
    // A modal has no forms; nor has a headword that is a form itself (was, is, used).
    static const Words forms_as_headwords = {"am",  "is",  "are", "was",  "were", "been", "being",
                                             "has", "had", "did", "does", "done", "used"};
    if (modal_verbs().count(w) > 0 || forms_as_headwords.count(w) > 0) {
        return;
    }
    // The exception lists' forms, by what they are.
    std::vector<std::string> pasts;
    std::vector<std::string> ings;
    std::vector<std::string> thirds;
    std::vector<std::string> presents; // am, are
    const std::string third = third_person(w);
    for (const auto& form : exceptions_of(exc.verb, w)) {
        if (form == "am" || form == "are") {
            presents.push_back(form);
        } else if (form == "is" || form == "has" || form == third ||
                   form == join(w, w.substr(w.size() - 1)) + "es") {
            thirds.push_back(form);
        } else if (ends_with(form, "ing") && form.size() >= w.size() + 2) {
            ings.push_back(form);
        } else {
            pasts.push_back(form);
        }
    }
    const bool special = w == "be" || w == "have";
    if (!special || thirds.empty()) {
        out.emplace_back(third, "third person singular");
    }
    for (const auto& form : thirds) {
        out.emplace_back(form, "third person singular");
    }
    for (const auto& form : presents) {
        out.emplace_back(form, "present tense");
        details.emplace_back(form, form == "am" ? "1st person singular" : "2nd person and plural");
    }

    const bool both = verbs_with_both_pasts().count(w) > 0;
    const bool unchanged = verbs_with_unchanged_past().count(w) > 0;
    const bool l_doubling = doubles_l_in_british(w);
    const std::string past = past_form(w, false);
    if (!special && (!unchanged || both) && regular_stands(past, pasts, both)) {
        if (l_doubling) {
            out.emplace_back(past, "past tense and past participle (American spelling)");
            out.emplace_back(past_form(w, true), "past tense and past participle (British spelling)");
        } else {
            out.emplace_back(past, "past tense and past participle");
        }
    }
    bool has_participle = false;
    for (const auto& form : pasts) {
        has_participle = has_participle || is_participle_only(form, pasts);
    }
    // The past tense before the past participle (went, gone), whatever the list's order.
    const std::vector<std::string> all_pasts = pasts;
    std::stable_partition(pasts.begin(), pasts.end(),
                          [&](const std::string& form) { return !is_participle_only(form, all_pasts); });
    for (const auto& form : pasts) {
        if (form == "was" || form == "were") {
            details.emplace_back(form,
                                 form == "was" ? "1st and 3rd person singular" : "2nd person and plural");
            out.emplace_back(form, "past tense");
        } else if (is_participle_only(form, pasts)) {
            out.emplace_back(form, "past participle");
        } else if (form == "got" || form == "struck" ||
                   (!has_participle && verbs_with_base_participle().count(w) == 0 && form != "dove")) {
            out.emplace_back(form, "past tense and past participle");
        } else {
            out.emplace_back(form, "past tense");
        }
    }

    const std::string ing = present_participle(w, false);
    if (regular_stands(ing, ings, false)) {
        if (l_doubling) {
            out.emplace_back(ing, "present participle (American spelling)");
            out.emplace_back(present_participle(w, true), "present participle (British spelling)");
        } else {
            out.emplace_back(ing, "present participle");
        }
    }
    if (w == "age") {
        out.emplace_back("ageing", "present participle (British spelling)");
    }
    for (const auto& form : ings) {
        out.emplace_back(form, "present participle");
    }
}

void comparison_forms(const std::string& w, const std::string& pos, const Exceptions& exc,
                      std::vector<std::pair<std::string, std::string>>& out)
{
    std::vector<std::string> comparatives;
    std::vector<std::string> superlatives;
    // Adverbs in -ly are compared with "more" and "most": the list's "deeper" for "deeply" is the
    // comparative of "deep".
    if (pos == "adj" || !ends_with(w, "ly") || w == "early") {
        for (const auto& form : exceptions_of(pos == "adj" ? exc.adj : exc.adv, w)) {
            (ends_with(form, "st") ? superlatives : comparatives).push_back(form);
        }
    }
    for (const auto& e : extra_comparisons) {
        if (e.pos == pos && e.base == w) {
            comparatives.emplace_back(e.comparative);
            superlatives.emplace_back(e.superlative);
        }
    }
    // A participle used as an adjective (known, lying, tired, sold) is compared with "more".
    const bool participle = pos == "adj" && ((w.size() > 4 && (ends_with(w, "ed") || ends_with(w, "ing"))) ||
                                             is_listed_form(exc.verb, w));
    const bool by_rule = pos == "adj" ? compared_with_er(w) && !participle : flat_adverbs().count(w) > 0;
    const std::string er = compared(w, "er");
    const std::string est = compared(w, "est");
    if (by_rule && regular_stands(er, comparatives, false)) {
        out.emplace_back(er, "comparative");
    }
    for (const auto& form : comparatives) {
        out.emplace_back(form, "comparative");
    }
    if (by_rule && regular_stands(est, superlatives, false)) {
        out.emplace_back(est, "superlative");
    }
    for (const auto& form : superlatives) {
        out.emplace_back(form, "superlative");
    }
}

// The inflected forms of one word with what they are; details beside some (be: am, was).
std::vector<std::pair<std::string, std::string>>
inflections(const std::string& w, const std::string& pos, const Exceptions& exc,
            std::vector<std::pair<std::string, std::string>>& details)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (pos == "n") {
        const bool capitalised = !w.empty() && w[0] >= 'A' && w[0] <= 'Z';
        // Of the names, days, months and the words for people (Afghans, Christians, Democrats,
        // Arabs) have plurals; places, faiths, feasts and languages (Congress, Islam, English) not.
        static const Words people = {"Arab",  "Muslim", "Talib", "Lord", "Shia",    "Sunni",  "Jew",
                                     "Hindu", "Sikh",   "Turk",  "Kurd", "Pashtun", "Hazara", "Baloch"};
        static const Words days_and_months = {"Monday",    "Tuesday", "Wednesday", "Thursday", "Friday",
                                              "Saturday",  "Sunday",  "January",   "February", "March",
                                              "April",     "May",     "June",      "July",     "August",
                                              "September", "October", "November",  "December"};
        const bool acronym = w.size() >= 2 && std::all_of(w.begin(), w.end(), [](char c) {
                                 return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                             });
        if (acronym) {
            out.emplace_back(w + "s", "plural");
            return out;
        }
        const bool a_person = ends_with(w, "an") || ends_with(w, "i") || ends_with(w, "crat") ||
                              ends_with(w, "ist") || ends_with(w, "ite") || people.count(w) > 0;
        if (capitalised &&
            ((!a_person && days_and_months.count(w) == 0) || ends_with(w, "ish") || ends_with(w, "ese") ||
             ends_with(w, "ch") || ends_with(w, "sh") || languages_without_plural().count(w) > 0)) {
            return out;
        }
        // mother-in-law, man-of-war: the plural is inside the word
        if (w.find("-in-") != std::string::npos || w.find("-of-") != std::string::npos) {
            return out;
        }
        noun_forms(w, exc, out);
    } else if (pos == "v") {
        if (is_lower_word(w)) {
            verb_forms(w, exc, out, details);
        }
    } else if (pos == "adj" || pos == "adv") {
        if (is_lower_word(w) && w.find('-') == std::string::npos) {
            comparison_forms(w, pos, exc, out);
        } else if (pos == "adj" && w.size() > 3 && w[0] >= 'A' && w[0] <= 'Z' && is_lower_word(w.substr(1)) &&
                   (ends_with(w, "an") || ends_with(w, "i"))) {
            // An adjective of a people is its noun too, with a plural: Americans, Pakistanis.
            out.emplace_back(w + "s", "plural");
        }
    }
    return out;
}

} // namespace

void add_exception_list(std::string_view text, FormsOfBase& into)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = files::next_line(text, pos);
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < line.size()) {
            const std::size_t end = std::min(line.find(' ', i), line.size());
            if (end > i) {
                std::string word(line.substr(i, end - i));
                std::replace(word.begin(), word.end(), '_', ' ');
                std::erase(word, '\r');
                if (!word.empty()) {
                    words.push_back(std::move(word));
                }
            }
            i = end + 1;
        }
        for (std::size_t b = 1; b < words.size(); ++b) {
            if (words[b] == words[0]) {
                continue; // "is is", "after after": no form of its own
            }
            auto& list = into[words[b]];
            if (std::find(list.begin(), list.end(), words[0]) == list.end()) {
                list.push_back(words[0]);
            }
        }
    }
}

Result<Exceptions> read_exceptions(const std::string& folder)
{
    Exceptions out;
    const std::array<std::pair<const char*, FormsOfBase*>, 4> lists = {{
        {"noun.exc", &out.noun},
        {"verb.exc", &out.verb},
        {"adj.exc", &out.adj},
        {"adv.exc", &out.adv},
    }};
    for (const auto& [name, into] : lists) {
        const std::string path = folder + "/" + name;
        const auto text = files::read(path);
        if (!text || text->empty()) {
            return Error{"cannot read WordNet's exception list " + path + " (install wordnet-base)"};
        }
        add_exception_list(*text, *into);
    }
    return out;
}

namespace {

forms::Forms forms_of(const std::string& headword, const std::string& pos, const Exceptions& exceptions)
{
    Collector c{headword, {}};
    for (const auto& k : contractions) {
        if (k.base == headword) {
            c.add(std::string(k.contraction), "contraction", std::string(k.stands_for));
        }
    }
    if (pos == "num") {
        // Of the numbers, only the round ones that count things of their own have a plural
        // ("hundreds of people", "millions").
        static const Words counted = {"hundred",  "thousand", "million", "billion",
                                      "trillion", "dozen",    "score"};
        if (counted.count(headword) > 0) {
            c.add(headword + "s", "plural");
        }
        return c.forms;
    }
    if (pos == "det") {
        // few, fewer, fewest; many, more, most
        for (const auto& e : extra_comparisons) {
            if (e.pos == pos && e.base == headword) {
                c.add(std::string(e.comparative), "comparative");
                c.add(std::string(e.superlative), "superlative");
            }
        }
        return c.forms;
    }
    if (pos != "n" && pos != "v" && pos != "adj" && pos != "adv") {
        return c.forms;
    }
    const bool several_words = headword.find(' ') != std::string::npos;
    if (several_words && pos == "n") {
        // "attorney general": the exception lists give the plural of the whole ("attorneys general")
        const auto whole = exceptions_of(exceptions.noun, headword);
        for (const auto& form : whole) {
            c.add(form, "plural");
        }
        if (!whole.empty()) {
            return c.forms;
        }
    }
    if (several_words && (pos == "adj" || pos == "adv")) {
        return {};
    }
    const Split split = split_for(headword, pos);
    if (split.word.empty()) {
        return {};
    }
    const auto put_back = [&](const std::string& word) {
        return split.prefix + word + split.suffix;
    };

    std::vector<std::pair<std::string, std::string>> details;
    for (const auto& [text, description] : inflections(split.word, pos, exceptions, details)) {
        std::string detail;
        for (const auto& d : details) {
            if (d.first == text) {
                detail = d.second;
            }
        }
        c.add(put_back(text), description, detail);
    }
    if (pos == "v" && split.suffix.empty()) {
        for (const auto& n : negatives) {
            if (n.base == headword) {
                c.add(std::string(n.negative), "negative", std::string(n.detail));
            }
        }
    }
    const auto variants =
        is_lower_word(split.word) ? spelling_variants(split.word, pos) : std::vector<Variant>{};
    for (const auto& v : variants) {
        const std::string label = v.british ? "British spelling" : "American spelling";
        c.add(put_back(v.text), label);
        std::vector<std::pair<std::string, std::string>> ignored;
        for (const auto& [text, description] : inflections(v.text, pos, exceptions, ignored)) {
            // The variant's own spelling marks ("(British spelling)") stay; others get its label.
            if (description.find("spelling") != std::string::npos) {
                c.add(put_back(text), description);
            } else {
                c.add(put_back(text), description + " (" + label + ")");
            }
        }
    }
    return c.forms;
}

} // namespace

forms::Forms generate(const std::string& headword, const std::string& pos, const Exceptions& exceptions)
{
    forms::Forms out = forms_of(headword, pos, exceptions);
    // Text copied from a web page or a word processor writes the apostrophe as U+2019 (it’s,
    // don’t): each form with an apostrophe is found in that spelling too.
    const std::size_t made = out.size();
    for (std::size_t i = 0; i < made; ++i) {
        std::string curly = out[i].text;
        for (std::size_t at = curly.find('\''); at != std::string::npos; at = curly.find('\'', at + 3)) {
            curly.replace(at, 1, "\u2019");
        }
        if (curly != out[i].text) {
            forms::Form f = out[i];
            f.text = std::move(curly);
            out.push_back(std::move(f));
        }
    }
    return out;
}

} // namespace dorvanik::english_forms
