// Store::find_word: a search as the result page shows it, exact spellings before folded ones and
// the headwords of forms after the word's own entry.
#include "normalize.h"
#include "store.h"
#include "text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace dorvanik {

namespace {

constexpr std::size_t max_form_entries = 6; // headwords a word can be shown as a form of
constexpr std::size_t max_form_lines = 3;   // lines of one headword's forms

} // namespace

const Store::StoredEntry* Store::variant(const DirectionData& data, const StoredEntry& e,
                                         std::string_view spelling)
{
    for (std::uint32_t i = 0; i < e.variant_count; ++i) {
        const StoredEntry& v = data.variants[e.first_variant + i];
        if (data.spellings[v.first_spelling] == spelling) {
            return &v;
        }
    }
    return nullptr;
}

Entry Store::make_entry(const DirectionData& data, const StoredEntry& e, std::size_t limit) const
{
    Entry out;
    out.id = e.id;
    out.headword = data.spellings[e.first_spelling];
    const std::size_t count = std::min<std::size_t>(limit, e.translation_count);
    out.translations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const StoredTranslation& t = data.translations[e.first_translation + i];
        out.translations.push_back(translation(t));
    }
    return out;
}

namespace {

// What text often joins to a word: a possessive د (of) before a Pashto word (دافغانستان, ددې),
// the postposition ته (to) after it (کورته, خواته, چاته), and a few short words before the few
// words real text writes them onto (پدې, اوکه, داچې, نده, لدې, ترټولو, یوځل, هرچا, ويې); the
// possessive 's after an English one (America's, people’s). The parts the word may be without
// them, likeliest first, each with what was joined; at least two letters are left, so that a
// short word stays whole.
struct Joined
{
    std::string_view rest;
    const char* what;
};

// A short word written onto the next, and the words it is written onto (none: any word). Only
// onto those, since its letters begin many words of their own (پزه, اوسي, دانه, نوم), and Dari's
// (پسر) would read as two Pashto words.
struct JoinedBefore
{
    std::string_view letters;
    const char* what;
    std::vector<std::string> onto; // search keys
};

const std::vector<JoinedBefore>& joined_before()
{
    static const std::vector<JoinedBefore> table = [] {
        auto keys = [](std::initializer_list<std::string_view> words) {
            std::vector<std::string> out;
            for (const auto w : words) {
                out.push_back(normalise_key(w));
            }
            return out;
        };
        std::vector<JoinedBefore> t;
        t.push_back({"\u062F", "\u062F (of) joined to the form", {}}); // د
        t.push_back({"\u067E", "\u067E\u0647 (in) joined to the form",
                     keys({"دې", "دغه", "دغې", "دغو", "داسې", "هغه", "هغې", "هغو", "همدې", "همدغه", "همدغې",
                           "همدغو", "خپل", "خپله", "خپلې", "خپلو"})}); // پ: په
        t.push_back(
            {"\u0627\u0648", "\u0627\u0648 (and) joined to the form", // او
             keys({"په",   "د",    "که", "نه",  "هغه",  "هغې",  "هغو", "هم",   "بل",   "بله", "خپل",
                   "خپله", "خپلو", "دا", "دې",  "دغه",  "داسې", "چې",  "بیا",  "ته",   "تر",  "له",
                   "کله",  "څه",   "هر", "ټول", "ټولو", "ډېر",  "نور", "نورو", "ورته", "سره", "پر"})});
        t.push_back({"\u062F\u0627", "\u062F\u0627 (this) joined to the form", // دا
                     keys({"چې", "دی", "ده", "دي", "هم", "به", "ځکه", "خبره"})});
        t.push_back({"\u0646", "\u0646\u0647 (not) joined to the form", keys({"دی", "ده", "دي"})}); // ن: نه
        const auto before_demonstratives = [&](std::string_view letters, const char* what,
                                               std::initializer_list<std::string_view> more) {
            auto onto = keys({"دې", "دغه", "دغې", "دغو", "داسې", "هغه", "هغې", "هغو", "همدې", "همدغه", "خپل",
                              "خپله", "خپلې", "خپلو"});
            for (const auto w : more) {
                onto.push_back(normalise_key(w));
            }
            t.push_back({letters, what, std::move(onto)});
        };
        before_demonstratives("\u0644", "\u0644\u0647 (from) joined to the form", {}); // ل: له
        before_demonstratives("\u062A\u0631", "\u062A\u0631 (up to, than) joined to the form",
                              {"ټول", "ټولو", "څو"}); // تر
        before_demonstratives("\u067E\u0631", "\u067E\u0631 (on) joined to the form", {"بنسټ", "غاړه"}); // پر
        t.push_back({"\u0644\u0627", "\u0644\u0627 (still) joined to the form", keys({"هم"})}); // لا
        t.push_back(
            {"\u06CC\u0648", "\u06CC\u0648 (one) joined to the form", keys({"ځل", "څه", "بل", "ځای"})}); // یو
        t.push_back({"\u0647\u0631", "\u0647\u0631 (every) joined to the form", // هر
                     keys({"چا", "ډول", "څه", "یو", "کله", "ځای"})});
        t.push_back({"\u0646\u0648", "\u0646\u0648 (so) joined to the form", keys({"ځکه", "په"})});    // نو
        t.push_back({"\u062E\u0648", "\u062E\u0648 (but) joined to the form", keys({"په"})});          // خو
        t.push_back({"\u0648\u0631", "\u0648\u0631 (to him, them) joined to the form", keys({"په"})}); // ور
        t.push_back({"\u0631\u0627", "\u0631\u0627 (to me, us) joined to the form", // را (رامنځ ته)
                     keys({"په", "منځ", "ښکته", "کښته"})});
        t.push_back({"\u0645\u0627", "\u0645\u0627 (me) joined to the form", keys({"سره", "ته"})}); // ما
        // the perfective و of the verb after it, written onto a weak pronoun or به (و یې ویل)
        t.push_back({"\u0648", "\u0648 (of the verb after it) joined to the form", keys({"یې", "مې", "به"})});
        return t;
    }();
    return table;
}

std::vector<Joined> without_joined(bool from_pashto, std::string_view word)
{
    std::vector<Joined> out;
    auto add = [&](std::string_view rest, const char* what) {
        if (utf8_length(rest) >= 2) {
            out.push_back({rest, what});
        }
    };
    if (from_pashto) {
        constexpr std::string_view to = "\u062A\u0647"; // ته
        const auto& table = joined_before();
        if (word.starts_with(table.front().letters)) { // د, before any word
            add(word.substr(table.front().letters.size()), table.front().what);
        }
        if (word.ends_with(to)) {
            add(word.substr(0, word.size() - to.size()), "\u062A\u0647 (to) joined to the form");
        }
        // the copula written onto the participle of کېدل or کول (شويدي, کړیده: has become, has done)
        static const std::vector<std::string> participles = [] {
            std::vector<std::string> keys;
            for (const std::string_view w : {"شوی", "شوي", "شوې", "کړی", "کړي", "کړې"}) {
                keys.push_back(normalise_key(w));
            }
            return keys;
        }();
        constexpr std::size_t copula_size = std::string_view("\u062F\u06CC").size(); // دی, ده, دي, دې
        // (cut before its د, so that the rest ends where a letter ends)
        if (word.size() > copula_size && word.substr(word.size() - copula_size).starts_with("\u062F")) {
            const std::string_view rest = word.substr(0, word.size() - copula_size);
            const std::string copula = normalise_key(word.substr(rest.size()));
            if ((copula == normalise_key("دی") || copula == normalise_key("ده")) &&
                std::find(participles.begin(), participles.end(), normalise_key(rest)) != participles.end()) {
                add(rest, "\u062F\u06CC (is) joined to the form");
            }
        }
        for (auto j = table.begin() + 1; j != table.end(); ++j) {
            // its letters as the key folds them (يو as یو), cut where a letter ends
            const std::size_t n = j->letters.size();
            if (word.size() > n && (static_cast<unsigned char>(word[n]) & 0xC0) != 0x80 &&
                normalise_key(word.substr(0, n)) == normalise_key(j->letters)) {
                const std::string_view rest = word.substr(n);
                if (std::find(j->onto.begin(), j->onto.end(), normalise_key(rest)) != j->onto.end()) {
                    add(rest, j->what);
                }
            }
        }
        return out;
    }
    for (const std::string_view s : {std::string_view("'s"), std::string_view("\u2019s")}) {
        if (word.ends_with(s)) {
            add(word.substr(0, word.size() - s.size()), "possessive");
            break;
        }
    }
    return out;
}

} // namespace

Found Store::find_word(const Direction& dir, std::string_view key, std::string_view typed,
                       std::size_t limit) const
{
    Found found = find_spelt(dir, key, typed, limit);
    const bool english = dir.to_pashto && dir.code == "en";
    if (!found.entries.empty() || (dir.to_pashto && !english)) {
        return found;
    }
    // Only when the whole word finds nothing: the first join whose rest finds something.
    const std::string spelt = nfc(typed);
    const auto spelt_parts = without_joined(!dir.to_pashto, spelt);
    for (const Joined& k : without_joined(!dir.to_pashto, key)) {
        const auto s = std::find_if(spelt_parts.begin(), spelt_parts.end(),
                                    [&](const Joined& p) { return std::string_view(p.what) == k.what; });
        if (s == spelt_parts.end()) {
            continue;
        }
        // A noun in -ت with its -ه (قدرته, ضرورته, کویته) is no word with ته after it: left alone.
        if (std::string_view(k.what).starts_with("\u062A\u0647 (to)")) {
            constexpr std::size_t heh = std::string_view("\u0647").size();
            if (!find_spelt(dir, key.substr(0, key.size() - heh), spelt.substr(0, spelt.size() - heh), 1)
                     .entries.empty()) {
                continue;
            }
        }
        Found rest = find_spelt(dir, k.rest, s->rest, limit);
        if (rest.entries.empty()) {
            continue;
        }
        for (auto& e : rest.entries) {
            e.form_of.insert(e.form_of.begin(), FormOf{spelt, k.what, ""});
        }
        rest.spelling_matters = true; // the line names the spelling typed
        return rest;
    }
    return found;
}

Found Store::find_spelt(const Direction& dir, std::string_view key, std::string_view typed,
                        std::size_t limit) const
{
    Found found;
    const DirectionData* data = data_for(dir);
    if (data == nullptr || key.empty()) {
        return found;
    }
    const std::string spelt = nfc(typed);
    auto& entries = found.entries;
    // The key's own entry: the typed spelling's alone when the key has several, the rest after
    // the headwords of exact forms.
    Entry rest;
    if (const StoredEntry* e = find(*data, key)) {
        found.spelling_matters = e->variant_count > 0;
        if (const StoredEntry* own = variant(*data, *e, spelt)) {
            entries.push_back(make_entry(*data, *own, limit));
            Entry all = make_entry(*data, *e, e->translation_count);
            for (std::uint32_t i = 0; i < e->variant_count && rest.id == 0; ++i) {
                const StoredEntry& v = data->variants[e->first_variant + i];
                if (&v != own) {
                    rest.id = v.id;
                    rest.headword = data->spellings[v.first_spelling];
                }
            }
            for (auto& t : all.translations) {
                const auto& shown = entries.front().translations;
                if (rest.translations.size() < limit &&
                    std::none_of(shown.begin(), shown.end(),
                                 [&](const Translation& s) { return s.text == t.text; })) {
                    rest.translations.push_back(std::move(t));
                }
            }
        } else {
            Entry entry = lookup(dir, key, limit, typed).front();
            const auto spellings = data->spellings.begin() + e->first_spelling;
            if (std::find(spellings, spellings + e->spelling_count, spelt) != spellings + e->spelling_count) {
                entries.push_back(std::move(entry));
            } else {
                // Only folds the same (هیلۍ for a typed هیلې): after the headwords of a form spelt so.
                rest = std::move(entry);
            }
        }
    }
    // Then the headwords the word is a form of: from English, English forms; from Pashto, Pashto.
    std::vector<FormsIndex::Match> matches;
    if (!dir.to_pashto) {
        matches = forms_.headwords_of(FormsIndex::Side::Pashto, key, spelt);
    } else if (dir.code == "en") {
        matches = forms_.headwords_of(FormsIndex::Side::English, key, spelt);
    }
    found.spelling_matters = found.spelling_matters || !matches.empty();
    std::size_t form_entries = 0;
    // The lines of m's forms on entry: none for the form that is the headword itself, and none
    // for a record's plural in no table where a table has the same spelling (it says less).
    auto add_lines = [&](Entry& entry, const FormsIndex::Match& m) {
        for (const auto& f : m.forms) {
            if (f.text == m.headword ||
                (f.table.empty() && std::any_of(m.forms.begin(), m.forms.end(), [&](const FormView& t) {
                     return !t.table.empty() && t.text == f.text;
                 }))) {
                continue;
            }
            FormOf line{std::string(f.text), std::string(f.description), std::string(f.detail)};
            if (entry.form_of.size() < max_form_lines &&
                std::none_of(entry.form_of.begin(), entry.form_of.end(), [&](const FormOf& o) {
                    return o.form == line.form && o.description == line.description &&
                           o.detail == line.detail;
                })) {
                entry.form_of.push_back(std::move(line));
            }
        }
    };
    auto add_forms = [&](bool exact) {
        for (const auto& m : matches) {
            if (m.exact != exact || form_entries == max_form_entries) {
                continue;
            }
            const StoredEntry* h = find(*data, m.head_key);
            if (h == nullptr) {
                continue; // no entry in this direction
            }
            if (const StoredEntry* v = variant(*data, *h, m.headword)) {
                h = v;
            }
            // An entry on the page already (a form that folds as its headword does: سړي of سړی)
            // gets the line; the key's folded entry, so named, comes up to where its form is.
            const auto shown =
                std::find_if(entries.begin(), entries.end(), [&](const Entry& s) { return s.id == h->id; });
            if (shown != entries.end()) {
                if (exact) {
                    add_lines(*shown, m);
                }
                continue;
            }
            if (rest.id == h->id) {
                if (exact) {
                    add_lines(rest, m);
                    entries.push_back(std::move(rest));
                    rest = Entry();
                }
                continue;
            }
            Entry entry = make_entry(*data, *h, limit);
            add_lines(entry, m);
            entries.push_back(std::move(entry));
            ++form_entries;
        }
    };
    add_forms(true);
    if (!rest.translations.empty()) {
        entries.push_back(std::move(rest));
    }
    add_forms(false);
    return found;
}

std::string describe(const FormOf& f, std::string_view headword)
{
    std::string s = f.form + ": " + f.description + " of ";
    s += headword;
    if (!f.detail.empty()) {
        s += ", " + f.detail;
    }
    return s;
}

} // namespace dorvanik
