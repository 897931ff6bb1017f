#include "pashto_forms.h"

#include "../core/text.h"
#include "files.h"
#include "locale_data.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace dorvanik::pashto_forms {

namespace {

// ---------------------------------------------------------------------------------------------
// Text helpers

bool ends_with(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

std::vector<std::string> split(std::string_view s, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = s.find(separator, start);
        parts.emplace_back(
            s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& words, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty()) {
            out += ' ';
        }
        out += words[i];
    }
    return out;
}

std::string trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s);
}

std::string replace_all(std::string s, std::string_view from, std::string_view to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Romanization: stress is an acute accent on the stressed vowel (precomposed á é í ó ú, or ə
// followed by U+0301). Work is done on the decomposed spelling and composed again at the end.

constexpr std::string_view acute = "\xCC\x81";

constexpr std::array<std::pair<std::string_view, char>, 5> precomposed = {{
    {"\xC3\xA1", 'a'},
    {"\xC3\xA9", 'e'},
    {"\xC3\xAD", 'i'},
    {"\xC3\xB3", 'o'},
    {"\xC3\xBA", 'u'},
}};

std::string decompose(std::string_view r)
{
    std::string out(r);
    for (const auto& [composed, base] : precomposed) {
        out = replace_all(out, composed, std::string(1, base) + std::string(acute));
    }
    return out;
}

std::string compose(std::string_view r)
{
    std::string out(r);
    for (const auto& [composed, base] : precomposed) {
        out = replace_all(out, std::string(1, base) + std::string(acute), composed);
    }
    return out;
}

std::string unstressed(std::string_view r)
{
    return compose(replace_all(decompose(r), acute, ""));
}

// The length in bytes of the vowel letter at i of a decomposed romanization, or 0.
std::size_t vowel_at(std::string_view d, std::size_t i)
{
    if (i < d.size() && std::string_view("aeiou").find(d[i]) != std::string_view::npos) {
        return 1;
    }
    if (d.substr(i, 2) == "\xC9\x99") { // ə
        return 2;
    }
    return 0;
}

// r with the stress on its first vowel and nowhere else; r unchanged when it has no vowel.
std::string stress_first(std::string_view r)
{
    std::string d = replace_all(decompose(r), acute, "");
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (const auto n = vowel_at(d, i); n > 0) {
            d.insert(i + n, acute);
            return compose(d);
        }
    }
    return std::string(r);
}

// The number of syllables (runs of vowels) of a decomposed romanization.
int syllables(std::string_view d)
{
    int n = 0;
    bool in_vowel = false;
    for (std::size_t i = 0; i < d.size();) {
        const auto v = vowel_at(d, i);
        if (v > 0 && !in_vowel) {
            ++n;
        }
        in_vowel = v > 0 || (in_vowel && d.substr(i, acute.size()) == acute);
        i += v > 0 ? v : 1;
    }
    return n;
}

// Whether the stress of r lies on its last syllable (its last run of vowels); a word of one
// syllable, which the romanization marks no stress on, has it there.
bool stress_on_last_syllable(std::string_view r)
{
    const std::string d = decompose(r);
    auto at = d.find(acute);
    if (at == std::string::npos) {
        return syllables(d) == 1;
    }
    at += acute.size();
    while (at < d.size() && vowel_at(d, at) > 0) {
        at += vowel_at(d, at);
    }
    for (; at < d.size(); ++at) {
        if (vowel_at(d, at) > 0) {
            return false;
        }
    }
    return true;
}

// r without the letters of plain_suffix at its end (accents between them ignored); nullopt when
// r does not end so. stressed says whether an accent was among the letters taken away.
std::optional<std::string> strip_roman(std::string_view r, std::string_view plain_suffix,
                                       bool* stressed = nullptr)
{
    const std::string d = decompose(r);
    std::size_t i = d.size();
    std::size_t j = plain_suffix.size();
    bool accent = false;
    while (j > 0) {
        if (i >= acute.size() && std::string_view(d).substr(i - acute.size(), acute.size()) == acute) {
            accent = true;
            i -= acute.size();
            continue;
        }
        if (i == 0 || d[i - 1] != plain_suffix[j - 1]) {
            return std::nullopt;
        }
        --i;
        --j;
    }
    if (stressed != nullptr) {
        *stressed = accent;
    }
    return compose(d.substr(0, i));
}

// The first of the suffixes r ends with, taken away; nullopt when none.
std::optional<std::string> strip_any(std::string_view r, std::initializer_list<std::string_view> suffixes,
                                     bool* stressed = nullptr)
{
    for (const auto s : suffixes) {
        if (auto stem = strip_roman(r, s, stressed)) {
            return stem;
        }
    }
    return std::nullopt;
}

// a followed by b; the romanization is known only when every part that has text has one.
Stem cat(const Stem& a, const Stem& b)
{
    const bool known = (a.text.empty() || !a.roman.empty()) && (b.text.empty() || !b.roman.empty());
    return {a.text + b.text, known ? compose(a.roman + b.roman) : std::string()};
}

Stem cat(const Stem& a, const Stem& b, const Stem& c)
{
    return cat(cat(a, b), c);
}

// ---------------------------------------------------------------------------------------------
// The output, with each form once

class Out
{
public:
    explicit Out(std::string table) : m_table(std::move(table)) {}

    void set_table(std::string table) { m_table = std::move(table); }

    void add(const Stem& s, const std::string& description, const std::string& detail, const std::string& row,
             const std::string& column)
    {
        push({s.text, s.roman, description, detail, m_table, row, column});
    }

    // Another spelling of a form: found by a search, shown in no table.
    void variant(const Stem& s, const std::string& description, const std::string& detail)
    {
        push({s.text, s.roman, description, detail, {}, {}, {}});
    }

    forms::Forms take() { return std::move(m_forms); }

private:
    void push(forms::Form f)
    {
        if (f.text.empty()) {
            return;
        }
        const auto key = std::make_tuple(f.text, f.description, f.detail, f.table, f.row, f.column);
        if (!m_seen.insert(key).second) {
            return;
        }
        // A spelling already shown in a table with the same description needs no variant line.
        if (f.table.empty()) {
            for (const auto& g : m_forms) {
                if (g.text == f.text && g.description == f.description && g.detail == f.detail) {
                    return;
                }
            }
        }
        m_forms.push_back(std::move(f));
    }

    std::string m_table;
    forms::Forms m_forms;
    std::set<std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>> m_seen;
};

// ---------------------------------------------------------------------------------------------
// Nouns and adjectives: a stem, its romanization, and whether a stressed ending takes the stress
// (the headword's stress was on the letters the ending replaces, or on its last syllable)

struct Nominal
{
    std::string text;
    std::string roman;
    bool known = false;
    bool stress_to_ending = false;
};

// The headword less pashto_suffix (which it must end with), the romanization less the first of
// roman_suffixes it ends with.
Nominal nominal_stem(const std::string& lemma, std::string_view roman, std::string_view pashto_suffix,
                     std::initializer_list<std::string_view> roman_suffixes)
{
    Nominal n;
    n.text = lemma.substr(0, lemma.size() - pashto_suffix.size());
    if (roman.empty()) {
        return n;
    }
    if (roman_suffixes.size() == 0) {
        n.roman = std::string(roman);
        n.known = true;
        n.stress_to_ending = stress_on_last_syllable(roman);
        return n;
    }
    bool stressed = false;
    if (auto stem = strip_any(roman, roman_suffixes, &stressed)) {
        n.roman = *stem;
        n.known = true;
        n.stress_to_ending = stressed;
    }
    return n;
}

Stem with_ending(const Nominal& n, std::string_view text, std::string_view roman)
{
    Stem s{n.text + std::string(text), {}};
    if (!n.known) {
        return s;
    }
    // The stress moves onto an ending with a vowel of its own (-ó, -ə́y), not onto a bare -y.
    if (n.stress_to_ending &&
        (roman.find("ə") != std::string_view::npos || std::any_of(roman.begin(), roman.end(), [](char c) {
             return std::string_view("aeiou").find(c) != std::string_view::npos;
         }))) {
        s.roman = compose(unstressed(n.roman) + stress_first(roman));
    } else {
        s.roman = compose(n.roman + std::string(roman));
    }
    return s;
}

// A plural's oblique: -ه and -ې give way to -و, -ۍ to -یو, anything else takes -و after it.
Stem oblique_of_plural(const Stem& plural)
{
    if (ends_with(plural.text, "ۍ")) { // ډوډۍ, ازادۍ: -یو
        bool stressed = false;
        const auto stem = strip_roman(plural.roman, "əy", &stressed);
        std::string roman;
        if (stem && !plural.roman.empty()) {
            roman = stressed ? compose(unstressed(*stem) + "íyo") : *stem + "iyo";
        }
        return {plural.text.substr(0, plural.text.size() - std::string_view("ۍ").size()) + "یو", roman};
    }
    const bool a = ends_with(plural.text, "ه");
    const bool e = ends_with(plural.text, "ې");
    if (!a && !e) {
        return {plural.text + "و", plural.roman.empty() ? std::string() : plural.roman + "o"};
    }
    Stem s{plural.text.substr(0, plural.text.size() - std::string_view("ه").size()) + "و", {}};
    bool stressed = false;
    const auto stem =
        a ? strip_any(plural.roman, {"a", "ə"}, &stressed) : strip_roman(plural.roman, "e", &stressed);
    if (stem && !plural.roman.empty()) {
        s.roman = stressed ? compose(unstressed(*stem) + "ó") : *stem + "o";
    }
    return s;
}

// Whether the word ends in a letter that writes a vowel there (ا و ي ې ی ۍ), so that no ending
// of the oblique is added to it.
bool ends_with_vowel_letter(std::string_view w)
{
    for (const std::string_view v : {"ا", "و", "ي", "ې", "ی", "ۍ"}) {
        if (ends_with(w, v)) {
            return true;
        }
    }
    return false;
}

struct NounCells
{
    std::vector<Stem> sg_obl, pl, pl_obl, voc_sg, voc_pl, ablative;
    bool plural_only = false;
};

// A masculine noun that ends in a consonant takes -ه after له, تر and په (له کوره, تر ښاره, له
// لاسه ورکول, په زوره), and the same spelling counts its measures after a number (درې ځله, دوه
// ساعته). Not after a final -ه or a vowel letter; a final و or ی only where it is said as a
// consonant (ځای dzaay, پلو paláw; not سپرلی sparláy, کچالو kachaalú), as the romanization says,
// or without one, after ا or و.
bool takes_ablative(std::string_view lemma, std::string_view roman)
{
    for (const std::string_view v : {"ه", "ا", "ي", "ې", "ۍ"}) {
        if (ends_with(lemma, v)) {
            return false;
        }
    }
    if (ends_with(lemma, "و") || ends_with(lemma, "ی")) {
        if (roman.empty()) { // by the letters alone: after ا or و (ځای, زوی, پړاو)
            return ends_with(lemma, "ای") || ends_with(lemma, "وی") || ends_with(lemma, "او");
        }
        const std::string r = unstressed(roman);
        if (ends_with(lemma, "و")) {
            return ends_with(r, "w");
        }
        // y after a long vowel or o, u, e (ځای, زوی, خوی); -ay is the ending of another class
        return ends_with(r, "aay") || ends_with(r, "oy") || ends_with(r, "uy") || ends_with(r, "ey");
    }
    return true;
}

void override_cells(const Line& line, NounCells& c)
{
    if (auto v = line.all("pl"); !v.empty()) {
        c.pl = v;
        c.pl_obl.clear();
        for (const auto& p : v) {
            c.pl_obl.push_back(oblique_of_plural(p));
        }
        if (!c.voc_pl.empty()) {
            c.voc_pl = c.pl_obl;
        }
    }
    if (auto v = line.all("obl_pl"); !v.empty()) {
        c.pl_obl = v;
        if (!c.voc_pl.empty()) {
            c.voc_pl = v;
        }
    }
    if (auto v = line.all("obl_sg"); !v.empty()) {
        c.sg_obl = v;
    }
    if (auto v = line.all("voc_sg"); !v.empty()) {
        c.voc_sg = v;
        if (c.voc_pl.empty()) {
            c.voc_pl = c.pl_obl;
        }
    }
    if (auto v = line.all("voc_pl"); !v.empty()) {
        c.voc_pl = v;
    }
}

forms::Forms noun_forms(const Line& line, std::string_view roman)
{
    const std::string& l = line.lemma;
    const Stem self{l, std::string(roman)};
    const std::string& k = line.cls;
    NounCells c;
    if (k == "m-c") {
        const auto n =
            ends_with(l, "ه") ? nominal_stem(l, roman, "ه", {"a", "ə"}) : nominal_stem(l, roman, "", {});
        c.sg_obl = {self};
        c.pl = {with_ending(n, "ونه", "oona")};
        c.pl_obl = {with_ending(n, "ونو", "oono")};
        if (takes_ablative(l, roman)) {
            c.ablative = {with_ending(Nominal{n.text, n.roman, n.known, false}, "ه", "a")};
        }
    } else if (k == "m-an") {
        const auto n = nominal_stem(l, roman, "", {});
        c.sg_obl = {self};
        c.pl = {with_ending(n, "ان", "aan")};
        c.pl_obl = {with_ending(n, "انو", "aano")};
        c.voc_sg = {with_ending(Nominal{n.text, n.roman, n.known, false}, "ه", "a")};
        c.voc_pl = c.pl_obl;
    } else if (k == "m-gan") {
        const auto n = nominal_stem(l, roman, "", {});
        c.sg_obl = {self};
        c.pl = {with_ending(n, "ګان", "gaan")};
        c.pl_obl = {with_ending(n, "ګانو", "gaano")};
        c.voc_pl = c.pl_obl;
    } else if (k == "m-yan") {
        const auto n =
            ends_with(l, "ي") ? nominal_stem(l, roman, "ي", {"ee", "i"}) : nominal_stem(l, roman, "", {});
        const bool after_i = ends_with(l, "ي");
        c.sg_obl = {self};
        c.pl = {with_ending(n, "یان", after_i ? "iyaan" : "yaan")};
        c.pl_obl = {with_ending(n, "یانو", after_i ? "iyaano" : "yaano")};
        c.voc_pl = c.pl_obl;
    } else if (k == "m-ay-u" || k == "m-ay-s") {
        const auto n = nominal_stem(l, roman, "ی", {"ay"});
        const bool stressed = k == "m-ay-s";
        c.sg_obl = {with_ending(n, "ي", "i")};
        c.pl = {with_ending(n, "ي", "i")};
        // A stressed -ay has -یو in the plural oblique, and -و as much of real text writes it
        // (سړیو, سړو); an unstressed one only -و.
        c.pl_obl = {stressed ? with_ending(n, "یو", "iyo") : with_ending(n, "و", "o")};
        if (stressed) {
            c.pl_obl.push_back(with_ending(n, "و", "o"));
        }
        c.voc_sg = {with_ending(n, "یه", "ya")};
        c.voc_pl = c.pl_obl;
    } else if (k == "f-a") {
        const auto n = nominal_stem(l, roman, "ه", {"a", "ə"});
        c.sg_obl = {with_ending(n, "ې", "e")};
        c.pl = {with_ending(n, "ې", "e")};
        c.pl_obl = {with_ending(n, "و", "o")};
        c.voc_sg = c.sg_obl;
        c.voc_pl = c.pl_obl;
    } else if (k == "f-c") {
        const auto n = nominal_stem(l, roman, "", {});
        c.sg_obl = {with_ending(n, "ې", "e")};
        c.pl = {with_ending(n, "ې", "e")};
        c.pl_obl = {with_ending(n, "و", "o")};
    } else if (k == "f-ay") {
        const auto n = nominal_stem(l, roman, "ۍ", {"əy"});
        c.sg_obl = {self};
        c.pl = {self};
        c.pl_obl = {with_ending(n, "یو", "iyo")};
    } else if (k == "f-v" && ends_with(l, "ي")) {
        // A feminine in -ي (ازادي, همکاري) has -ۍ in the oblique and the plural, as one in -ۍ:
        // د ازادۍ, ازادیو.
        const auto n = nominal_stem(l, roman, "ي", {"ee", "i"});
        c.sg_obl = {with_ending(n, "ۍ", "əy")};
        c.pl = c.sg_obl;
        c.pl_obl = {with_ending(n, "یو", "iyo")};
    } else if (k == "f-v") {
        const auto n = nominal_stem(l, roman, "", {});
        c.sg_obl = {self};
        c.pl = {with_ending(n, "ګانې", "gaane")};
        c.pl_obl = {with_ending(n, "ګانو", "gaano")};
    } else if (k == "m-pl" || k == "f-pl") {
        c.plural_only = true;
        c.pl_obl = {oblique_of_plural(self)};
    } else if (k == "inv") {
        c.sg_obl = {self};
    } else if (k == "m-irr" || k == "f-irr") {
        if (k == "m-irr") {
            c.sg_obl = {self};
            if (takes_ablative(l, roman)) {
                const auto n = nominal_stem(l, roman, "", {});
                c.ablative = {with_ending(Nominal{n.text, n.roman, n.known, false}, "ه", "a")};
            }
        } else if (ends_with(l, "ه")) {
            c.sg_obl = {with_ending(nominal_stem(l, roman, "ه", {"a", "ə"}), "ې", "e")};
        } else if (ends_with_vowel_letter(l)) {
            c.sg_obl = {self};
        } else {
            c.sg_obl = {with_ending(nominal_stem(l, roman, "", {}), "ې", "e")};
        }
    }
    override_cells(line, c);

    Out out("Noun");
    if (c.plural_only) {
        out.add(self, "plural", {}, "plural", "direct");
        for (const auto& s : c.pl_obl) {
            out.add(s, "plural, oblique case", {}, "plural", "oblique");
        }
        return out.take();
    }
    out.add(self, "singular, direct case", {}, "singular", "direct");
    for (const auto& s : c.sg_obl) {
        out.add(s, "singular, oblique case", {}, "singular", "oblique");
    }
    for (const auto& s : c.voc_sg) {
        out.add(s, "singular, vocative case", {}, "singular", "vocative");
    }
    for (const auto& s : c.pl) {
        out.add(s, "plural", {}, "plural", "direct");
    }
    for (const auto& s : c.pl_obl) {
        out.add(s, "plural, oblique case", {}, "plural", "oblique");
    }
    for (const auto& s : c.voc_pl) {
        out.add(s, "plural, vocative case", {}, "plural", "vocative");
    }
    // Found by a search, shown in no table: the table's cases are the ones every noun has.
    for (const auto& s : c.ablative) {
        out.variant(s, "singular, after له or تر (ablative)", {});
    }
    return out.take();
}

struct AdjectiveCells
{
    Stem m_obl, m_pl, m_pl_obl, f, f_obl, f_pl, f_pl_obl;
};

forms::Forms adjective_forms(const Line& line, std::string_view roman)
{
    const std::string& l = line.lemma;
    const Stem self{l, std::string(roman)};
    const std::string& k = line.cls;
    AdjectiveCells c;
    if (k == "a-c") {
        auto n = nominal_stem(l, roman, "", {});
        // An adjective's endings take no stress; a word of one syllable, which the romanization
        // marks none on, has it on the stem (ډک, ډکه ḍáka).
        n.stress_to_ending = false;
        if (n.known && decompose(n.roman).find(acute) == std::string::npos &&
            syllables(decompose(n.roman)) == 1) {
            n.roman = stress_first(n.roman);
        }
        c = {self,
             self,
             with_ending(n, "و", "o"),
             with_ending(n, "ه", "a"),
             with_ending(n, "ې", "e"),
             with_ending(n, "ې", "e"),
             with_ending(n, "و", "o")};
    } else if (k == "a-ay-u") {
        const auto n = nominal_stem(l, roman, "ی", {"ay"});
        const auto i = with_ending(n, "ي", "i");
        const auto e = with_ending(n, "ې", "e");
        const auto o = with_ending(n, "و", "o");
        c = {i, i, o, e, e, e, o};
    } else if (k == "a-ay-s") {
        const auto n = nominal_stem(l, roman, "ی", {"ay"});
        const auto i = with_ending(n, "ي", "i");
        const auto ay = with_ending(n, "ۍ", "əy");
        const auto o = with_ending(n, "یو", "iyo");
        c = {i, i, o, ay, ay, ay, o};
    } else if (k == "a-ch") {
        const Stem m_pl = line.item("m_pl") != nullptr ? *line.item("m_pl") : self;
        const Stem f = line.item("f") != nullptr ? *line.item("f") : self;
        const auto n = ends_with(f.text, "ه") ? nominal_stem(f.text, f.roman, "ه", {"a", "ə"})
                                              : nominal_stem(f.text, f.roman, "", {});
        const auto e = with_ending(n, "ې", "e");
        const Stem o = line.item("obl_pl") != nullptr ? *line.item("obl_pl") : with_ending(n, "و", "o");
        c = {m_pl, m_pl, o, f, e, e, o};
    } else if (k == "a-a") {
        const auto o = with_ending(nominal_stem(l, roman, "ه", {"a", "ə"}), "و", "o");
        c = {self, self, o, self, self, self, o};
    } else {
        // Invariable: its one form is the headword.
        Out out("Adjective");
        out.add(self, "masculine singular, direct case", {}, "masculine singular", "direct");
        return out.take();
    }

    Out out("Adjective");
    out.add(self, "masculine singular, direct case", {}, "masculine singular", "direct");
    out.add(c.m_obl, "masculine singular, oblique case", {}, "masculine singular", "oblique");
    out.add(c.m_pl, "masculine plural", {}, "masculine plural", "direct");
    out.add(c.m_pl_obl, "masculine plural, oblique case", {}, "masculine plural", "oblique");
    out.add(c.f, "feminine", {}, "feminine singular", "direct");
    out.add(c.f_obl, "feminine, oblique case", {}, "feminine singular", "oblique");
    out.add(c.f_pl, "feminine plural", {}, "feminine plural", "direct");
    out.add(c.f_pl_obl, "feminine plural, oblique case", {}, "feminine plural", "oblique");
    return out.take();
}

// ---------------------------------------------------------------------------------------------
// Words with tables of their own: pronouns, determiners, numbers

struct WordKey
{
    std::string_view key;
    std::string_view description;
    std::string_view row;
    std::string_view column;
};

constexpr std::array<WordKey, 8> word_keys = {{
    {"obl", "oblique case", "oblique", "form"},
    {"poss", "possessive", "possessive", "form"},
    {"clitic", "enclitic form", "enclitic", "form"},
    {"m_obl", "oblique case", "masculine", "oblique"},
    {"f", "feminine", "feminine", "direct"},
    {"f_obl", "feminine, oblique case", "feminine", "oblique"},
    {"pl", "plural", "plural", "direct"},
    {"pl_obl", "plural, oblique case", "plural", "oblique"},
}};

forms::Forms word_forms(const Line& line, std::string_view roman)
{
    const bool personal =
        line.item("obl") != nullptr || line.item("poss") != nullptr || line.item("clitic") != nullptr;
    Out out(line.pos == "pron" ? "Pronoun" : line.pos == "num" ? "Number" : "Determiner");
    const Stem self{line.lemma, std::string(roman)};
    if (personal) {
        out.add(self, "direct case", {}, "direct", "form");
    } else {
        out.add(self, "masculine, direct case", {}, "masculine", "direct");
    }
    for (const auto& k : word_keys) {
        for (const auto& s : line.all(k.key)) {
            out.add(s, std::string(k.description), {}, std::string(k.row), std::string(k.column));
        }
    }
    return out.take();
}

// ---------------------------------------------------------------------------------------------
// Verbs

struct VerbStems
{
    Stem pres;                // imperfective present: لیک, کو, ځ
    Stem past;                // imperfective past, to which the personal endings join
    bool past_short = false;  // the 3rd person plural masculine is past + ل (else past itself)
    std::vector<Stem> p3;     // imperfective past, 3rd person singular masculine (first shown)
    Stem lead;                // written before the perfective: "کار ", "پاک "
    Stem perf;                // the perfective prefix: و, وا, or nothing
    Stem spres;               // perfective present, without the prefix: لیک, کړ, ش
    Stem spast;               // perfective past, without the prefix
    bool spast_short = false; // as past_short
    std::vector<Stem> sp3;    // perfective past, 3rd person singular masculine, without the prefix
    Stem ppl;                 // past participle, masculine singular (ends in ی)
    Stem agent;               // agent noun, masculine singular, or nothing
    bool bare_too = false;    // the perfective without its prefix stands alone too (کول in compounds)
    bool of_kedul = false;    // the perfective is کېدل's (ش-), which southern text writes with س-
    // The adjective of a verb of an adjective and کول or کېدل as it agrees in the perfective past
    // ("feminine", "masculine plural", "feminine plural"; پاکه کړه), where it changes.
    std::map<std::string, Stem> agreeing;
    Stem with_wa; // a prefix را-, در-, ور- that real text also writes with و after it before
                  // a simple verb's perfective (راوګرځېد beside راګرځېد)
    // A simple verb in -ېدل: its perfective present also written without -ېږ- (وګرځي beside
    // وګرځېږي; without the prefix). The imperfective is not made so (ګرځي): too many of its
    // spellings are other words (لوي, کړي, خوري).
    Stem short_pres;
    Stem short_spres;
};

const Stem perf_wa{"وا", "wáa"};
const Stem perf_wə{"و", "wə\xCC\x81"};

// A stem without the initial alef that the perfective prefix وا takes in.
Stem without_alef(const Stem& s)
{
    Stem out{s.text, {}};
    for (const std::string_view alef : {"آ", "ا"}) {
        if (starts_with(s.text, alef)) {
            out.text = s.text.substr(alef.size());
            break;
        }
    }
    const std::string r = unstressed(s.roman);
    if (starts_with(r, "aa")) {
        out.roman = r.substr(2);
    } else if (starts_with(r, "a")) {
        out.roman = r.substr(1);
    }
    return out;
}

// The code points of s, each as its bytes.
std::vector<std::string> code_points(std::string_view s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0) {
            n = 4;
        } else if (c >= 0xE0) {
            n = 3;
        } else if (c >= 0xC0) {
            n = 2;
        }
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// How many letters a run of romanized consonants writes (ts, dz, sh, kh, gh, ch, zh and x̌ one
// each), or nullopt when it holds a vowel.
std::optional<std::size_t> consonant_count(std::string_view r)
{
    const auto cps = code_points(r);
    std::size_t n = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const std::string& c = cps[i];
        if (c.size() == 2 && (c[0] == '\xCC' || c[0] == '\xCD')) {
            continue; // a combining mark (the caron of x̌, the dot of ṭ) belongs to the letter before it
        }
        if (c.size() == 1 && std::string_view("aeiouy").find(c[0]) != std::string_view::npos) {
            return std::nullopt;
        }
        if (c == "ə") {
            return std::nullopt;
        }
        if (i + 1 < cps.size()) {
            const std::string pair = c + cps[i + 1];
            for (const std::string_view d : {"sh", "kh", "gh", "ch", "zh", "ts", "dz"}) {
                if (pair == d) {
                    ++i;
                    break;
                }
            }
        }
        ++n;
    }
    return n;
}

// A root of one syllable whose vowel is a short a (ګټ gaṭ, غند ghand) lengthens it in the 3rd
// person singular masculine past, as تړل makes تاړه: ګاټه, غانده. Nothing for any other root.
std::optional<Stem> lengthened_root(const Stem& root)
{
    const std::string r = unstressed(root.roman);
    const auto at = r.find('a');
    if (r.empty() || at == std::string::npos || r.find_first_of("aeiouy", at + 1) != std::string::npos ||
        r.find("ə") != std::string::npos) {
        return std::nullopt;
    }
    const auto onset = consonant_count(std::string_view(r).substr(0, at));
    const auto coda = consonant_count(std::string_view(r).substr(at + 1));
    const auto letters = code_points(root.text);
    if (!onset || !coda || *onset == 0 || *onset + *coda != letters.size()) {
        return std::nullopt;
    }
    for (const auto& l : letters) {
        if (l == "ا" || l == "و" || l == "ی" || l == "ي" || l == "ې") {
            return std::nullopt;
        }
    }
    Stem out{{}, r.substr(0, at) + "aa" + r.substr(at + 1)};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        out.text += letters[i];
        if (i + 1 == *onset) {
            out.text += "ا";
        }
    }
    return out;
}

// The stems of a simple verb by rule from its infinitive (last word of lemma) and romanization.
VerbStems regular_stems(const std::string& lemma, std::string_view roman)
{
    VerbStems v;
    const std::string r = unstressed(roman);
    const Stem inf{lemma, r};
    auto root = [&](std::string_view pashto_suffix, std::string_view roman_suffix) {
        Stem s{lemma.substr(0, lemma.size() - pashto_suffix.size()), {}};
        if (auto stripped = strip_roman(r, roman_suffix)) {
            s.roman = *stripped;
        }
        return s;
    };
    if (ends_with(lemma, "ېدل")) {
        const Stem base = root("ېدل", "edəl");
        v.pres = cat(base, {"ېږ", "eǵ"});
        v.past = cat(base, {"ېد", "ed"});
        v.past_short = true;
        v.p3 = {cat(base, {"ېده", "edə"}), cat(base, {"ېد", "ed"})};
        v.agent = cat(base, {"ېدونکی", "edóonkay"});
        v.short_pres = base;
    } else if (ends_with(lemma, "ول")) {
        const Stem base = root("ول", "awəl");
        v.pres = cat(base, {"و", "aw"});
        v.past = inf;
        v.p3 = {cat(base, {"اوه", "aawə"})};
        v.agent = cat(base, {"وونکی", "awóonkay"});
    } else {
        const Stem base = root("ل", "əl");
        v.pres = base;
        v.past = inf;
        const auto lengthened = lengthened_root(base);
        v.p3 = {cat(lengthened ? *lengthened : base, {"ه", "ə"})};
        v.agent = cat(base, {"ونکی", "óonkay"});
    }
    v.ppl = cat(inf, {"ی", "ay"});
    v.sp3 = v.p3;
    v.short_spres = v.short_pres;
    if (starts_with(lemma, "ا") || starts_with(lemma, "آ")) {
        v.perf = perf_wa;
        v.spres = without_alef(v.pres);
        v.short_spres = v.short_pres.text.empty() ? Stem{} : without_alef(v.short_pres);
        v.spast = without_alef(v.past);
        v.sp3.clear();
        for (const auto& s : v.p3) {
            v.sp3.push_back(without_alef(s));
        }
    } else {
        v.perf = perf_wə;
        v.spres = v.pres;
        v.spast = v.past;
    }
    v.spast_short = v.past_short;
    return v;
}

// The items of a simple or irregular verb's line, over the stems made by rule.
void override_stems(const Line& line, VerbStems& v)
{
    if (const auto* s = line.item("pres")) {
        v.pres = *s;
        v.short_pres = {};
        v.short_spres = {};
    }
    if (const auto* s = line.item("perf")) {
        v.perf = *s;
    }
    if (const auto* s = line.item("spres")) {
        v.spres = *s;
    } else if (line.item("pres") != nullptr) {
        v.spres = v.perf.text == "وا" ? without_alef(v.pres) : v.pres;
    }
    if (const auto* s = line.item("past")) {
        v.past = *s;
        v.past_short = true;
        v.p3 = {*s};
    }
    if (auto p = line.all("p3"); !p.empty()) {
        v.p3 = p;
    }
    if (const auto* s = line.item("spast")) {
        v.spast = *s;
        v.spast_short = true;
        v.sp3 = {*s};
    } else if (line.item("past") != nullptr || line.item("p3") != nullptr) {
        v.spast = v.perf.text == "وا" ? without_alef(v.past) : v.past;
        v.spast_short = v.past_short;
        v.sp3.clear();
        for (const auto& third : v.p3) {
            v.sp3.push_back(v.perf.text == "وا" ? without_alef(third) : third);
        }
    }
    if (auto p = line.all("sp3"); !p.empty()) {
        v.sp3 = p;
    }
    if (const auto* s = line.item("ppl")) {
        v.ppl = *s;
    }
    if (const auto* s = line.item("agent")) {
        v.agent = *s;
    }
}

Stem prepend(const Stem& lead, const Stem& s)
{
    return s.text.empty() ? s : cat(lead, s);
}

void prepend_imperfective(const Stem& lead, VerbStems& v)
{
    v.pres = prepend(lead, v.pres);
    v.short_pres = prepend(lead, v.short_pres);
    v.past = prepend(lead, v.past);
    for (auto& s : v.p3) {
        s = prepend(lead, s);
    }
    v.agent = prepend(lead, v.agent);
}

// The words of a compound before its verb, with the blank after them, and the verb's own
// romanization (the last word of roman).
std::pair<Stem, std::string> compound_lead(const std::string& lemma, std::string_view roman)
{
    const auto words = split(lemma, ' ');
    const auto romans = split(trim(roman), ' ');
    Stem lead{join(words, 0, words.size() - 1) + " ", {}};
    std::string verb_roman;
    if (!roman.empty() && romans.size() == words.size()) {
        lead.roman = join(romans, 0, romans.size() - 1) + " ";
        verb_roman = romans.back();
    }
    return {lead, verb_roman};
}

std::string last_word(const std::string& lemma)
{
    const auto at = lemma.rfind(' ');
    return at == std::string::npos ? lemma : lemma.substr(at + 1);
}

constexpr std::string_view kawul = "کول";
constexpr std::string_view kedul = "کېدل";

VerbStems verb_stems(const Book& book, const Line& line, std::string_view roman, int depth = 0);

VerbStems base_stems(const Book& book, std::string_view lemma, std::string_view roman, int depth)
{
    const Line* base = book.find(lemma, "v");
    if (base == nullptr || depth > 4) {
        return regular_stems(std::string(lemma), roman);
    }
    return verb_stems(book, *base, roman, depth + 1);
}

// A verb made of an adjective (or adverb) and کول or کېدل: its imperfective as one verb (پاکول:
// پاکوم) or two words (ستړی کول: ستړی کوم), its perfective the adjective before کړ or ش.
VerbStems denominal_stems(const Book& book, const Line& line, std::string_view roman, std::string_view helper,
                          int depth)
{
    VerbStems h = base_stems(book, helper, {}, depth);
    VerbStems v;
    Stem adjective;
    if (line.lemma.find(' ') != std::string::npos) {
        auto [lead, verb_roman] = compound_lead(line.lemma, roman);
        h = base_stems(book, helper, verb_roman, depth);
        v = h;
        prepend_imperfective(lead, v);
        adjective = lead;
    } else {
        v = regular_stems(line.lemma, roman);
        const bool kaw = helper == kawul;
        adjective = {line.lemma.substr(0, line.lemma.size() - (kaw ? std::string_view("ول") : "ېدل").size()),
                     {}};
        if (auto s = strip_roman(unstressed(roman), kaw ? "awəl" : "edəl")) {
            adjective.roman = *s;
        }
        if (const auto* s = line.item("stem")) {
            adjective = *s;
        }
        adjective = cat(adjective, {" ", " "});
    }
    v.lead = adjective;
    const std::string word = trim(adjective.text);
    if (const Line* a = word.find(' ') == std::string::npos ? book.find(word, "adj") : nullptr) {
        for (const auto& f : adjective_forms(*a, trim(adjective.roman))) {
            if ((f.description == "feminine" || f.description == "masculine plural" ||
                 f.description == "feminine plural") &&
                f.text != word && v.agreeing.count(f.description) == 0) {
                v.agreeing[f.description] = {f.text + " ", f.roman.empty() ? std::string() : f.roman + " "};
            }
        }
    }
    v.perf = {};
    v.spres = h.spres;
    v.spast = h.spast;
    v.spast_short = h.spast_short;
    v.sp3 = h.sp3;
    v.ppl = prepend(adjective, h.ppl);
    v.bare_too = false;
    v.of_kedul = helper == kedul;
    v.short_pres = {};
    v.short_spres = {};
    return v;
}

VerbStems verb_stems(const Book& book, const Line& line, std::string_view roman, int depth)
{
    const std::string& k = line.cls;
    if (k == "v-phr") {
        auto [lead, verb_roman] = compound_lead(line.lemma, roman);
        VerbStems v = base_stems(book, last_word(line.lemma), verb_roman, depth);
        prepend_imperfective(lead, v);
        v.lead = cat(lead, v.lead);
        v.ppl = prepend(lead, v.ppl);
        v.bare_too = false;
        return v;
    }
    if (k == "v-kaw") {
        return denominal_stems(book, line, roman, kawul, depth);
    }
    if (k == "v-ked") {
        return denominal_stems(book, line, roman, kedul, depth);
    }
    if (k == "v-sep") {
        const Stem prefix = line.item("prefix") != nullptr ? *line.item("prefix") : Stem{};
        VerbStems v;
        const Stem* base = line.item("base");
        if (base != nullptr) {
            std::string base_roman;
            if (!prefix.roman.empty()) {
                base_roman = unstressed(roman);
                base_roman = starts_with(base_roman, unstressed(prefix.roman))
                                 ? base_roman.substr(unstressed(prefix.roman).size())
                                 : std::string();
            }
            const VerbStems b = base_stems(book, base->text, base_roman, depth);
            v = b;
            prepend_imperfective(prefix, v);
            // The prefix takes the place of و; what the base writes before its perfective stays
            // (راټولول: راټول کړ).
            const Stem lead = cat(prefix, b.lead);
            if ((prefix.text == "را" || prefix.text == "در" || prefix.text == "ور") && b.perf.text == "و" &&
                b.lead.text.empty() && base->text != kawul) {
                v.with_wa = prefix;
            }
            v.spres = cat(lead, b.spres);
            v.short_spres = prepend(lead, b.short_spres);
            v.spast = cat(lead, b.spast);
            v.sp3.clear();
            for (const auto& s : b.sp3) {
                v.sp3.push_back(cat(lead, s));
            }
            v.ppl = prepend(prefix, b.ppl);
        } else {
            v = regular_stems(line.lemma, roman);
            v.spres = v.pres;
            v.short_spres = v.short_pres;
            v.spast = v.past;
            v.spast_short = v.past_short;
            v.sp3 = v.p3;
        }
        v.perf = {};
        v.lead = {};
        v.bare_too = false;
        override_stems(line, v);
        // Without a prefix of its own, the perfective is told by its stress, on the separable prefix.
        for (auto* s : {&v.spres, &v.spast, &v.short_spres}) {
            s->roman = s->roman.empty() ? s->roman : stress_first(s->roman);
        }
        for (auto& s : v.sp3) {
            s.roman = s.roman.empty() ? s.roman : stress_first(s.roman);
        }
        return v;
    }
    VerbStems v = regular_stems(line.lemma, roman);
    override_stems(line, v);
    v.bare_too = line.lemma == kawul;
    v.of_kedul = line.lemma == kedul;
    return v;
}

struct Person
{
    std::string_view detail;
    std::string_view text;
    std::string_view roman;
};

constexpr std::array<Person, 6> present_persons = {{
    {"1st person singular", "م", "əm"},
    {"2nd person singular", "ې", "e"},
    {"3rd person singular", "ي", "i"},
    {"1st person plural", "و", "u"},
    {"2nd person plural", "ئ", "əy"},
    {"3rd person plural", "ي", "i"},
}};

// The past's persons; the two empty ones are the 3rd person masculine, made from the stems.
constexpr std::array<Person, 8> past_persons = {{
    {"1st person singular", "م", "əm"},
    {"2nd person singular", "ې", "e"},
    {"3rd person singular, masculine", "", ""},
    {"3rd person singular, feminine", "ه", "a"},
    {"1st person plural", "و", "u"},
    {"2nd person plural", "ئ", "əy"},
    {"3rd person plural", "", ""},
    {"3rd person plural, feminine", "ې", "e"},
}};

// Adds a form and the spellings real text has beside it that the search keys do not fold.
class VerbOut
{
public:
    VerbOut() : m_out("Present") {}

    void set_table(std::string t) { m_out.set_table(std::move(t)); }

    void add(const Stem& s, const std::string& description, const std::string& detail, const std::string& row,
             const std::string& column)
    {
        m_out.add(s, description, detail, row, column);
        yeh_variant(s, description, detail);
    }

    void variant(const Stem& s, const std::string& description, const std::string& detail)
    {
        m_out.variant(s, description, detail);
        yeh_variant(s, description, detail);
    }

    forms::Forms take() { return m_out.take(); }

private:
    void yeh_variant(const Stem& s, const std::string& description, const std::string& detail)
    {
        const std::string t = replace_all(replace_all(s.text, "ېږ", "یږ"), "ېد", "ید");
        if (t != s.text) {
            m_out.variant({t, s.roman}, description, detail);
        }
    }

    Out m_out;
};

// The negative particle where real text joins it to the verb (نشي, نکړ, نلري).
const Stem negative{"ن", "nə"};

// Perfective forms: the prefix joined to the stem, and as real text also writes it, apart (و کړل);
// for کول, the stem alone as compounds write it after their first word (پاک کړل).
void add_perfective(VerbOut& out, const VerbStems& v, const Stem& bare, const Stem& ending,
                    const std::string& description, const std::string& detail, const std::string& row,
                    const std::string& column)
{
    if (bare.text.empty()) {
        return; // a verb with no perfective of its own
    }
    out.add(cat(v.lead, v.perf, cat(bare, ending)), description, detail, row, column);
    if (v.of_kedul && starts_with(bare.text, "ش")) {
        const Stem southern{"س" + bare.text.substr(std::string_view("ش").size()),
                            starts_with(bare.roman, "sh") ? "s" + bare.roman.substr(2) : std::string()};
        out.variant(cat(v.lead, v.perf, cat(southern, ending)), description, detail);
        // the negative with ن- joined, as real text writes it (نشي, پوه نشو, نسي)
        out.variant(cat(v.lead, negative, cat(bare, ending)), "negative " + description, detail);
        out.variant(cat(v.lead, negative, cat(southern, ending)), "negative " + description, detail);
    }
    if (v.perf.text == "و") {
        out.variant(cat(v.lead, {"و ", "wə\xCC\x81 "}, cat(bare, ending)), description, detail);
    }
    if (!v.with_wa.text.empty() && starts_with(bare.text, v.with_wa.text)) {
        const std::string p = unstressed(v.with_wa.roman);
        const std::string r = unstressed(bare.roman);
        const Stem rest{bare.text.substr(v.with_wa.text.size()),
                        !p.empty() && starts_with(r, p) ? r.substr(p.size()) : std::string()};
        out.variant(cat(cat(v.lead, {v.with_wa.text, p}), cat(perf_wə, rest), ending), description, detail);
    }
    if (v.bare_too) {
        out.variant(cat(bare, ending), description, detail);
        out.variant(cat(negative, cat(bare, ending)), "negative " + description, detail);
    }
}

// A short 3rd person singular masculine past in a consonant (لید, خوړ) makes a short feminine
// with -ه; one in a vowel (وایه, ووې of ویل) makes none.
bool takes_short_feminine(const Stem& s)
{
    for (const std::string_view vowel : {"ه", "ې", "ی", "ي", "ۍ"}) {
        if (ends_with(s.text, vowel)) {
            return false;
        }
    }
    return true;
}

// An adjective-like form in ی with its feminine and plural.
void add_participle(VerbOut& out, const Stem& s, const std::string& description, const std::string& row)
{
    if (!ends_with(s.text, "ی")) {
        out.add(s, description, "masculine singular", row, "masculine singular");
        return;
    }
    const Nominal n = nominal_stem(s.text, s.roman, "ی", {"ay"});
    out.add(s, description, "masculine singular", row, "masculine singular");
    out.add(with_ending(n, "ې", "e"), description, "feminine singular", row, "feminine singular");
    out.add(with_ending(n, "ي", "i"), description, "masculine plural", row, "masculine plural");
    // A one-syllable stem keeps its ی before the -و of the oblique plural (شویو, کړیو); a longer one
    // drops it (لیکلو).
    const auto blank = n.text.rfind(' ');
    const bool short_stem = utf8_length(blank == std::string::npos ? n.text : n.text.substr(blank + 1)) <= 2;
    out.add(short_stem ? with_ending(n, "یو", "iyo") : with_ending(n, "و", "o"), description,
            "plural, oblique case", row, "plural oblique");
}

forms::Forms verb_forms(const Book& book, const Line& line, std::string_view roman)
{
    const VerbStems v = verb_stems(book, line, roman);
    VerbOut out;
    out.set_table("Present");
    for (const auto& p : present_persons) {
        const Stem e{std::string(p.text), std::string(p.roman)};
        out.add(cat(v.pres, e), "present", std::string(p.detail), std::string(p.detail), "imperfective");
        if (line.lemma == "لرل") {
            out.variant(cat(negative, cat(v.pres, e)), "negative present", std::string(p.detail)); // نلري
        }
        add_perfective(out, v, v.spres, e, "perfective present", std::string(p.detail), std::string(p.detail),
                       "perfective");
        if (!v.short_spres.text.empty()) {
            out.variant(cat(v.lead, v.perf, cat(v.short_spres, e)), "perfective present",
                        std::string(p.detail));
        }
        // a second perfective stem the line writes out, as real text spells it (کښېږدي beside کېږدي)
        const auto written = line.all("spres");
        for (std::size_t i = 1; i < written.size(); ++i) {
            out.variant(cat(v.lead, v.perf, cat(written[i], e)), "perfective present", std::string(p.detail));
        }
    }
    out.set_table("Past");
    for (const auto& p : past_persons) {
        const std::string detail(p.detail);
        const Stem e{std::string(p.text), std::string(p.roman)};
        if (detail == "3rd person singular, masculine") {
            for (const auto& s : v.p3) {
                out.add(s, "imperfective past", detail, detail, "imperfective");
            }
            for (const auto& s : v.sp3) {
                add_perfective(out, v, s, {}, "perfective past", detail, detail, "perfective");
            }
            continue;
        }
        if (detail == "3rd person singular, feminine") {
            // A short 3rd person masculine (لید, خوړ, اخیست) has a short feminine beside the long
            // one: ولیده beside ولیدله.
            for (const auto& s : v.past_short ? std::vector<Stem>{} : v.p3) {
                if (takes_short_feminine(s) && s.text != v.past.text) {
                    out.add(cat(s, e), "imperfective past", detail, detail, "imperfective");
                }
            }
            for (const auto& s : v.spast_short ? std::vector<Stem>{} : v.sp3) {
                if (takes_short_feminine(s) && s.text != v.spast.text) {
                    add_perfective(out, v, cat(s, e), {}, "perfective past", detail, detail, "perfective");
                }
            }
        }
        const bool plural = detail == "3rd person plural";
        out.add(cat(v.past, plural && v.past_short ? Stem{"ل", "əl"} : e), "imperfective past", detail,
                detail, "imperfective");
        const Stem pe = plural && v.spast_short ? Stem{"ل", "əl"} : e;
        const char* agreement = detail == "3rd person singular, feminine" ? "feminine"
                                : plural                                  ? "masculine plural"
                                : detail == "3rd person plural, feminine" ? "feminine plural"
                                                                          : nullptr;
        if (const auto it = agreement != nullptr ? v.agreeing.find(agreement) : v.agreeing.end();
            it != v.agreeing.end()) {
            // The adjective agrees with the object (or the subject): پاکه کړه; real text also leaves
            // it as it stands.
            VerbStems agreeing = v;
            agreeing.lead = it->second;
            add_perfective(out, agreeing, v.spast, pe, "perfective past", detail, detail, "perfective");
            out.variant(cat(v.lead, v.perf, cat(v.spast, pe)), "perfective past", detail);
        } else {
            add_perfective(out, v, v.spast, pe, "perfective past", detail, detail, "perfective");
        }
        // a second perfective past stem the line writes out (کېدل's وشو, وشوه in the sense happen)
        const auto written = line.all("spast");
        for (std::size_t i = 1; i < written.size(); ++i) {
            out.variant(cat(v.lead, v.perf, cat(written[i], pe)), "perfective past", detail);
        }
    }
    out.set_table("Imperative");
    const std::array<std::pair<std::string, Stem>, 2> imperative = {
        {{"singular", {"ه", "a"}}, {"plural", {"ئ", "əy"}}}};
    for (const auto& [detail, e] : imperative) {
        out.add(cat(v.pres, e), "imperative", detail, detail, "imperfective");
        add_perfective(out, v, v.spres, e, "perfective imperative", detail, detail, "perfective");
    }
    out.set_table("Participles");
    add_participle(out, v.ppl, "past participle", "past participle");
    if (!v.agent.text.empty()) {
        add_participle(out, v.agent, "agent noun", "agent noun");
    }
    // The potential participle, before شي and the like (کولای شي, کړای شي, کېدای شي).
    out.set_table("Potential");
    const Stem ay{"ای", "aay"};
    out.add(cat(Stem{line.lemma, unstressed(roman)}, ay), "potential participle", {}, "potential",
            "imperfective");
    if (ends_with(line.lemma, "ېدل")) {
        out.variant(cat(Stem{line.lemma.substr(0, line.lemma.size() - std::string_view("ل").size()),
                             strip_roman(unstressed(roman), "əl").value_or("")},
                        ay),
                    "potential participle", {});
    }
    add_perfective(out, v, v.spast, ay, "perfective potential participle", {}, "potential", "perfective");
    out.set_table("Infinitive");
    const Stem inf{line.lemma, std::string(roman)};
    out.add(inf, "infinitive", {}, "infinitive", "direct");
    out.add({line.lemma + "و", roman.empty() ? std::string() : std::string(roman) + "o"},
            "infinitive, oblique case", {}, "infinitive", "oblique");
    return out.take();
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ClassInfo
{
    std::string_view code;
    std::string_view kind; // n, adj, v, words
    std::string_view keys; // the items it takes, blank-separated
    std::string_view ends; // what its headword must end with ("" for anything)
};

constexpr std::string_view noun_keys = "pl obl_sg obl_pl voc_sg voc_pl";
constexpr std::string_view verb_keys = "pres perf spres past p3 spast sp3 ppl agent";

constexpr std::array<ClassInfo, 28> classes = {{
    {"m-c", "n", noun_keys, ""},
    {"m-an", "n", noun_keys, ""},
    {"m-gan", "n", noun_keys, ""},
    {"m-yan", "n", noun_keys, ""},
    {"m-ay-u", "n", noun_keys, "ی"},
    {"m-ay-s", "n", noun_keys, "ی"},
    {"f-a", "n", noun_keys, "ه"},
    {"f-c", "n", noun_keys, ""},
    {"f-ay", "n", noun_keys, "ۍ"},
    {"f-v", "n", noun_keys, ""},
    {"m-pl", "n", "obl_pl", ""},
    {"f-pl", "n", "obl_pl", ""},
    {"inv", "n", "", ""},
    {"m-irr", "n", noun_keys, ""},
    {"f-irr", "n", noun_keys, ""},
    {"a-c", "adj", "", ""},
    {"a-ay-u", "adj", "", "ی"},
    {"a-ay-s", "adj", "", "ی"},
    {"a-ch", "adj", "m_pl f obl_pl", ""},
    {"a-a", "adj", "", "ه"},
    {"a-inv", "adj", "", ""},
    {"v", "v", verb_keys, "ل"},
    {"v-irr", "v", verb_keys, "ل"},
    {"v-sep", "v", "pres perf spres past p3 spast sp3 ppl agent prefix base", "ل"},
    {"v-kaw", "v", "stem", "ل"},
    {"v-ked", "v", "stem", "ل"},
    {"v-phr", "v", "", "ل"},
    {"words", "words", "obl poss clitic m_obl f f_obl pl pl_obl", ""},
}};

const ClassInfo* find_class(std::string_view code)
{
    for (const auto& c : classes) {
        if (c.code == code) {
            return &c;
        }
    }
    return nullptr;
}

bool takes_key(const ClassInfo& c, std::string_view key)
{
    for (const auto& k : split(c.keys, ' ')) {
        if (!k.empty() && k == key) {
            return true;
        }
    }
    return false;
}

bool has_latin(std::string_view s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Why the columns are not a line, or empty when they are.
std::string read_line(const std::vector<std::string>& cols, Line& out)
{
    if (cols.size() < 4 || cols.size() > 5) {
        return std::to_string(cols.size()) +
               " columns, not 4 or 5 (pashto, pos, class, stems, note; tab-separated)";
    }
    out.lemma = trim(cols[0]);
    if (out.lemma.empty() || !locale_data::has_arabic_letter(out.lemma) || has_latin(out.lemma)) {
        return "the headword \"" + out.lemma + "\" is not Pashto";
    }
    if (out.lemma.find("  ") != std::string::npos) {
        return "two blanks in the headword";
    }
    out.pos = trim(cols[1]);
    if (out.pos != "n" && out.pos != "adj" && out.pos != "v" && out.pos != "pron" && out.pos != "det" &&
        out.pos != "num") {
        return "unknown part of speech \"" + out.pos + "\" (n, adj, v, pron, det, num)";
    }
    out.cls = trim(cols[2]);
    const ClassInfo* c = find_class(out.cls);
    if (c == nullptr) {
        return "unknown class \"" + out.cls + "\"";
    }
    const bool function_word = out.pos == "pron" || out.pos == "det" || out.pos == "num";
    if (!(c->kind == out.pos || (function_word && (c->kind == "words" || c->kind == "adj")))) {
        return "class \"" + out.cls + "\" is not one for part of speech \"" + out.pos + "\"";
    }
    if (!c->ends.empty() && !ends_with(out.lemma, c->ends)) {
        return "a headword of class \"" + out.cls + "\" ends in " + std::string(c->ends);
    }
    const std::string stems = trim(cols[3]);
    if (!stems.empty()) {
        for (const auto& raw : split(stems, '|')) {
            const std::string item = trim(raw);
            const auto eq = item.find('=');
            if (eq == std::string::npos) {
                return "item \"" + item + "\" is not key=pashto/roman";
            }
            Item it;
            it.key = trim(item.substr(0, eq));
            if (!takes_key(*c, it.key)) {
                return "class \"" + out.cls + "\" takes no item \"" + it.key + "\"";
            }
            const std::string value = item.substr(eq + 1);
            const auto slash = value.find('/');
            it.value.text = trim(value.substr(0, slash));
            it.value.roman = slash == std::string::npos ? std::string() : trim(value.substr(slash + 1));
            const bool may_be_empty = it.key == "perf" || it.key == "agent" || it.key == "spres" ||
                                      it.key == "spast" || it.key == "sp3";
            if (it.value.text.empty()
                    ? !may_be_empty
                    : !locale_data::has_arabic_letter(it.value.text) || has_latin(it.value.text)) {
                return "item \"" + it.key + "\" has no Pashto text";
            }
            if (locale_data::has_arabic_letter(it.value.roman)) {
                return "item \"" + it.key + "\" has Pashto letters in its romanization";
            }
            out.items.push_back(std::move(it));
        }
    }
    if ((out.cls == "m-irr" || out.cls == "f-irr") && out.item("pl") == nullptr) {
        return "class \"" + out.cls + "\" needs its plural written out (pl=)";
    }
    if (out.cls == "a-ch" && (out.item("m_pl") == nullptr || out.item("f") == nullptr)) {
        return "class \"a-ch\" needs m_pl= and f=";
    }
    if (out.cls == "v-sep" && out.item("prefix") == nullptr) {
        return "class \"v-sep\" needs its prefix (prefix=)";
    }
    if (out.cls == "v-phr" && out.lemma.find(' ') == std::string::npos) {
        return "class \"v-phr\" is for a verb of several words";
    }
    if (out.cls == "v-kaw" && !ends_with(out.lemma, "ول")) {
        return "class \"v-kaw\" is for a verb in -ول or of an adjective and کول";
    }
    if (out.cls == "v-ked" && !ends_with(out.lemma, "ېدل")) {
        return "class \"v-ked\" is for a verb in -ېدل or of an adjective and کېدل";
    }
    if (out.cls == "words" && out.items.empty()) {
        return "class \"words\" needs its forms written out";
    }
    if (cols.size() == 5) {
        out.note = trim(cols[4]);
    }
    return {};
}

} // namespace

const Stem* Line::item(std::string_view key) const
{
    for (const auto& i : items) {
        if (i.key == key) {
            return &i.value;
        }
    }
    return nullptr;
}

std::vector<Stem> Line::all(std::string_view key) const
{
    std::vector<Stem> out;
    for (const auto& i : items) {
        if (i.key == key) {
            out.push_back(i.value);
        }
    }
    return out;
}

std::string to_string(const Problem& p)
{
    if (p.file.empty()) {
        return p.message;
    }
    return p.file + (p.number > 0 ? ":" + std::to_string(p.number) : std::string()) + ": " + p.message;
}

const Line* Book::find(std::string_view lemma, std::string_view pos) const
{
    for (const auto& l : lines) {
        if (l.lemma == lemma && l.pos == pos) {
            return &l;
        }
    }
    return nullptr;
}

void parse(std::string_view text, std::string_view file, Book& book)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view l = files::next_line(text, pos);
        ++number;
        if (!l.empty() && l.back() == '\r') {
            l.remove_suffix(1);
        }
        if (trim(l).empty() || l.front() == '#') {
            continue;
        }
        if (!is_valid_utf8(l)) {
            book.problems.push_back({std::string(file), number, "not valid UTF-8"});
            continue;
        }
        if (std::any_of(l.begin(), l.end(), [](char c) {
                return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
            })) {
            book.problems.push_back({std::string(file), number, "a control character in the line"});
            continue;
        }
        Line line;
        line.file = std::string(file);
        line.number = number;
        if (auto why = read_line(split(l, '\t'), line); !why.empty()) {
            book.problems.push_back({std::string(file), number, std::move(why)});
            continue;
        }
        book.lines.push_back(std::move(line));
    }
}

void check_references(Book& book)
{
    std::map<std::pair<std::string, std::string>, const Line*> seen;
    for (const auto& l : book.lines) {
        const auto [it, fresh] = seen.emplace(std::make_pair(l.lemma, l.pos), &l);
        if (!fresh) {
            book.problems.push_back({l.file, l.number,
                                     "\"" + l.lemma + "\" already has a line (" + it->second->file + ":" +
                                         std::to_string(it->second->number) + ")"});
        }
    }
    auto has_verb = [&](const std::string& lemma) {
        return seen.count({lemma, "v"}) > 0;
    };
    for (const auto& l : book.lines) {
        std::string needs;
        if (l.cls == "v-phr") {
            needs = last_word(l.lemma);
        } else if (l.cls == "v-kaw") {
            needs = kawul;
        } else if (l.cls == "v-ked") {
            needs = kedul;
        } else if (l.cls == "v-sep" && l.item("base") != nullptr) {
            needs = l.item("base")->text;
        }
        if (!needs.empty() && !has_verb(needs)) {
            book.problems.push_back(
                {l.file, l.number, "it builds on \"" + needs + "\", which has no line of its own"});
        }
    }
    std::stable_sort(book.problems.begin(), book.problems.end(), [](const Problem& a, const Problem& b) {
        return std::tie(a.file, a.number) < std::tie(b.file, b.number);
    });
}

Book read_folder(const std::string& dir)
{
    Book book;
    const auto paths = files::list(dir, ".tsv");
    if (paths.empty()) {
        book.problems.push_back({{}, 0, "no inflection file (*.tsv) in the folder " + dir});
        return book;
    }
    for (const auto& path : paths) {
        // named within the folder, as the build's report puts the folder before it
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const auto text = files::read(path);
        if (!text) {
            book.problems.push_back({name, 0, "cannot be read"});
            continue;
        }
        parse(*text, name, book);
    }
    check_references(book);
    return book;
}

forms::Forms generate(const Book& book, const Line& line, std::string_view roman)
{
    if (line.pos == "n") {
        return noun_forms(line, roman);
    }
    if (line.pos == "v") {
        return verb_forms(book, line, roman);
    }
    if (line.cls == "words") {
        return word_forms(line, roman);
    }
    return adjective_forms(line, roman);
}

} // namespace dorvanik::pashto_forms
