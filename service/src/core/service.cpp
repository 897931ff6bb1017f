#include "service.h"

#include "html.h"
#include "normalize.h"
#include "request.h"
#include "schema.h"
#include "store.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <vector>

namespace dorvanik {

namespace {

constexpr std::size_t max_word_length = 100; // code points
constexpr std::size_t max_translations = 12;
constexpr std::size_t max_phrases = 5;
constexpr std::size_t max_suggestions = 8;

constexpr std::string_view search_path = "/dorvanik/searchDesktop.php";
constexpr std::string_view languages_path = "/dorvanik/getLanguages.php";
constexpr std::string_view notices_path = "/alerts/index.php";
constexpr std::string_view help_path = "/j/help.php";

bool is_four_digits(const std::string* code)
{
    return code != nullptr && code->size() == 4 &&
           std::all_of(code->begin(), code->end(), [](char c) { return c >= '0' && c <= '9'; });
}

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

std::string_view reason(int status)
{
    switch (status) {
    case 400:
        return "Bad request";
    case 404:
        return "Not found";
    case 405:
        return "Method not allowed";
    case 413:
        return "Request too large";
    case 414:
        return "Address too long";
    case 431:
        return "Headers too large";
    case 500:
        return "Internal error";
    case 503:
        return "Busy";
    default:
        return "Error";
    }
}

// A paragraph of text in a language, with its direction.
void text_in(std::string& out, std::string_view tag, std::string_view cls, std::string_view code,
             std::string_view s)
{
    out += '<';
    out += tag;
    if (!cls.empty()) {
        out += " class=\"";
        out += cls;
        out += '"';
    }
    out += " lang=\"";
    html::text(out, code);
    out += "\" dir=\"";
    out += html::direction_of(code);
    out += "\">";
    html::text(out, s);
    out += "</";
    out += tag;
    out += '>';
}

std::string search_link(std::string_view word, std::string_view lang, std::string_view code)
{
    std::string link(search_path);
    link += "?word=";
    link += html::link_word(word);
    link += "&amp;lang=";
    link += lang; // validated: letters only
    link += "&amp;code=";
    link += code; // validated: four digits
    return link;
}

struct SearchContext
{
    const Store& store;
    const Direction& dir;
    std::string_view lang;
    std::string_view code;
    const std::string& base;
    std::string_view source_code; // language code of the headwords
    std::string_view target_code; // language code of the translations
    std::string direction_label;  // "English → Pashto"
};

void render_entry(std::string& out, const SearchContext& ctx, const Entry& e)
{
    out += "<div class=\"entry\" data-id=\"";
    out += std::to_string(e.id);
    out += "\">";
    text_in(out, "p", "headword", ctx.source_code, e.headword);
    for (const auto& t : e.translations) {
        text_in(out, "p", "translation", ctx.target_code, t.text);
        if (!t.note.empty()) {
            text_in(out, "p", "gloss", "en", t.note); // part of speech and sense, in English
        }
    }
    out += "<p class=\"actions\"><a class=\"add\" href=\"";
    out += ctx.base;
    out += "/dorvanik/addToList-";
    out += html::link_word(e.headword);
    out += '-';
    out += ctx.lang;
    out += "\">Add to word list</a></p>";
    if (!e.translations.empty()) {
        if (const SourceInfo* s = ctx.store.source(e.translations.front().source_id)) {
            out += "<p class=\"source\">";
            html::text(out, s->package);
            out += " · ";
            html::text(out, s->category);
            out += "</p>";
        }
    }
    out += "</div>\n";
}

void render_phrases(std::string& out, const SearchContext& ctx, const std::vector<Entry>& phrases)
{
    if (phrases.empty()) {
        return;
    }
    out += "<h2>Phrases</h2><ul class=\"phrases\">";
    for (const auto& p : phrases) {
        out += "<li><a class=\"phrase\" href=\"";
        out += search_link(p.headword, ctx.lang, ctx.code);
        out += "\">";
        text_in(out, "span", "", ctx.source_code, p.headword);
        out += "</a> ";
        if (!p.translations.empty()) {
            text_in(out, "span", "phrase-translation", ctx.target_code, p.translations.front().text);
        }
        out += "</li>";
    }
    out += "</ul>\n";
}

// The searched part of a result page: the entry and its phrases, or for a miss what may help.
SearchPart search_part(const SearchContext& ctx, const std::string& other_name, const std::string& key,
                       const std::vector<Entry>& entries)
{
    const Store& store = ctx.store;
    const Direction& dir = ctx.dir;
    SearchPart part;
    part.hit = !entries.empty();
    std::string& out = part.html;
    if (part.hit) {
        for (const auto& e : entries) {
            render_entry(out, ctx, e);
        }
        render_phrases(out, ctx, store.phrases(dir, key, max_phrases));
        return part;
    }
    // Typed into the wrong direction ("house" in Pashto → English) is a common slip.
    const std::string reverse_lang = dir.to_pashto ? "PashtoTo" + other_name : other_name + "ToPashto";
    Direction reverse;
    if (store.parse_direction(reverse_lang, reverse)) {
        const auto there = store.lookup(reverse, key, 1);
        if (!there.empty()) {
            out += "<p class=\"other-direction\"><a href=\"";
            out += search_link(there.front().headword, reverse_lang, ctx.code);
            out += "\">";
            html::text(out, dir.to_pashto ? "Pashto → " + other_name : other_name + " → Pashto");
            out += "</a> has it.</p>";
        }
    }
    if (!dir.to_pashto && store.is_known_pashto(key)) {
        out += "<p class=\"note\">It is a known Pashto spelling, but has no translation to ";
        html::text(out, other_name);
        out += " yet.</p>";
    }
    const auto suggestions = store.suggest(dir, key, max_suggestions);
    if (!suggestions.empty()) {
        out += "<h2>Did you mean</h2><ul class=\"suggestions\">";
        for (const auto& s : suggestions) {
            out += "<li><a class=\"suggestion";
            if (!s.has_entry) {
                out += " spelling";
            }
            out += "\" href=\"";
            out += search_link(s.word, ctx.lang, ctx.code);
            out += "\">";
            text_in(out, "span", "", ctx.source_code, s.word);
            out += "</a>";
            if (!s.has_entry) {
                out += " <span class=\"meta\">(spelling only)</span>";
            }
            out += "</li>";
        }
        out += "</ul>\n";
    }
    render_phrases(out, ctx, store.phrases(dir, key, max_phrases));
    return part;
}

} // namespace

Service::Service(const Store& store, std::string listen_host, std::size_t cache_pages,
                 const std::vector<std::string>& public_hosts)
    : store_(store), fallback_host_(std::move(listen_host)),
      allowed_hosts_(allowed_hosts(fallback_host_, public_hosts)), cache_(cache_pages)
{}

Response Service::error_response(int status)
{
    Response r;
    r.status = status;
    const std::string_view title = reason(status);
    html::begin_page(r.body, title, "data-result=\"error\" data-status=\"" + std::to_string(status) + "\"");
    r.body += "<h1>";
    html::text(r.body, title);
    r.body += "</h1><p class=\"message\">";
    switch (status) {
    case 404:
        r.body += "There is no page at this address. The dictionary answers at "
                  "<a href=\"/dorvanik/getLanguages.php\">the language list</a> and its search "
                  "address; see <a href=\"/j/help.php?product=PCSoftware&amp;version=2016\">help</a>.";
        break;
    case 413:
        r.body += "The request is larger than this service accepts.";
        break;
    case 414:
        r.body += "The address is longer than this service accepts.";
        break;
    default:
        r.body += "The request could not be understood.";
        break;
    }
    r.body += "</p>";
    html::end_page(r.body);
    return r;
}

Response Service::handle(const Request& request) const
{
    Target target;
    switch (parse_target(request.target, target)) {
    case TargetError::none:
        break;
    case TargetError::too_long:
    case TargetError::malformed:
    case TargetError::bad_text:
        return error_response(400);
    }
    if (request.method != "GET" && request.method != "HEAD") {
        return error_response(405);
    }
    const std::string base = service_base(request.host, allowed_hosts_, fallback_host_);
    if (target.path == search_path) {
        return search(target, base);
    }
    if (target.path == languages_path) {
        return languages_page();
    }
    if (target.path == notices_path) {
        return notices_page();
    }
    if (target.path == help_path) {
        return help_page(base);
    }
    return error_response(404);
}

namespace {

Response search_error(std::string_view title, std::string_view message_html)
{
    Response r;
    html::begin_page(r.body, title, "data-result=\"error\"");
    r.body += "<h1>";
    html::text(r.body, title);
    r.body += "</h1><p class=\"message\">";
    r.body += message_html;
    r.body += "</p>";
    html::end_page(r.body);
    return r;
}

} // namespace

Response Service::search(const Target& target, const std::string& base) const
{
    const std::string* code = target.param("code");
    if (!is_four_digits(code)) {
        return search_error("Check the program", "This search came with a malformed product code (it must be "
                                                 "four digits). Update or reinstall the program.");
    }
    const std::string* lang = target.param("lang");
    Direction dir;
    if (lang == nullptr || !store_.parse_direction(*lang, dir)) {
        std::string message = "This dictionary has no direction called <span class=\"query\">";
        html::text(message, lang != nullptr ? *lang : std::string_view("(none)"));
        message += "</span>. Choose one from the <a href=\"/dorvanik/getLanguages.php\">language list</a>.";
        return search_error("Unknown dictionary", message);
    }
    const std::string* raw_word = target.param("word");
    const std::string word = raw_word != nullptr ? *raw_word : std::string();
    if (utf8_length(word) > max_word_length) {
        return search_error("Word too long", "Look up one word or a short phrase at a time.");
    }
    const std::string key = normalise_key(word);
    if (key.empty()) {
        return search_error("Type a word", "Type a word to look it up.");
    }

    const Language* other = store_.language(dir.code);
    const std::string other_name = other != nullptr ? other->name : dir.code;
    SearchContext ctx{store_,
                      dir,
                      *lang,
                      *code,
                      base,
                      dir.to_pashto ? std::string_view(dir.code) : std::string_view("ps"),
                      dir.to_pashto ? std::string_view("ps") : std::string_view(dir.code),
                      dir.to_pashto ? other_name + " → Pashto" : "Pashto → " + other_name};

    const auto entries = store_.lookup(dir, key, max_translations, word);
    // The part below the query line depends on the key, not on the spelling typed, unless the
    // entry is shown in a typed spelling other than its first.
    const bool shared = entries.empty() || !entries.front().typed_spelling;
    std::string cache_key;
    std::shared_ptr<const SearchPart> part;
    if (shared) {
        cache_key.reserve(base.size() + lang->size() + code->size() + key.size() + 3);
        cache_key.append(base).append("\n").append(*lang).append("\n").append(*code).append("\n").append(key);
        part = cache_.find(cache_key);
    }
    if (!part) {
        part = std::make_shared<const SearchPart>(search_part(ctx, other_name, key, entries));
        if (shared) {
            cache_.insert(cache_key, part);
        }
    }

    Response r;
    std::string& out = r.body;
    out.reserve(part->html.size() + 2048);
    std::string attributes = part->hit ? "data-result=\"hit\"" : "data-result=\"miss\"";
    attributes += " data-lang=\"";
    attributes += *lang;
    attributes += '"';
    html::begin_page(out, word + " · " + ctx.direction_label, attributes);
    if (target.word_has_stray_percent) {
        out += "<p class=\"note escape\">The word had a “%” that starts no character code (such as "
               "%20); it was read as a plain “%”.</p>";
    }
    if (!part->hit) {
        out += "<p class=\"message\">No entry for ";
        text_in(out, "span", "query", ctx.source_code, word);
        out += " in ";
        html::text(out, ctx.direction_label);
        out += ".</p>";
    }
    out += part->html;
    out += "<p class=\"meta\">";
    html::text(out, ctx.direction_label);
    out += "</p>";
    html::end_page(out);
    return r;
}

Response Service::languages_page() const
{
    Response r;
    std::string& out = r.body;
    html::begin_page(out, "Languages", "data-page=\"languages\"");
    out += "<h1>Languages</h1><h2>To Pashto from</h2><pre id=\"XToPashto\">";
    bool first = true;
    for (const auto& l : store_.languages()) {
        if (l.to_pashto > 0) {
            if (!first) {
                out += '\n';
            }
            html::text(out, l.name);
            first = false;
        }
    }
    out += "</pre><h2>From Pashto to</h2><pre id=\"PashtoToX\">";
    first = true;
    for (const auto& l : store_.languages()) {
        if (l.from_pashto > 0) {
            if (!first) {
                out += '\n';
            }
            html::text(out, l.name);
            first = false;
        }
    }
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
        ".sources{white-space:normal;display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:2}";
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
    for (const auto& p : store_.packages()) {
        if (p.pairs == 0) {
            out += " (";
            html::text(out, p.package);
            out += ", ";
            html::text(out, p.licence);
            out += ')';
        }
    }
    out += ".</p>";
    // Sources by licence, largest first; the help page has the full table.
    std::map<std::string, std::vector<std::string>> by_licence;
    std::vector<std::string> licence_order;
    std::string own; // our own core vocabulary, named first
    for (const auto& p : store_.packages()) {
        if (p.pairs == 0) {
            continue;
        }
        if (p.category == schema::core_vocabulary_category) {
            own = html_escape(p.package) + " (" + html_escape(p.licence) + ") · ";
            continue;
        }
        if (by_licence.find(p.licence) == by_licence.end()) {
            licence_order.push_back(p.licence);
        }
        by_licence[p.licence].push_back(p.package);
    }
    out += "<p class=\"line sources\">Sources: ";
    out += own;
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
<h2>Your word list</h2>
<p>"Add to word list" under an entry saves the word in a plain text file, one entry per line:
<code>$XDG_DATA_HOME/dorvanik/wordlist.txt</code>, which is
<code>~/.local/share/dorvanik/wordlist.txt</code> when <code>XDG_DATA_HOME</code> is not set.
You can open, edit, back up or delete it like any text file.</p>
<h2>Using another dictionary service</h2>
<p>The program talks to the dictionary service at )html";
    html::text(out, base);
    out += R"html( by default. To use another one, start the program with the environment variables
<code>DORVANIK_SERVICE_BASE</code> (the dictionary service, e.g. <code>http://127.0.0.1:8428</code>) and
<code>DORVANIK_SITE_BASE</code> (where the help and notice pages come from) set to its address.</p>
<h2>Sources and licences</h2>
<p>The dictionary is built from our own core vocabulary, the English words people look up first with their
Pashto translations, parts of speech and sense notes (ranked first; licence CC0 1.0, free for any use), and from
the translation data of free software packages; every entry shows where it comes from.</p>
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
