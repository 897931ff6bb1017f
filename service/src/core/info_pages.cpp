// The pages around the lookups: the language lists, the notice strip and help.
#include "html.h"
#include "lang_name.h"
#include "schema.h"
#include "service.h"
#include "store.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <vector>

namespace dorvanik {

namespace {

std::string with_thousands(std::int64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return out;
}

// The names of the languages with pairs in one direction, one a line.
void names_with_pairs(std::string& out, const std::vector<Language>& languages, std::int64_t Language::*pairs)
{
    bool first = true;
    for (const auto& l : languages) {
        if (l.*pairs > 0) {
            if (!first) {
                out += '\n';
            }
            html::text(out, l.name);
            first = false;
        }
    }
}

} // namespace

Response Service::languages_page() const
{
    Response r;
    std::string& out = r.body;
    html::begin_page(out, "Languages", "data-page=\"languages\"");
    out += "<h1>Languages</h1><h2>To Pashto from</h2><pre id=\"XToPashto\">";
    names_with_pairs(out, store_.languages(), &Language::to_pashto);
    out += "</pre><h2>From Pashto to</h2><pre id=\"PashtoToX\">";
    names_with_pairs(out, store_.languages(), &Language::from_pashto);
    out += "</pre><h2>Entries</h2><table class=\"counts\"><tr><th>Language</th><th>to Pashto</th>"
           "<th>from Pashto</th></tr>";
    for (const auto& l : store_.languages()) {
        out += "<tr><td>";
        html::text(out, l.name);
        out += "</td><td>";
        out += with_thousands(l.to_pashto);
        out += "</td><td>";
        out += with_thousands(l.from_pashto);
        out += "</td></tr>";
    }
    out += "</table>";
    html::end_page(out);
    return r;
}

Response Service::notices_page() const
{
    Response r;
    std::string& out = r.body;
    constexpr std::string_view strip_style =
        "html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden}"
        "body{padding:5px 10px;font-size:12px;line-height:1.45;background:#f4f6fa}"
        ".line{white-space:nowrap;overflow:hidden;text-overflow:ellipsis;margin:0}"
        ".sources{white-space:normal;display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:2}"
        "@media (prefers-color-scheme:dark){body{background:#1d2129}}";
    html::begin_page(out, "Notices", "data-page=\"notices\"", strip_style);
    std::int64_t total = 0;
    for (const auto& l : store_.languages()) {
        total += std::max(l.to_pashto, l.from_pashto);
    }
    out += "<p class=\"line\"><b>Dorvanik Dictionaries</b> · offline Pashto dictionary: ";
    out += with_thousands(total);
    out += " word pairs in ";
    out += std::to_string(store_.languages().size());
    out += " languages, ";
    out += with_thousands(store_.pashto_word_count());
    out += " Pashto spellings";
    std::string english_forms_sources;
    for (const auto& p : store_.packages()) {
        // A source of no pairs gave the spellings or the English forms, or nothing at all.
        const bool spellings = p.category == schema::pashto_spellings_category;
        if (p.pairs == 0 && (spellings || p.category == schema::english_forms_category)) {
            std::string& to = spellings ? out : english_forms_sources;
            to += " (";
            html::text(to, p.package);
            to += ", ";
            html::text(to, p.licence);
            to += ')';
        }
    }
    if (!english_forms_sources.empty()) {
        out += ", ";
        out += with_thousands(static_cast<std::int64_t>(store_.forms().size(FormsIndex::Side::English)));
        out += " English forms";
        out += english_forms_sources;
    }
    out += ".</p>";
    // Sources by licence, largest first; the help page has the full table.
    std::map<std::string, std::vector<std::string>> by_licence;
    std::vector<std::string> licence_order;
    std::string own;  // our own core vocabulary, named first
    std::string user; // the user's own dictionaries, named next
    for (const auto& p : store_.packages()) {
        if (p.pairs == 0) {
            continue;
        }
        if (p.category == schema::core_vocabulary_category) {
            // Names come from side files too (name=): written as all text is, link word broken up.
            own.clear();
            html::text(own, p.package);
            own += " (";
            html::text(own, p.licence);
            own += ") · ";
            continue;
        }
        if (schema::is_user_dictionary(p.category)) {
            user += user.empty() ? "Your dictionaries: " : ", ";
            html::text(user, p.package);
            user += " (";
            html::text(user, p.licence);
            user += ')';
            continue;
        }
        if (by_licence.find(p.licence) == by_licence.end()) {
            licence_order.push_back(p.licence);
        }
        by_licence[p.licence].push_back(p.package);
    }
    out += "<p class=\"line sources\">Sources: ";
    out += own;
    if (!user.empty()) {
        out += user;
        out += " · ";
    }
    out += "Debian packages: ";
    bool first_licence = true;
    for (const auto& licence : licence_order) {
        if (!first_licence) {
            out += " · ";
        }
        first_licence = false;
        const auto& packages = by_licence[licence];
        const std::size_t shown = packages.size() > 3 ? 2 : packages.size();
        for (std::size_t i = 0; i < shown; ++i) {
            if (i > 0) {
                out += ", ";
            }
            html::text(out, packages[i]);
        }
        if (shown < packages.size()) {
            out += " and ";
            out += std::to_string(packages.size() - shown);
            out += " more";
        }
        out += " (";
        html::text(out, licence);
        out += ')';
    }
    out += ". Details and licence texts: Help.</p><p class=\"line tip\">Tip: type Pashto with any "
           "Arabic-script keyboard — ی/ي/ې, ک/ك and ه/ة "
           "spellings all find the same word.</p>";
    html::end_page(out);
    return r;
}

// Where the user's own dictionaries go, which formats work, and what became of each found.
void Service::user_dictionaries_section(std::string& out) const
{
    const UserDictionaryReport& report = user_dictionaries_;
    out += "<h2>Your own dictionaries</h2><p>";
    if (report.folder.empty()) {
        out += "The service was started without a folder for your own dictionaries.</p>";
        return;
    }
    out += "Dictionaries you own can be put in <code class=\"dictionaries-folder\">";
    html::text(out, report.folder);
    out += R"html(</code> (or in a folder inside it): StarDict dictionaries (<code>NAME.ifo</code> with
<code>NAME.idx</code> or <code>NAME.idx.gz</code> and <code>NAME.dict</code> or <code>NAME.dict.dz</code>) and dictd
dictionaries (<code>NAME.index</code> with <code>NAME.dict</code> or <code>NAME.dict.dz</code>). The dictionary service
reads them when it starts; their translations come after ours, each with the name of its dictionary. Which way a
dictionary translates is taken from a side file <code>NAME.dorvanik</code> with the lines <code>from=en</code> and
<code>to=ps</code> (codes or English names of languages; <code>name=</code> gives it another name), else from its title
or file name (<code>English-Pashto</code>, <code>eng-pus</code>); without either, headwords in Arabic script make it
Pashto to English and others English to Pashto.</p>
)html";
    auto direction = [](std::string_view d) {
        const auto parsed = parse_lang_name(d);
        if (!parsed) {
            return std::string(d);
        }
        return parsed->to_pashto ? parsed->name + " → Pashto" : "Pashto → " + parsed->name;
    };
    if (report.loaded.empty()) {
        out += "<p class=\"user-dictionaries\">None found there yet.</p>";
    } else {
        out += "<ul class=\"user-dictionaries\">";
        for (const auto& d : report.loaded) {
            out += "<li><b>";
            html::text(out, d.name);
            out += "</b>, ";
            html::text(out, direction(d.direction));
            out += " (<code>";
            html::text(out, d.file);
            out += "</code>)</li>";
        }
        out += "</ul>";
    }
    if (!report.skipped.empty()) {
        out += "<p>These could not be read and were left out:</p><ul class=\"skipped-dictionaries\">";
        for (const auto& [file, why] : report.skipped) {
            out += "<li><code>";
            html::text(out, file);
            out += "</code>: ";
            html::text(out, why);
            out += "</li>";
        }
        out += "</ul>";
    }
}

namespace {

// How Pashto is written in Latin letters on the pages, and that the Pashto panel takes it. The
// scheme is the one service/data/vocabulary/README.md documents: keep the two in step.
void romanization_section(std::string& out, std::size_t romanizations)
{
    out += R"html(<h2 id="romanization">Pashto in Latin letters</h2>
<p>Each Pashto word on a result page is followed by how it is said, in Latin letters (its romanization), where
the dictionary knows it: )html";
    out += with_thousands(static_cast<std::int64_t>(romanizations));
    out +=
        R"html( Pashto spellings have one. An acute accent marks the stressed vowel (<i>x̌ədzá</i>) where the
stress is known. Most letters are read as in English; these are the ones to learn:</p>
<table class="romanization-scheme"><tr><th>Written</th><th>Letter and sound</th><th>Example</th></tr>
<tr><td>a, aa</td><td>short a; long a (<bdi lang="ps">ا</bdi> or <bdi lang="ps">آ</bdi>)</td><td><i>plaar</i> <bdi lang="ps">پلار</bdi> father</td></tr>
<tr><td>ə</td><td>the short central vowel (zwarakay)</td><td><i>zə</i> <bdi lang="ps">زه</bdi> I</td></tr>
<tr><td>i, ee; u, oo</td><td>short and long i; short and long u</td><td><i>maashóom</i> <bdi lang="ps">ماشوم</bdi> child</td></tr>
<tr><td>e, o</td><td><bdi lang="ps">ې</bdi> e; <bdi lang="ps">و</bdi> said o</td><td><i>mez</i> <bdi lang="ps">مېز</bdi> table, <i>kor</i> <bdi lang="ps">کور</bdi> house</td></tr>
<tr><td>ay, əy</td><td><bdi lang="ps">ی</bdi> at the end of a masculine word; <bdi lang="ps">ۍ</bdi></td><td><i>saṛáy</i> <bdi lang="ps">سړی</bdi> man, <i>ḍoḍə́y</i> <bdi lang="ps">ډوډۍ</bdi> bread</td></tr>
<tr><td>x̌</td><td><bdi lang="ps">ښ</bdi>, a sh with the tongue turned back (in the north said kh)</td><td><i>x̌ədzá</i> <bdi lang="ps">ښځه</bdi> woman</td></tr>
<tr><td>ǵ</td><td><bdi lang="ps">ږ</bdi>, its voiced partner (in the north said g)</td><td><i>ǵíra</i> <bdi lang="ps">ږیره</bdi> beard</td></tr>
<tr><td>ṭ ḍ ṛ ṇ</td><td><bdi lang="ps">ټ</bdi> ṭ, <bdi lang="ps">ډ</bdi> ḍ, <bdi lang="ps">ړ</bdi> ṛ, <bdi lang="ps">ڼ</bdi> ṇ: said with the tongue curled back</td><td><i>saṛáy</i> <bdi lang="ps">سړی</bdi></td></tr>
<tr><td>ts, dz</td><td><bdi lang="ps">څ</bdi> ts, <bdi lang="ps">ځ</bdi> dz</td><td><i>x̌ədzá</i> <bdi lang="ps">ښځه</bdi></td></tr>
<tr><td>ch, kh, gh, sh, zh</td><td><bdi lang="ps">چ</bdi> ch, <bdi lang="ps">خ</bdi> kh, <bdi lang="ps">غ</bdi> gh, <bdi lang="ps">ش</bdi> sh, <bdi lang="ps">ژ</bdi> zh</td><td><i>khor</i> <bdi lang="ps">خور</bdi> sister</td></tr>
<tr><td>'</td><td><bdi lang="ps">ع</bdi> or <bdi lang="ps">ء</bdi>: a break between two vowels or after a vowel</td><td><i>ma'náa</i> <bdi lang="ps">معنا</bdi> meaning</td></tr>
</table>
<p>As the script leaves short vowels unwritten, one spelling can be two words said differently: each
shows its own, and from Pashto a sense said otherwise than its headword says so after it
(<bdi lang="ps">ملا</bdi> <i>mulláa</i>, a mullah; as the waist, <i>mlaa</i>).</p>
<p>You can type Latin letters into the Pashto panel: <b>kor</b> finds <bdi lang="ps">کور</bdi>, <b>khaza</b>, <b>shadza</b> or
<b>xədza</b> find <bdi lang="ps">ښځه</bdi>, <b>obuh</b> finds <bdi lang="ps">اوبه</bdi>. Accents and dots can be left out, and the ways learners write
Pashto are understood: long or short vowels (aa or a, ee or i, oo or u), ə written as a, e, i or u or left out,
x, sh or kh for <bdi lang="ps">ښ</bdi>, g or zh for <bdi lang="ps">ږ</bdi>, s for ts and z for dz, and ai or ey for a final ay. The word whose
romanization you typed is shown first, then words that spell alike, or, when nothing does, the nearest
spellings; the list under the field offers the Pashto words as you type.</p>
)html";
}

} // namespace

Response Service::help_page(const std::string& base) const
{
    Response r;
    std::string& out = r.body;
    html::begin_page(out, "Dorvanik Dictionaries — Help", "data-page=\"help\"", "body{max-width:46em}");
    out += R"html(<h1>Dorvanik Dictionaries — Help</h1>
<h2>Looking up a word</h2>
<p>Choose a dictionary (for example English → Pashto or Pashto → English) and type a word. Pashto may be typed
with any Arabic-script keyboard: Arabic or Persian forms of ye, kaf and he, vowel marks and joiners are all
understood, and the entry is shown in its stored spelling. When a word is not found, the nearest headwords are
offered; each is a link that searches again.</p>
)html";
    romanization_section(out, store_.romanization_count());
    out += R"html(<h2>Your word list</h2>
<p>"Add to word list" under an entry saves the word in a plain text file, one entry per line:
<code>$XDG_DATA_HOME/dorvanik/wordlist.txt</code>, which is
<code>~/.local/share/dorvanik/wordlist.txt</code> when <code>XDG_DATA_HOME</code> is not set.
You can open, edit, back up or delete it like any text file.</p>
)html";
    user_dictionaries_section(out);
    out += R"html(<h2>Using another dictionary service</h2>
<p>The program talks to the dictionary service at )html";
    html::text(out, base);
    out += R"html( by default. To use another one, start the program with the environment variables
<code>DORVANIK_SERVICE_BASE</code> (the dictionary service, e.g. <code>http://127.0.0.1:8428</code>) and
<code>DORVANIK_SITE_BASE</code> (where the help and notice pages come from) set to its address.</p>
<h2>Sources and licences</h2>
<p>The dictionary is built from our own core vocabulary, the English words people look up first with their
Pashto translations, parts of speech and sense notes (ranked first; licence CC0 1.0, free for any use), our own
list of names (countries, provinces, cities, rivers, mountains and given names, in both scripts; CC0 1.0, a number
of its Pashto names spelt as CLDR gives them), and from the translation data of free software packages; every
entry shows where it comes from.</p>
<table class="sources"><tr><th>Package</th><th>Licence</th><th>Pairs</th><th>Used for</th></tr>)html";
    for (const auto& p : store_.packages()) {
        out += "<tr><td>";
        html::text(out, p.package);
        out += "</td><td>";
        html::text(out, p.licence);
        out += "</td><td>";
        out += p.pairs > 0 ? with_thousands(p.pairs) : std::string("—");
        out += "</td><td>";
        html::text(out, p.category);
        out += "</td></tr>";
    }
    out += "</table><p class=\"meta\">Pashto spellings for suggestions: ";
    out += with_thousands(store_.pashto_word_count());
    out +=
        ". The full licence texts are in /usr/share/doc/&lt;package&gt;/copyright; the core vocabulary's is "
        "CC0 1.0 Universal (service/data/vocabulary/LICENSE in the source).</p>";
    html::end_page(out);
    return r;
}

} // namespace dorvanik
