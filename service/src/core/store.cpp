#include "store.h"

#include "lang_name.h"
#include "normalize.h"
#include "schema.h"
#include "sqlite_util.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <span>
#include <thread>
#include <unordered_set>
#include <utility>

namespace dorvanik {

namespace {

// A URI for sqlite3_open_v2: the path with the characters URIs give meaning to escaped, opened
// as immutable so the reader takes no locks.
std::string file_uri(const std::string& path)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789ABCDEF";
            const auto u = static_cast<unsigned char>(c);
            uri.push_back('%');
            uri.push_back(hex[u >> 4]);
            uri.push_back(hex[u & 0x0F]);
        } else {
            uri.push_back(c);
        }
    }
    uri += "?mode=ro&immutable=1";
    return uri;
}

using Database = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Database open_database(const std::string& path, std::string& error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file_uri(path).c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    Database db(raw, sqlite3_close);
    if (rc != SQLITE_OK) {
        error = raw != nullptr ? sqlite3_errmsg(raw) : "cannot open the database";
        db.reset();
    }
    return db;
}

// Copies of texts kept for the life of the store, one copy of each: an open-addressing set of
// views into arena chunks, sized once for the texts expected.
class Interner
{
public:
    explicit Interner(std::vector<std::unique_ptr<char[]>>& arena) : arena_(arena) {}

    void reserve(std::size_t texts)
    {
        std::size_t size = 1024;
        while (size < texts * 2) {
            size *= 2;
        }
        rehash(size);
    }

    std::string_view intern(sqlite3_stmt* row, int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        const std::string_view s(text != nullptr ? text : "",
                                 text != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(row, column))
                                                 : 0);
        std::size_t at = slot_of(s);
        if (used_[at]) {
            return slots_[at];
        }
        constexpr std::size_t chunk = 1 << 20;
        if (s.size() > chunk_left_) {
            const std::size_t size = std::max(chunk, s.size());
            arena_.push_back(std::make_unique<char[]>(size));
            chunk_next_ = arena_.back().get();
            chunk_left_ = size;
        }
        std::copy(s.begin(), s.end(), chunk_next_);
        const std::string_view copy(chunk_next_, s.size());
        chunk_next_ += s.size();
        chunk_left_ -= s.size();
        if ((count_ + 1) * 2 > slots_.size()) {
            rehash(slots_.size() * 2);
            at = slot_of(copy);
        }
        slots_[at] = copy;
        used_[at] = true;
        ++count_;
        return copy;
    }

    // Most keys are their text itself: no second copy, and no second look-up, for those.
    std::string_view same_or_intern(sqlite3_stmt* row, int column, std::string_view text)
    {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, column));
        if (key != nullptr && std::string_view(key, size) == text) {
            return text;
        }
        return intern(row, column);
    }

private:
    // Where s is, or the free slot where it goes.
    std::size_t slot_of(std::string_view s) const
    {
        const std::size_t mask = slots_.size() - 1;
        const std::size_t hash = std::hash<std::string_view>{}(s);
        std::size_t at = hash & mask;
        while (used_[at] && slots_[at] != s) {
            at = (at + 1) & mask;
        }
        return at;
    }

    void rehash(std::size_t size)
    {
        std::vector<std::string_view> old;
        old.swap(slots_);
        std::vector<bool> old_used;
        old_used.swap(used_);
        slots_.assign(std::max<std::size_t>(size, 1024), {});
        used_.assign(slots_.size(), false);
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (old_used[i]) {
                const std::size_t at = slot_of(old[i]);
                slots_[at] = old[i];
                used_[at] = true;
            }
        }
    }

    std::vector<std::unique_ptr<char[]>>& arena_;
    std::vector<std::string_view> slots_ = std::vector<std::string_view>(1024);
    std::vector<bool> used_ = std::vector<bool>(1024, false);
    std::size_t count_ = 0;
    char* chunk_next_ = nullptr;
    std::size_t chunk_left_ = 0;
};

// Edits a near spelling may be away: none for one or two letters (those get prefixes), one up to
// six letters, two from seven. Two edits in a shorter word change a third of it and offer noise
// ("water": After, Layer, otter) at many times the cost.
int max_distance_for(std::size_t length)
{
    if (length <= 2) {
        return 0;
    }
    if (length <= 6) {
        return 1;
    }
    return 2;
}

// The words of a key, as the full-text index of the database splits them: runs of letters,
// marks and digits, as views into key.
void words_of(std::string_view key, std::vector<std::string_view>& words)
{
    words.clear();
    const auto* s = reinterpret_cast<const std::uint8_t*>(key.data());
    const auto length = static_cast<std::int32_t>(key.size());
    std::int32_t start = -1;
    for (std::int32_t i = 0; i <= length;) {
        const std::int32_t at = i;
        UChar32 c = -1;
        if (i < length) {
            U8_NEXT(s, i, length, c);
        } else {
            ++i;
        }
        const bool in_word = c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        if (in_word && start < 0) {
            start = at;
        } else if (!in_word && start >= 0) {
            words.push_back(
                key.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            start = -1;
        }
    }
}

// True when a key may hold more than one word (a blank, or anything but ASCII letters and digits
// and two-byte letters); a cheap test before words_of.
bool may_have_words(std::string_view key)
{
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 ? !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) : c >= 0xE0 || c == 0xD8) {
            return true; // ASCII punctuation or blank; three-byte characters; Arabic punctuation (U+060x)
        }
    }
    return false;
}

// Where a translation's source puts it among the others of an entry: our core vocabulary first
// (chosen for learners, with notes), then names and plain words, then interface labels, then
// emoji names and keywords; what a dictionary added to the database gives comes after what the
// service ships.
int source_rank(const std::string& category)
{
    if (category == schema::core_vocabulary_category) {
        return -1;
    }
    if (category.rfind("dictionary ", 0) == 0) {
        return 4;
    }
    if (category == "CLDR emoji keywords") {
        return 3;
    }
    if (category == "CLDR emoji names") {
        return 2;
    }
    if (category.size() >= 16 && category.compare(category.size() - 16, 16, " interface terms") == 0) {
        return 1;
    }
    return 0;
}

// A run of the rows of one direction that share a key: one entry.
struct Row
{
    std::int64_t id = 0;
    std::int64_t source_id = 0;
    std::string_view word;
    std::string_view word_key;
    std::string_view ps;
    std::string_view ps_key;
    std::uint32_t slot = 0;
    int directions = 0;
};

} // namespace

// Reads the database into a Store, keeping its scratch tables only while it runs.
class Store::Loader
{
public:
    explicit Loader(Store& store) : store_(store) {}

    bool load(const std::string& path, std::string& error)
    {
        const Database db = open_database(path, error);
        if (!db) {
            return false;
        }
        db_ = db.get();
        if (!read_meta(path, error) || !read_sources(error) || !read_pairs(path, error) ||
            !read_languages(error) || !read_pashto_words(error) || !read_notes(error)) {
            return false;
        }
        build();
        return true;
    }

private:
    bool read_meta(const std::string& path, std::string& error)
    {
        const auto s = sql::prepare(db_, "SELECT key, value FROM meta", error);
        if (!s || !sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                store_.meta_[sql::column_text(row, 0)] = sql::column_text(row, 1);
            })) {
            error = "not a dictionary database (" + error + ")";
            return false;
        }
        if (store_.meta_["format"] != std::to_string(schema::format_version)) {
            error = "the database has an unknown format (rebuild it with dorvanik-import)";
            return false;
        }
        const std::string rules = schema::key_rules_of(store_.meta_);
        if (rules != std::to_string(key_rules_version)) {
            error = "its search keys were made by key rules " + rules + ", this service uses rules " +
                    std::to_string(key_rules_version) + "; re-key it with: dorvanik-import rekey --db " +
                    path;
            return false;
        }
        return true;
    }

    bool read_sources(std::string& error)
    {
        const auto s = sql::prepare(db_, "SELECT id, package, category, licence FROM source", error);
        return s && sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                   const auto id = sqlite3_column_int64(row, 0);
                   store_.sources_[id] = SourceInfo{sql::column_text(row, 1), sql::column_text(row, 2),
                                                    sql::column_text(row, 3), 0};
                   rank_[id] = source_rank(store_.sources_[id].category);
               });
    }

    // Every pair, once; the counts of pairs by language and by source come from these rows. The
    // rows are read in two halves at once, each on its own connection with its own copies of texts.
    bool read_pairs(const std::string& path, std::string& error)
    {
        std::int64_t rows = 0;
        std::int64_t split = 0; // the first id of the second half
        const auto count = sql::prepare(db_, "SELECT count(*) FROM pair", error);
        const auto middle = sql::prepare(db_, "SELECT id FROM pair ORDER BY id LIMIT 1 OFFSET ?", error);
        if (!count || !middle || !sql::each_row(db_, count.get(), error, [&](sqlite3_stmt* row) {
                rows = sqlite3_column_int64(row, 0);
            })) {
            return false;
        }
        sqlite3_bind_int64(middle.get(), 1, rows / 2);
        split = std::numeric_limits<std::int64_t>::max();
        if (!sql::each_row(db_, middle.get(), error,
                           [&](sqlite3_stmt* row) { split = sqlite3_column_int64(row, 0); })) {
            return false;
        }
        // Each half fills its own part of rows_ and lang_of_.
        const auto total = static_cast<std::size_t>(rows);
        const std::size_t half = total / 2;
        rows_.resize(total);
        lang_of_.resize(total);
        std::vector<std::unique_ptr<char[]>> second_arena;
        Part first{{rows_.data(), half}, {lang_of_.data(), half}, Interner(store_.arena_), {}, true, 0};
        Part second{{rows_.data() + half, total - half},
                    {lang_of_.data() + half, total - half},
                    Interner(second_arena),
                    {},
                    true,
                    0};
        std::thread second_reader([&] {
            const Database db = open_database(path, second.error);
            second.ok = db && read_part(db.get(), "id >= ?", split, second);
        });
        first.ok = read_part(db_, "id < ?", split, first);
        second_reader.join();
        if (!first.ok || !second.ok) {
            error = first.ok ? second.error : first.error;
            return false;
        }
        if (first.count != first.rows.size() || second.count != second.rows.size()) {
            error = "the pairs changed while they were read";
            return false;
        }
        for (auto& chunk : second_arena) {
            store_.arena_.push_back(std::move(chunk));
        }
        return true;
    }

    struct Part
    {
        std::span<Row> rows;
        std::span<std::string_view> langs; // language code of each row
        Interner texts;
        std::string error;
        bool ok = true;
        std::size_t count = 0; // rows read
    };

    static bool read_part(sqlite3* db, const std::string& where, std::int64_t split, Part& part)
    {
        const std::string query =
            "SELECT id, lang, directions, word, word_key, ps, ps_key, source_id FROM pair WHERE " + where +
            " ORDER BY id";
        const auto s = sql::prepare(db, query.c_str(), part.error);
        if (!s) {
            return false;
        }
        sqlite3_bind_int64(s.get(), 1, split);
        part.texts.reserve(part.rows.size() * 2);
        return sql::each_row(db, s.get(), part.error, [&](sqlite3_stmt* row) {
            if (part.count == part.rows.size()) {
                ++part.count; // more than counted: reported after the read
                return;
            }
            Row& r = part.rows[part.count];
            r = Row{sqlite3_column_int64(row, 0),
                    sqlite3_column_int64(row, 7),
                    part.texts.intern(row, 3),
                    {},
                    part.texts.intern(row, 5),
                    {},
                    0,
                    sqlite3_column_int(row, 2)};
            r.word_key = part.texts.same_or_intern(row, 4, r.word);
            r.ps_key = part.texts.same_or_intern(row, 6, r.ps);
            part.langs[part.count] = part.texts.intern(row, 1);
            ++part.count;
        });
    }

    // The languages a lookup can name (ASCII names other than Pashto) that have pairs, in list order;
    // each row gets its language's slot.
    bool read_languages(std::string& error)
    {
        std::unordered_map<std::string_view, std::pair<std::int64_t, std::int64_t>> counts;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            auto& c = counts[lang_of_[i]];
            c.first += (rows_[i].directions & schema::to_pashto) != 0 ? 1 : 0;
            c.second += (rows_[i].directions & schema::from_pashto) != 0 ? 1 : 0;
            if (const auto source = store_.sources_.find(rows_[i].source_id);
                source != store_.sources_.end()) {
                ++source->second.pairs;
            }
        }
        std::unordered_map<std::string_view, std::uint32_t> slots;
        const auto s = sql::prepare(db_, "SELECT code, name FROM language ORDER BY position, name", error);
        if (!s || !sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                Language l;
                l.code = sql::column_text(row, 0);
                l.name = sql::column_text(row, 1);
                const auto c = counts.find(l.code);
                if (!parse_lang_name(l.name + "ToPashto") || c == counts.end()) {
                    return; // not a name a lookup can give (ASCII letters, not Pashto), or no pairs
                }
                l.to_pashto = c->second.first;
                l.from_pashto = c->second.second;
                slots.emplace(c->first, static_cast<std::uint32_t>(store_.languages_.size()));
                store_.languages_.push_back(std::move(l));
            })) {
            return false;
        }
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const auto it = slots.find(lang_of_[i]);
            rows_[i].slot = it != slots.end() ? it->second : no_slot;
        }
        lang_of_ = {};
        store_.to_pashto_.resize(store_.languages_.size());
        store_.from_pashto_.resize(store_.languages_.size());
        return true;
    }

    // Notes of pairs, where the database has them (one made before notes has none).
    bool read_notes(std::string& error)
    {
        bool present = false;
        const auto table =
            sql::prepare(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='pair_note'", error);
        if (!table || !sql::each_row(db_, table.get(), error, [&](sqlite3_stmt*) { present = true; })) {
            return false;
        }
        if (!present) {
            return true;
        }
        const auto s = sql::prepare(db_, "SELECT pair_id, note FROM pair_note", error);
        return s && sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                   store_.notes_.emplace(sqlite3_column_int64(row, 0), sql::column_text(row, 1));
               });
    }

    std::string_view note_of(std::int64_t pair_id) const
    {
        const auto it = store_.notes_.find(pair_id);
        return it != store_.notes_.end() ? std::string_view(it->second) : std::string_view();
    }

    bool read_pashto_words(std::string& error)
    {
        const auto s = sql::prepare(db_, "SELECT key, word FROM pashto_word", error);
        return s && sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                   store_.pashto_index_.add(to_u32(sql::column_text(row, 0)), sql::column_text(row, 1),
                                            false);
                   ++store_.pashto_words_;
               });
    }

    void build()
    {
        // Rows come in id order; each direction's rows, grouped by key with that order kept
        // inside a group, are its entries.
        const std::size_t languages = store_.languages_.size();
        std::vector<std::vector<std::uint32_t>> tables(languages * 2);
        for (std::uint32_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            if (r.slot == no_slot) {
                continue;
            }
            if ((r.directions & schema::to_pashto) != 0) {
                tables[r.slot * 2].push_back(i);
            }
            if ((r.directions & schema::from_pashto) != 0) {
                tables[r.slot * 2 + 1].push_back(i);
            }
        }
        // Two threads share the work: the from-Pashto directions first, then the Pashto
        // suggestion index (which needs them all), then the to-Pashto directions. Directions share
        // nothing but what is only read (rows, texts, ranks).
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> from_done{0};
        const std::size_t tasks = languages * 2 + 1;
        auto work = [&] {
            for (std::size_t task = next++; task < tasks; task = next++) {
                if (task < languages) {
                    DirectionData& data = store_.from_pashto_[task];
                    build_direction(data, tables[task * 2 + 1], false);
                    index_words(data);
                    ++from_done;
                    from_done.notify_all();
                } else if (task == languages) {
                    for (std::size_t done = from_done; done < languages; done = from_done) {
                        from_done.wait(done);
                    }
                    build_pashto_index();
                } else {
                    const std::size_t slot = task - languages - 1;
                    DirectionData& data = store_.to_pashto_[slot];
                    build_direction(data, tables[slot * 2], true);
                    for (const auto& e : data.entries) {
                        data.suggestions.add(to_u32(e.key), data.spellings[e.first_spelling], true);
                    }
                    data.suggestions.build();
                    index_words(data);
                }
            }
        };
        std::thread helper(work);
        work();
        helper.join();
    }

    // The Pashto keys with entries, each with the directions that have it, and the spellings of
    // the word list (added before): one index for the Pashto side of every direction.
    void build_pashto_index()
    {
        std::unordered_map<std::string_view, std::pair<std::string_view, std::vector<std::uint32_t>>> pashto;
        for (std::uint32_t slot = 0; slot < store_.from_pashto_.size(); ++slot) {
            const DirectionData& data = store_.from_pashto_[slot];
            for (const auto& e : data.entries) {
                auto& [display, slots] =
                    pashto.try_emplace(e.key, data.spellings[e.first_spelling], std::vector<std::uint32_t>{})
                        .first->second;
                slots.push_back(slot);
            }
        }
        for (const auto& [key, value] : pashto) {
            store_.pashto_index_.add(to_u32(key), value.first, value.second);
        }
        store_.pashto_index_.build();
    }

    void build_direction(DirectionData& data, std::vector<std::uint32_t>& rows, bool to_pashto)
    {
        auto key_of = [&](std::uint32_t i) {
            return to_pashto ? rows_[i].word_key : rows_[i].ps_key;
        };
        auto headword_of = [&](std::uint32_t i) {
            return to_pashto ? rows_[i].word : rows_[i].ps;
        };
        auto translation_of = [&](std::uint32_t i) {
            return to_pashto ? rows_[i].ps : rows_[i].word;
        };
        auto translation_key_of = [&](std::uint32_t i) {
            return to_pashto ? rows_[i].ps_key : rows_[i].word_key;
        };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return key_of(a) < key_of(b); });
        data.entries.reserve(rows.size());
        data.spellings.reserve(rows.size());
        data.translations.reserve(rows.size());
        std::vector<std::string_view> seen; // translation keys of the entry being built
        for (std::size_t begin = 0; begin < rows.size();) {
            std::size_t end = begin + 1;
            while (end < rows.size() && key_of(rows[end]) == key_of(rows[begin])) {
                ++end;
            }
            StoredEntry e;
            e.id = rows_[rows[begin]].id;
            e.key = key_of(rows[begin]);
            e.first_spelling = static_cast<std::uint32_t>(data.spellings.size());
            e.first_translation = static_cast<std::uint32_t>(data.translations.size());
            seen.clear();
            for (std::size_t k = begin; k < end; ++k) {
                const std::uint32_t i = rows[k];
                const auto spellings_begin = data.spellings.begin() + e.first_spelling;
                if (std::find(spellings_begin, data.spellings.end(), headword_of(i)) ==
                    data.spellings.end()) {
                    data.spellings.push_back(headword_of(i));
                }
                // Each translation once, whatever look-alike letters its copies were stored with.
                if (std::find(seen.begin(), seen.end(), translation_key_of(i)) == seen.end()) {
                    seen.push_back(translation_key_of(i));
                    data.translations.push_back(
                        StoredTranslation{translation_of(i), rows_[i].source_id, note_of(rows_[i].id)});
                }
            }
            e.spelling_count = static_cast<std::uint32_t>(data.spellings.size() - e.first_spelling);
            e.translation_count = static_cast<std::uint32_t>(data.translations.size() - e.first_translation);
            std::stable_sort(data.translations.begin() + e.first_translation, data.translations.end(),
                             [&](const StoredTranslation& a, const StoredTranslation& b) {
                                 return rank_of(a.source_id) < rank_of(b.source_id);
                             });
            data.entries.push_back(e);
            begin = end;
        }
        std::sort(data.entries.begin(), data.entries.end(),
                  [](const StoredEntry& a, const StoredEntry& b) { return a.id < b.id; });
        data.entries.shrink_to_fit();
        data.spellings.shrink_to_fit();
        data.translations.shrink_to_fit();
    }

    // Read-only, so both sides may ask at once.
    int rank_of(std::int64_t source_id) const
    {
        const auto it = rank_.find(source_id);
        return it != rank_.end() ? it->second : 0;
    }

    // The by-key map and the word index of one direction, once its entries no longer move.
    static void index_words(DirectionData& data)
    {
        auto& word_ids = data.word_ids;
        std::vector<std::string_view> words;
        std::vector<std::uint32_t> distinct;
        data.by_key.reserve(data.entries.size());
        for (std::uint32_t i = 0; i < data.entries.size(); ++i) {
            StoredEntry& e = data.entries[i];
            data.by_key.emplace(e.key, i);
            if (!may_have_words(e.key)) {
                continue;
            }
            words_of(e.key, words);
            if (words.size() < 2) {
                continue;
            }
            e.first_word = static_cast<std::uint32_t>(data.words.size());
            e.word_count = static_cast<std::uint32_t>(words.size());
            for (const auto w : words) {
                const auto [it, added] = word_ids.try_emplace(w, static_cast<std::uint32_t>(word_ids.size()));
                data.words.push_back(it->second);
            }
            distinct.assign(data.words.end() - e.word_count, data.words.end());
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            for (const auto w : distinct) {
                data.by_word.push_back(WordUse{w, i});
            }
        }
        std::sort(data.by_word.begin(), data.by_word.end());
        data.words.shrink_to_fit();
        data.by_word.shrink_to_fit();
    }

    Store& store_;
    sqlite3* db_ = nullptr;
    static constexpr std::uint32_t no_slot = 0xFFFFFFFF; // a row of a language not served
    std::vector<std::string_view> lang_of_;              // language code of each row, while loading
    std::map<std::int64_t, int> rank_;                   // source id -> rank of its translations
    std::vector<Row> rows_;
};

Store::~Store() = default;

std::unique_ptr<Store> Store::open(const std::string& path, std::string& error)
{
    std::unique_ptr<Store> store(new Store());
    Loader loader(*store);
    if (!loader.load(path, error)) {
        return nullptr;
    }
    return store;
}

const Language* Store::language(std::string_view code) const
{
    for (const auto& l : languages_) {
        if (l.code == code) {
            return &l;
        }
    }
    return nullptr;
}

bool Store::parse_direction(std::string_view lang, Direction& out) const
{
    const auto parsed = parse_lang_name(lang);
    if (!parsed) {
        return false;
    }
    for (std::uint32_t slot = 0; slot < languages_.size(); ++slot) {
        const Language& l = languages_[slot];
        if (l.name == parsed->name && (parsed->to_pashto ? l.to_pashto : l.from_pashto) > 0) {
            out = Direction{l.code, parsed->to_pashto, slot};
            return true;
        }
    }
    return false;
}

const Store::DirectionData* Store::data_for(const Direction& dir) const
{
    const auto& table = dir.to_pashto ? to_pashto_ : from_pashto_;
    if (dir.slot >= table.size() || languages_[dir.slot].code != dir.code) {
        return nullptr;
    }
    return &table[dir.slot];
}

const Store::StoredEntry* Store::find(const DirectionData& data, std::string_view key) const
{
    if (const auto it = data.by_key.find(key); it != data.by_key.end()) {
        return &data.entries[it->second];
    }
    // A blank typed where the stored word has none (or a joiner, which keys drop).
    if (key.find(' ') != std::string_view::npos) {
        std::string joined(key);
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        if (const auto it = data.by_key.find(joined); it != data.by_key.end()) {
            return &data.entries[it->second];
        }
    }
    return nullptr;
}

std::vector<Entry> Store::lookup(const Direction& dir, std::string_view key, std::size_t limit,
                                 std::string_view typed) const
{
    std::vector<Entry> entries;
    const DirectionData* data = data_for(dir);
    const StoredEntry* e = data != nullptr && !key.empty() ? find(*data, key) : nullptr;
    if (e == nullptr) {
        return entries;
    }
    Entry out;
    out.id = e->id;
    const auto spellings = data->spellings.begin() + e->first_spelling;
    out.headword = spellings[0];
    if (!typed.empty() && typed != out.headword &&
        std::find(spellings + 1, spellings + e->spelling_count, typed) != spellings + e->spelling_count) {
        out.headword = std::string(typed);
        out.typed_spelling = true;
    }
    const std::size_t count = std::min<std::size_t>(limit, e->translation_count);
    out.translations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const StoredTranslation& t = data->translations[e->first_translation + i];
        out.translations.push_back(Translation{std::string(t.text), t.source_id, std::string(t.note)});
    }
    entries.push_back(std::move(out));
    return entries;
}

std::vector<Entry> Store::phrases(const Direction& dir, std::string_view key, std::size_t limit) const
{
    std::vector<Entry> entries;
    const DirectionData* data = data_for(dir);
    if (data == nullptr || key.empty() || limit == 0) {
        return entries;
    }
    thread_local std::vector<std::string_view> query_words;
    words_of(key, query_words);
    const auto& word_ids = data->word_ids;
    std::vector<std::uint32_t> run;
    for (const auto w : query_words) {
        const auto it = word_ids.find(w);
        if (it == word_ids.end()) {
            return entries; // a word no phrase has
        }
        run.push_back(it->second);
    }
    // Walk the shortest list of phrases holding one of the words.
    std::span<const WordUse> shortest;
    bool first = true;
    for (const auto t : run) {
        const auto [lo, hi] =
            std::equal_range(data->by_word.begin(), data->by_word.end(), WordUse{t, 0},
                             [](const WordUse& a, const WordUse& b) { return a.word < b.word; });
        if (lo == hi) {
            return entries;
        }
        if (first || static_cast<std::size_t>(hi - lo) < shortest.size()) {
            shortest = std::span<const WordUse>(&*lo, static_cast<std::size_t>(hi - lo));
            first = false;
        }
    }
    for (const auto& use : shortest) {
        const StoredEntry& e = data->entries[use.entry];
        const auto words = data->words.begin() + e.first_word;
        if (e.key == key ||
            std::search(words, words + e.word_count, run.begin(), run.end()) == words + e.word_count) {
            continue;
        }
        Entry out;
        out.id = e.id;
        out.headword = data->spellings[e.first_spelling];
        const StoredTranslation& t = data->translations[e.first_translation];
        out.translations.push_back(Translation{std::string(t.text), t.source_id, std::string(t.note)});
        entries.push_back(std::move(out));
        if (entries.size() >= limit) {
            break;
        }
    }
    return entries;
}

std::vector<SuggestionIndex::Hit> Store::suggest(const Direction& dir, std::string_view key,
                                                 std::size_t limit) const
{
    std::vector<SuggestionIndex::Hit> out;
    const DirectionData* data = data_for(dir);
    const std::u32string query = to_u32(key);
    if (data == nullptr || query.empty() || query.size() > 64 || limit == 0) {
        return out;
    }
    const SuggestionIndex& index = dir.to_pashto ? data->suggestions : pashto_index_;
    // From Pashto, spellings of the word list count too: they help even where no translation
    // exists yet. One pass at the largest distance the query's length allows.
    auto near = index.near(query, max_distance_for(query.size()), limit + 1, dir.slot, !dir.to_pashto);
    // The query itself is never a suggestion (it can be a spelling without an entry).
    std::erase_if(near, [](const SuggestionIndex::Hit& h) { return h.cost == 0; });
    auto begins = index.with_prefix(query, limit, dir.slot);
    // Entries that begin with the query first, leaving room for a few near spellings.
    const std::size_t near_room = std::min<std::size_t>(3, near.size());
    const std::size_t first_begins = std::min(begins.size(), limit > near_room ? limit - near_room : 0);
    std::vector<SuggestionIndex::Hit> ordered;
    ordered.reserve(begins.size() + near.size());
    for (std::size_t i = 0; i < first_begins; ++i) {
        ordered.push_back(std::move(begins[i]));
    }
    for (auto& h : near) {
        ordered.push_back(std::move(h));
    }
    for (std::size_t i = first_begins; i < begins.size(); ++i) {
        ordered.push_back(std::move(begins[i]));
    }
    // An index holds each key once, with one spelling: the same spelling twice is the same key,
    // found by both lists.
    for (auto& h : ordered) {
        if (out.size() >= limit) {
            break;
        }
        if (std::none_of(out.begin(), out.end(),
                         [&](const SuggestionIndex::Hit& o) { return o.word == h.word; })) {
            out.push_back(std::move(h));
        }
    }
    return out;
}

bool Store::is_known_pashto(std::string_view key) const
{
    return pashto_index_.is_spelling(to_u32(key));
}

const SourceInfo* Store::source(std::int64_t id) const
{
    const auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : &it->second;
}

std::vector<SourceInfo> Store::packages() const
{
    std::map<std::string, SourceInfo> by_package;
    for (const auto& [id, s] : sources_) {
        auto& p = by_package[s.package];
        p.package = s.package;
        p.licence = s.licence;
        p.pairs += s.pairs;
        if (p.category.empty()) {
            p.category = s.category;
        } else if (p.category.find(s.category) == std::string::npos) {
            p.category += ", " + s.category;
        }
    }
    std::vector<SourceInfo> out;
    for (auto& [name, s] : by_package) {
        out.push_back(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const SourceInfo& a, const SourceInfo& b) { return a.pairs > b.pairs; });
    return out;
}

std::string Store::meta(const std::string& key) const
{
    const auto it = meta_.find(key);
    return it == meta_.end() ? std::string() : it->second;
}

} // namespace dorvanik
