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

// The letters of a key that matter to a romanization: ASCII letters and ə, lower case (a key is
// case-folded already; a stored romanization may not be).
std::u32string letters_of(std::string_view key)
{
    std::u32string out;
    for (char32_t c : to_u32(key)) {
        if (c >= U'A' && c <= U'Z') {
            c = c - U'A' + U'a';
        }
        if (is_ascii_letter(c) || c == schwa) {
            out.push_back(c);
        }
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

std::vector<std::string> roman_fold_readings(std::string_view key)
{
    const std::u32string letters = letters_of(key);
    std::vector<std::size_t> schwas;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == schwa) {
            schwas.push_back(i);
        }
    }
    std::vector<std::string> out;
    auto add = [&](const std::u32string& s) {
        std::u32string kept;
        kept.reserve(s.size());
        for (const char32_t c : s) {
            if (c != 0) {
                kept.push_back(c);
            }
        }
        std::string folded = fold_letters(kept, false);
        if (!folded.empty() && std::find(out.begin(), out.end(), folded) == out.end()) {
            out.push_back(std::move(folded));
        }
    };
    constexpr std::size_t readings = std::size(schwa_readings);
    std::u32string s = letters;
    if (schwas.size() <= 2) {
        // Every combination: 25 at most.
        std::size_t combinations = 1;
        for (std::size_t k = 0; k < schwas.size(); ++k) {
            combinations *= readings;
        }
        for (std::size_t n = 0; n < combinations; ++n) {
            std::size_t rest = n;
            for (const auto at : schwas) {
                s[at] = schwa_readings[rest % readings];
                rest /= readings;
            }
            add(s);
        }
    } else {
        // A long word: each reading for all its ə at once.
        for (const char32_t r : schwa_readings) {
            for (const auto at : schwas) {
                s[at] = r;
            }
            add(s);
        }
    }
    return out;
}

std::string_view RomanIndex::keep(std::string s)
{
    texts_.push_back(std::move(s));
    return texts_.back();
}

void RomanIndex::add(std::string_view pashto, std::string_view pashto_key, std::string_view roman,
                     std::string_view roman_key, std::string_view head_key)
{
    std::string seen(pashto);
    seen.append("\t").append(roman).append("\t").append(head_key);
    if (!added_.insert(std::move(seen)).second) {
        return;
    }
    const auto index = static_cast<std::uint32_t>(records_.size());
    Record r{keep(std::string(pashto)), keep(std::string(pashto_key)),
             head_key.empty() ? std::string_view() : keep(std::string(head_key)), keep(std::string(roman))};
    records_.push_back(r);
    by_pashto_.try_emplace(r.pashto, index);
    by_pashto_key_.try_emplace(r.pashto_key, index);
    const std::string plain = roman_plain(roman_key);
    if (!plain.empty()) {
        plain_.emplace_back(keep(plain), index);
    }
    for (auto& f : roman_fold_readings(roman_key)) {
        folded_.emplace_back(keep(std::move(f)), index);
    }
}

void RomanIndex::build()
{
    added_ = {};
    std::stable_sort(plain_.begin(), plain_.end(),
                     [](const Keyed& a, const Keyed& b) { return a.first < b.first; });
    std::stable_sort(folded_.begin(), folded_.end(),
                     [](const Keyed& a, const Keyed& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        if (i == 0 || folded_[i].first != folded_[i - 1].first) {
            near_.add(to_u32(folded_[i].first), folded_[i].first, true);
        }
    }
    near_.build();
    plain_.shrink_to_fit();
    folded_.shrink_to_fit();
    records_.shrink_to_fit();
}

std::string_view RomanIndex::roman_of(std::string_view pashto) const
{
    const auto it = by_pashto_.find(pashto);
    return it != by_pashto_.end() ? records_[it->second].roman : std::string_view();
}

std::string_view RomanIndex::roman_of_key(std::string_view pashto_key) const
{
    const auto it = by_pashto_key_.find(pashto_key);
    return it != by_pashto_key_.end() ? records_[it->second].roman : std::string_view();
}

void RomanIndex::collect(const std::vector<Keyed>& sorted, std::string_view key, bool prefix, Tier tier,
                         std::size_t limit, std::vector<Match>& out,
                         std::unordered_set<std::string_view>& seen) const
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const Keyed& k, std::string_view v) { return k.first < v; });
    for (; it != sorted.end() && out.size() < limit; ++it) {
        if (prefix ? !it->first.starts_with(key) : it->first != key) {
            break;
        }
        const Record& r = records_[it->second];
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
