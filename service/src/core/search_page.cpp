// The result page of a lookup: the entry and its phrases, or for a miss what may help.
#include "addresses.h"
#include "html.h"
#include "inflection_table.h"
#include "normalize.h"
#include "request.h"
#include "romanization.h"
#include "schema.h"
#include "service.h"
#include "store.h"
#include "text.h"

#include <algorithm>
#include <span>
#include <vector>

namespace dorvanik {

namespace {

constexpr std::size_t max_word_length = 100; // code points
constexpr std::size_t max_translations = 12;
constexpr std::size_t max_phrases = 5;
constexpr std::size_t max_suggestions = 8;
constexpr std::size_t max_romanized = 5; // entries found from Latin letters

// The code is later written into links as it stands, so this test is what keeps it to digits:
// "0042" passes, "42" and a missing parameter do not.
bool is_four_digits(const std::string* code)
{
    return code != nullptr && code->size() == 4 &&
           std::all_of(code->begin(), code->end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A paragraph of text in a language, with its direction.
void text_in(std::string& out, std::string_view tag, std::string_view cls, std::string_view code,
             std::string_view s)
{
    // The tag and the class are written as they stand, so callers must pass fixed names; the code
    // and the text go through html::text.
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

// The result is already HTML, with "&amp;" between the parameters, so it is appended as it is;
// passing it through an escaping step would spoil the link.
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

// A Pashto word's romanization, after the word: in Latin letters, left to right, isolated from the
// right-to-left run around it.
void romanization(std::string& out, std::string_view roman)
{
    if (roman.empty()) {
        return;
    }
    out += " <span class=\"romanization\" lang=\"ps-Latn\" dir=\"ltr\">";
    html::text(out, roman);
    out += "</span>";
}

// A paragraph of Pashto with its romanization after it on the same line; without one, the
// paragraph alone.
void pashto_line(std::string& out, std::string_view cls, std::string_view text, std::string_view roman)
{
    if (roman.empty()) {
        text_in(out, "p", cls, "ps", text);
        return;
    }
    out += "<div class=\"pashto-line\" dir=\"rtl\">";
    text_in(out, "p", cls, "ps", text);
    romanization(out, roman);
    out += "</div>";
}

struct SearchContext
{
    const Store& store;
    const Direction& dir;
    std::string_view lang;
    std::string_view code;
    const std::string& base;
    std::string_view source_code;     // language code of the headwords
    std::string_view target_code;     // language code of the translations
    std::string direction_label;      // "English → Pashto"
    mutable bool forms_shown = false; // a form line or an inflection table is on the page
};

// Above an entry found through a form: what the searched word is of its headword.
void render_form_of(std::string& out, const SearchContext& ctx, const Entry& e)
{
    const bool pashto = ctx.source_code == "ps";
    for (const auto& f : e.form_of) {
        if (!pashto) {
            out += "<p class=\"form-of\">";
            html::text(out, describe(f, e.headword));
            out += "</p>";
            continue;
        }
        // The same line, its Pashto words isolated so that they keep their order in English text.
        out += "<p class=\"form-of\" lang=\"en\" dir=\"ltr\"><bdi lang=\"ps\">";
        html::text(out, f.form);
        out += "</bdi>: ";
        html::text(out, f.description);
        out += " of <bdi lang=\"ps\">";
        html::text(out, e.headword);
        out += "</bdi>";
        if (!f.detail.empty()) {
            out += ", ";
            html::text(out, f.detail);
        }
        out += "</p>";
    }
}

// The forms that fit one of the records the translations come from (a record's part of speech is
// the first word of its pairs' notes): a spelling that is a noun and an adjective shows a noun
// record the noun's table only.
std::vector<FormView> fitting(std::vector<FormView> forms, std::span<const Translation> records)
{
    std::erase_if(forms, [&](const FormView& f) {
        return std::none_of(records.begin(), records.end(), [&](const Translation& t) {
            return fits_record(f.pos, schema::pos_of_note(t.note));
        });
    });
    return forms;
}

// A Pashto headword's inflection tables, those of its records' parts of speech; under a to-Pashto
// entry, those of its first translation that has any, folded away under a line that opens them.
void render_forms_table(std::string& out, const SearchContext& ctx, const Entry& e)
{
    const FormsIndex& forms = ctx.store.forms();
    if (ctx.source_code == "ps") {
        auto all = forms.forms_of(FormsIndex::Side::Pashto, e.headword);
        render_inflection_tables(out, e.translations.empty() ? all : fitting(std::move(all), e.translations),
                                 ctx.lang, ctx.code);
        return;
    }
    if (ctx.target_code != "ps") {
        return;
    }
    for (const auto& t : e.translations) {
        if (!forms.has_table(FormsIndex::Side::Pashto, t.text, schema::pos_of_note(t.note))) {
            continue;
        }
        const auto table = fitting(forms.forms_of(FormsIndex::Side::Pashto, t.text), std::span(&t, 1));
        if (std::none_of(table.begin(), table.end(), [](const FormView& f) { return !f.table.empty(); })) {
            continue;
        }
        // Its forms are searched from Pashto.
        std::string from_pashto = "PashtoTo";
        if (const Language* l = ctx.store.language(ctx.dir.code)) {
            from_pashto += l->name;
        }
        Direction reverse;
        if (!ctx.store.parse_direction(from_pashto, reverse)) {
            return;
        }
        out += "<details class=\"inflection\"><summary>Forms of ";
        text_in(out, "bdi", "", "ps", t.text);
        out += "</summary>";
        render_inflection_tables(out, table, from_pashto, ctx.code);
        out += "</details>";
        return;
    }
}

// found_by: for an entry found from Latin letters, the romanization it was found by, named when
// it is not the one shown beside the headword.
void render_entry(std::string& out, const SearchContext& ctx, const Entry& e, std::string_view found_by = {})
{
    out += "<div class=\"entry\" data-id=\"";
    out += std::to_string(e.id);
    out += "\">";
    const std::size_t before_form_of = out.size();
    render_form_of(out, ctx, e);
    ctx.forms_shown = ctx.forms_shown || out.size() != before_form_of;
    // From Pashto, a spelling of two words said differently: the headword shows how its first
    // translation's record says it, and a translation whose record says it otherwise says so.
    const std::string_view shown =
        ctx.dir.to_pashto || e.translations.empty() || e.translations.front().roman.empty()
            ? ctx.store.romanization(e.headword)
            : std::string_view(e.translations.front().roman);
    if (ctx.dir.to_pashto) {
        text_in(out, "p", "headword", ctx.source_code, e.headword);
    } else {
        pashto_line(out, "headword", e.headword, shown);
        if (!found_by.empty() && found_by != shown) {
            out += "<p class=\"found-by\">Found by the romanization";
            romanization(out, found_by);
            out += "</p>";
        }
    }
    for (const auto& t : e.translations) {
        if (ctx.dir.to_pashto) {
            pashto_line(out, "translation", t.text,
                        t.roman.empty() ? ctx.store.romanization(t.text) : t.roman);
        } else {
            text_in(out, "p", "translation", ctx.target_code, t.text);
            const std::string_view said = t.roman.empty() ? ctx.store.romanization(e.headword) : t.roman;
            if (!said.empty() && said != shown) {
                out += "<p class=\"said-as\" lang=\"en\" dir=\"ltr\">in this sense said";
                romanization(out, said);
                out += "</p>";
            }
        }
        if (!t.note.empty()) {
            text_in(out, "p", "gloss", "en", t.note); // part of speech and sense, in English
        }
        // A translation from one of the user's own dictionaries names it, unless the entry's
        // source line below already does.
        if (t.source_id != e.translations.front().source_id) {
            if (const SourceInfo* s = ctx.store.source(t.source_id);
                s != nullptr && schema::is_user_dictionary(s->category)) {
                text_in(out, "p", "origin", "en", "from " + s->package);
            }
        }
    }
    const std::size_t before_tables = out.size();
    render_forms_table(out, ctx, e);
    ctx.forms_shown = ctx.forms_shown || out.size() != before_tables;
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
        out += "</a>";
        if (!ctx.dir.to_pashto) {
            romanization(out, ctx.store.romanization(p.headword));
        }
        out += ' ';
        if (!p.translations.empty()) {
            text_in(out, "span", "phrase-translation", ctx.target_code, p.translations.front().text);
            if (ctx.dir.to_pashto) {
                const Translation& t = p.translations.front();
                romanization(out, t.roman.empty() ? ctx.store.romanization(t.text) : t.roman);
            }
        }
        out += "</li>";
    }
    out += "</ul>\n";
}

// Typed into the wrong direction ("house" in Pashto → English) is a common slip: a link to the
// direction that has the word; true when there is one.
bool render_other_direction(std::string& out, const SearchContext& ctx, const std::string& other_name,
                            const std::string& key)
{
    const Direction& dir = ctx.dir;
    const std::string reverse_lang = dir.to_pashto ? "PashtoTo" + other_name : other_name + "ToPashto";
    Direction reverse;
    if (!ctx.store.parse_direction(reverse_lang, reverse)) {
        return false;
    }
    const auto there = ctx.store.lookup(reverse, key, 1);
    if (there.empty()) {
        return false;
    }
    out += "<p class=\"other-direction\"><a href=\"";
    out += search_link(there.front().headword, reverse_lang, ctx.code);
    out += "\">";
    html::text(out, dir.to_pashto ? "Pashto → " + other_name : other_name + " → Pashto");
    out += "</a> has it.</p>";
    return true;
}

// From Pashto, a word in Latin letters: the entries of the Pashto headwords it spells, and the
// phrases of the first; false when it spells none. A word the other direction has keeps its link
// there, and then only exact and folded spellings count, not near ones.
bool render_romanized(std::string& out, const SearchContext& ctx, const std::string& other_name,
                      const std::string& key)
{
    std::string link;
    const bool other = render_other_direction(link, ctx, other_name, key);
    const auto hits = ctx.store.find_romanized(ctx.dir, key, max_romanized, !other);
    std::vector<Entry> phrases;
    std::vector<std::int64_t> shown; // entry ids: a headword and its form find one entry
    for (const auto& h : hits) {
        // As a search for the Pashto word: its entry, or (a form) its headword's with a form-of line.
        for (const auto& e : ctx.store.find_word(ctx.dir, h.pashto_key, h.pashto, max_translations).entries) {
            if (shown.size() == max_romanized || std::find(shown.begin(), shown.end(), e.id) != shown.end()) {
                continue;
            }
            if (shown.empty()) {
                out += link;
                phrases = ctx.store.phrases(ctx.dir, h.pashto_key, max_phrases);
            }
            shown.push_back(e.id);
            render_entry(out, ctx, e, h.roman);
        }
    }
    render_phrases(out, ctx, phrases);
    return !shown.empty();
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
        part.forms = ctx.forms_shown;
        return part;
    }
    if (!dir.to_pashto && has_latin_letter(key) && render_romanized(out, ctx, other_name, key)) {
        part.hit = true;
        part.forms = ctx.forms_shown;
        return part;
    }
    render_other_direction(out, ctx, other_name, key);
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
            if (!dir.to_pashto) {
                romanization(out, store.romanization(s.word));
            }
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

// The title goes through html::text but message_html is inserted as it is, so the caller must
// escape whatever it takes from the request.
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

    const Found found = store_.find_word(dir, key, word, max_translations);
    const auto& entries = found.entries;
    // The part below the query line depends on the key, not on the spelling typed, unless the
    // entry is shown in a typed spelling other than its first, or another spelling of the key
    // finds other entries first: then it is kept under the spelling too.
    const bool shared = entries.empty() || !entries.front().typed_spelling;
    std::string cache_key;
    std::shared_ptr<const SearchPart> part;
    if (shared) {
        cache_key.reserve(base.size() + lang->size() + code->size() + key.size() + 3);
        cache_key.append(base).append("\n").append(*lang).append("\n").append(*code).append("\n").append(key);
        if (found.spelling_matters) {
            cache_key.append("\n").append(nfc(word));
        }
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
    html::begin_page(out, word + " · " + ctx.direction_label, attributes,
                     part->forms ? inflection_style : std::string_view());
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

} // namespace dorvanik
