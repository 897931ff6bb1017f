#include "romanization.h"

#include "normalize.h"

#include <algorithm>
#include <unordered_set>

namespace dorvanik {

namespace {

constexpr char32_t schwa = 0x0259; // ə

bool is_ascii_letter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool is_vowel(char32_t c)
{
    return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u';
}

// Keeps c in out, lower case, when it is one of the letters that matter to a romanization: an
// ASCII letter or ə. False when it is not.
bool keep_letter(char32_t c, std::u32string& out)
{
    if (c >= U'A' && c <= U'Z') {
        c = c - U'A' + U'a';
    }
    if (!is_ascii_letter(c) && c != schwa) {
        return false;
    }
    out.push_back(c);
    return true;
}

// The letters of a key that matter to a romanization (a key is case-folded already; a stored
// romanization may not be).
std::u32string letters_of(std::string_view key)
{
    std::u32string out;
    for (const char32_t c : to_u32(key)) {
        keep_letter(c, out);
    }
    return out;
}

// Folds letters (no ə left in them): pairs of letters that spell one sound to one symbol, vowel
// length and quality to four vowels, and doubled symbols to one. Upper-case symbols stand for
// the pairs that have no letter of their own: X for ښ (x, sh, kh; ش and خ meet it), G for غ.
std::string fold_letters(std::u32string_view s, bool prefix)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        const char32_t next = i + 1 < s.size() ? s[i + 1] : 0;
        char32_t f = c;
        bool pair = true;
        if ((c == U's' || c == U'k') && next == U'h') {
            f = U'X';
        } else if (c == U'g' && next == U'h') {
            f = U'G';
        } else if (c == U'z' && next == U'h') {
            f = U'g'; // ږ is written zh and g; ژ meets it
        } else if (c == U't' && next == U's') {
            f = U's';
        } else if (c == U'd' && next == U'z') {
            f = U'z';
        } else if (c == U'c' && next == U'h') {
            f = U'c';
        } else if (c == U'e' && next == U'e') {
            f = U'i';
        } else {
            pair = false;
            switch (c) {
            case U'x':
                f = U'X';
                break;
            case U'o':
                f = U'u';
                break;
            case U'v':
                f = U'w';
                break;
            case U'q':
                f = U'k';
                break;
            default:
                break;
            }
        }
        if (pair) {
            ++i;
        }
        if (out.empty() || out.back() != f) {
            out.push_back(f);
        }
    }
    if (!prefix) {
        // A final h after a vowel is how English spells a vowel at the end (obuh, xadzah).
        if (out.size() >= 2 && out.back() == U'h' && is_vowel(out[out.size() - 2])) {
            out.pop_back();
        }
        // A final ی after a vowel, written y or i (zoy, zoi); the ending of a masculine noun in
        // ی, and of ۍ, written ay, ai, ey or ei.
        if (out.size() >= 2 && (out.back() == U'i' || out.back() == U'y') && is_vowel(out[out.size() - 2])) {
            if (out[out.size() - 2] == U'e') {
                out[out.size() - 2] = U'a';
            }
            out.back() = U'y';
        }
    }
    return to_utf8(out);
}

// The readings of ə that learners write: a, e, i, u, or nothing.
constexpr char32_t schwa_readings[] = {U'a', U'e', U'i', U'u', 0};

} // namespace

bool has_latin_letter(std::string_view key)
{
    for (const char32_t c : to_u32(key)) {
        if (is_ascii_letter(c) || c == schwa) {
            return true;
        }
    }
    return false;
}

std::string roman_plain(std::string_view key)
{
    return to_utf8(letters_of(key));
}

std::string roman_fold(std::string_view key, bool prefix)
{
    std::u32string letters = letters_of(key);
    std::replace(letters.begin(), letters.end(), schwa, U'a');
    return fold_letters(letters, prefix);
}

namespace {

// The folded keys of a romanization's letters: with every_reading, one for each combination of
// readings of its ə (for a word of up to two, else each reading throughout); without, each
// reading throughout.
void readings_of(const std::u32string& letters, bool every_reading, std::vector<std::string>& out)
{
    out.clear();
    std::vector<std::size_t> schwas;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == schwa) {
            schwas.push_back(i);
        }
    }
    std::u32string s;
    auto add = [&](const std::u32string& with) {
        s.clear();
        for (const char32_t c : with) {
            if (c != 0) {
                s.push_back(c);
            }
        }
        std::string folded = fold_letters(s, false);
        if (!folded.empty() && std::find(out.begin(), out.end(), folded) == out.end()) {
            out.push_back(std::move(folded));
        }
    };
    constexpr std::size_t readings = std::size(schwa_readings);
    std::u32string reading = letters;
    if (every_reading && schwas.size() <= 2) {
        std::size_t combinations = 1;
        for (std::size_t k = 0; k < schwas.size(); ++k) {
            combinations *= readings;
        }
        for (std::size_t n = 0; n < combinations; ++n) {
            std::size_t rest = n;
            for (const auto at : schwas) {
                reading[at] = schwa_readings[rest % readings];
                rest /= readings;
            }
            add(reading);
        }
        return;
    }
    for (const char32_t r : schwa_readings) {
        for (const auto at : schwas) {
            reading[at] = r;
        }
        add(reading);
        if (schwas.empty()) {
            return;
        }
    }
}

// The letters of a stored romanization, as letters_of(normalise_key(roman)) gives them, without
// ICU for the letters of the scheme.
std::u32string stored_letters(std::string_view roman)
{
    std::u32string out;
    for (const char32_t c : to_u32(roman)) {
        if (keep_letter(c, out)) {
            continue;
        }
        if (c < 0x80 || (c >= 0x0300 && c <= 0x036F) || c == 0x2019 || c == 0x02BC || c == 0x02BB ||
            c == 0x2026) {
            continue; // blanks, apostrophes, hyphens, dots, accents
        }
        static constexpr std::pair<char32_t, char32_t> bases[] = {
            {0x00E1, U'a'}, {0x00E9, U'e'}, {0x00ED, U'i'}, {0x00F3, U'o'}, {0x00FA, U'u'},
            {0x00C1, U'a'}, {0x00C9, U'e'}, {0x00CD, U'i'}, {0x00D3, U'o'}, {0x00DA, U'u'},
            {0x01F5, U'g'}, {0x01F4, U'g'}, {0x1E0D, U'd'}, {0x1E0C, U'd'}, {0x1E47, U'n'},
            {0x1E46, U'n'}, {0x1E5B, U'r'}, {0x1E5A, U'r'}, {0x1E6D, U't'}, {0x1E6C, U't'},
        };
        const auto* it =
            std::find_if(std::begin(bases), std::end(bases), [&](const auto& b) { return b.first == c; });
        if (it == std::end(bases)) {
            return letters_of(normalise_key(roman)); // a letter outside the scheme: the full rules
        }
        out.push_back(it->second);
    }
    return out;
}

} // namespace

std::string roman_letters(std::string_view roman)
{
    return to_utf8(stored_letters(roman));
}

std::vector<std::string> roman_fold_readings(std::string_view key)
{
    std::vector<std::string> out;
    readings_of(letters_of(key), true, out);
    return out;
}

void RomanIndex::index_key(std::vector<Keyed>& keys, std::string_view key, std::uint32_t record)
{
    constexpr std::size_t max_key = 0xFFFF;
    if (key.empty() || key.size() > max_key) {
        return;
    }
    keys.push_back(
        Keyed{static_cast<std::uint32_t>(pool_.size()), record, static_cast<std::uint16_t>(key.size())});
    pool_.append(key);
}

void RomanIndex::add_record(const Record& r)
{
    const auto [first, added] = first_of_.try_emplace(r.pashto, static_cast<std::uint32_t>(records_.size()));
    if (!added && records_[first->second].roman == r.roman) {
        return; // the same romanization of the same spelling again
    }
    const auto index = static_cast<std::uint32_t>(records_.size());
    records_.push_back(r);
    const std::u32string letters = stored_letters(r.roman);
    index_key(plain_, to_utf8(letters), index);
    // Near spellings are looked for among two readings only, ə as a and ə left out, which keeps
    // that index small; every other reading is still a folded match.
    std::u32string reading = letters;
    std::replace(reading.begin(), reading.end(), schwa, U'a');
    index_key(near_pool_, fold_letters(reading, false), index);
    if (reading != letters) {
        reading = letters;
        std::erase(reading, schwa);
        index_key(near_pool_, fold_letters(reading, false), index);
    }
    thread_local std::vector<std::string> readings;
    readings_of(letters, true, readings);
    for (const auto& f : readings) {
        index_key(folded_, f, index);
    }
}

std::string_view RomanIndex::keep(std::string_view s)
{
    constexpr std::size_t block = 64 * 1024;
    if (s.size() > text_room_) {
        text_room_ = std::max(block, s.size());
        texts_.push_back(std::make_unique<char[]>(text_room_));
        text_next_ = texts_.back().get();
    }
    char* const at = text_next_;
    std::copy(s.begin(), s.end(), at);
    text_next_ += s.size();
    text_room_ -= s.size();
    return {at, s.size()};
}

void RomanIndex::add(std::string_view pashto, std::string_view pashto_key, std::string_view roman)
{
    if (const auto it = first_of_.find(pashto);
        it != first_of_.end() && records_[it->second].roman == roman) {
        return;
    }
    add_record(Record{keep(pashto), keep(pashto_key), {}, keep(roman)});
}

namespace {

// 32 bits are enough: a form a hash finds is checked against its own keys.
std::uint32_t hash_of(std::string_view s)
{
    std::uint32_t h = 2166136261U; // FNV-1a
    for (const char c : s) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return h;
}

// The readings of a form's ə: throughout as a, e or u, or left out.
void form_readings(const std::u32string& letters, std::vector<std::string>& out)
{
    out.clear();
    const bool has_schwa = letters.find(schwa) != std::u32string::npos;
    std::u32string reading;
    for (const char32_t r : {U'a', U'e', U'u', char32_t{0}}) {
        reading.clear();
        for (const char32_t c : letters) {
            if (c != schwa) {
                reading.push_back(c);
            } else if (r != 0) {
                reading.push_back(r);
            }
        }
        std::string folded = fold_letters(reading, false);
        if (!folded.empty() && std::find(out.begin(), out.end(), folded) == out.end()) {
            out.push_back(std::move(folded));
        }
        if (!has_schwa) {
            return; // one reading
        }
    }
}

} // namespace

void RomanIndex::add_forms(const FormsIndex& forms)
{
    forms_ = &forms;
    constexpr auto side = FormsIndex::Side::Pashto;
    std::unordered_map<std::string_view, std::string_view> first_roman; // a form in several cells
    std::vector<std::string> readings;
    for (std::uint32_t i = 0; i < forms.size(side); ++i) {
        const auto f = forms.form_at(side, i);
        if (f.roman.empty()) {
            continue;
        }
        const auto [it, added] = first_roman.try_emplace(f.text, f.roman);
        if (!added && it->second == f.roman) {
            continue;
        }
        form_readings(stored_letters(f.roman), readings);
        for (const auto& r : readings) {
            form_keys_.emplace_back(hash_of(r), i);
        }
    }
    std::sort(form_keys_.begin(), form_keys_.end());
    form_keys_.shrink_to_fit();
}

void RomanIndex::collect_forms(std::string_view folded, std::vector<Match>& out,
                               std::unordered_set<std::string_view>& seen) const
{
    if (forms_ == nullptr) {
        return;
    }
    constexpr auto side = FormsIndex::Side::Pashto;
    const std::uint32_t h = hash_of(folded);
    auto it = std::lower_bound(form_keys_.begin(), form_keys_.end(), std::make_pair(h, std::uint32_t{0}));
    std::vector<std::string> readings;
    for (; it != form_keys_.end() && it->first == h; ++it) {
        const auto f = forms_->form_at(side, it->second);
        if (seen.contains(f.key)) {
            continue;
        }
        // The hash found it: its own readings say whether it is the key.
        form_readings(stored_letters(f.roman), readings);
        if (std::find(readings.begin(), readings.end(), folded) != readings.end()) {
            seen.insert(f.key);
            out.push_back(Match{f.text, f.key, f.head_key, f.roman, Tier::folded, 0, true});
        }
    }
}

void RomanIndex::build()
{
    // The headwords' near keys, each once.
    std::vector<std::string_view> near;
    near.reserve(near_pool_.size());
    for (const auto& k : near_pool_) {
        near.push_back(key_of(k));
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (const auto k : near) {
        near_.add(to_u32(k), k, true);
    }
    near_.build();
    // Emptied with their room freed (assigning {} would assign an empty list and keep it).
    near_pool_ = decltype(near_pool_)();
    const auto by_key = [&](const Keyed& a, const Keyed& b) {
        return key_of(a) < key_of(b);
    };
    std::stable_sort(plain_.begin(), plain_.end(), by_key);
    std::stable_sort(folded_.begin(), folded_.end(), by_key);
    by_pashto_.reserve(first_of_.size());
    for (const auto& [text, index] : first_of_) {
        by_pashto_.emplace_back(text, index);
    }
    std::sort(by_pashto_.begin(), by_pashto_.end());
    first_of_ = decltype(first_of_)();
    plain_.shrink_to_fit();
    folded_.shrink_to_fit();
    records_.shrink_to_fit();
    pool_.shrink_to_fit();
}

std::string_view RomanIndex::roman_of(std::string_view pashto) const
{
    const auto it = std::lower_bound(by_pashto_.begin(), by_pashto_.end(), pashto,
                                     [](const auto& e, std::string_view p) { return e.first < p; });
    return it != by_pashto_.end() && it->first == pashto ? records_[it->second].roman : std::string_view();
}

void RomanIndex::collect(const std::vector<Keyed>& sorted, std::string_view key, bool prefix, Tier tier,
                         std::size_t limit, std::vector<Match>& out,
                         std::unordered_set<std::string_view>& seen) const
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [&](const Keyed& k, std::string_view v) { return key_of(k) < v; });
    for (; it != sorted.end() && out.size() < limit; ++it) {
        const std::string_view k = key_of(*it);
        if (prefix ? !k.starts_with(key) : k != key) {
            break;
        }
        const Record& r = records_[it->record];
        if (seen.insert(r.pashto_key).second) {
            out.push_back(Match{r.pashto, r.pashto_key, r.head_key, r.roman, tier, 0, !prefix});
        }
    }
}

std::vector<RomanIndex::Match> RomanIndex::find(std::string_view key, int max_distance) const
{
    constexpr std::size_t limit = 64; // words with one romanization or folded key: a handful
    std::vector<Match> out;
    const std::string plain = roman_plain(key);
    if (plain.empty()) {
        return out;
    }
    std::unordered_set<std::string_view> seen;
    collect(plain_, plain, false, Tier::exact, limit, out, seen);
    const std::string folded = roman_fold(key);
    collect(folded_, folded, false, Tier::folded, limit, out, seen);
    collect_forms(folded, out, seen);
    if (max_distance > 0) {
        const std::u32string query = to_u32(folded);
        for (const auto& h : near_.near(query, max_distance, 16)) {
            const std::size_t before = out.size();
            collect(folded_, h.word, false, Tier::near, limit, out, seen);
            for (std::size_t i = before; i < out.size(); ++i) {
                out[i].cost = h.cost;
            }
        }
    }
    return out;
}

std::vector<RomanIndex::Match> RomanIndex::starting_with(std::string_view key, std::size_t scan_limit) const
{
    std::vector<Match> out = find(key, 0);
    const std::u32string letters = letters_of(key);
    if (letters.empty()) {
        return out;
    }
    std::vector<std::string> prefixes{roman_fold(key, true)};
    // The last letter typed may be the first of a pair (d of dz, k of kh): the key then begins
    // with the pair's symbol.
    static constexpr std::pair<char32_t, char32_t> pair_starts[] = {
        {U'd', U'z'}, {U't', U's'}, {U's', U'X'}, {U'k', U'X'}, {U'g', U'G'}, {U'z', U'g'}, {U'e', U'i'},
    };
    for (const auto& [last, symbol] : pair_starts) {
        if (letters.back() == last) {
            std::u32string head = letters.substr(0, letters.size() - 1);
            std::replace(head.begin(), head.end(), schwa, U'a');
            std::string folded = fold_letters(head, true);
            const std::string s = to_utf8(std::u32string(1, symbol));
            if (!folded.ends_with(s)) {
                folded += s;
            }
            prefixes.push_back(std::move(folded));
        }
    }
    std::unordered_set<std::string_view> seen;
    for (const auto& m : out) {
        seen.insert(m.pashto_key);
    }
    for (const auto& p : prefixes) {
        collect(folded_, p, true, Tier::folded, out.size() + scan_limit, out, seen);
    }
    return out;
}

} // namespace dorvanik
