// Store::open: reads the database into memory and builds each direction's entries and indexes.
#include "interner.h"
#include "key_table.h"
#include "lang_name.h"
#include "normalize.h"
#include "schema.h"
#include "sqlite_util.h"
#include "store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <span>
#include <thread>
#include <utility>

namespace dorvanik {

namespace {

// A URI for sqlite3_open_v2: the path with the characters URIs give meaning to escaped, opened
// as immutable so the reader takes no locks.
std::string file_uri(const std::string& path)
{
    // Only three characters need escaping. A path such as a#b%.db becomes file:a%23b%25.db
    // followed by the query string; left alone, the # would end the path part of the URI and the %
    // would start an escape.
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789ABCDEF";
            const auto u = static_cast<unsigned char>(c);
            uri.push_back('%');
            // The high four bits give the first hex digit and the low four the second, so # (0x23)
            // is written as %23.
            uri.push_back(hex[u >> 4]);
            uri.push_back(hex[u & 0x0F]);
        } else {
            uri.push_back(c);
        }
    }
    // With immutable set SQLite also stops looking for changes, so the file must not be written to
    // while a connection is open.
    uri += "?mode=ro&immutable=1";
    return uri;
}

using Database = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Result<Database> open_database(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file_uri(path).c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    Database db(raw, sqlite3_close);
    if (rc != SQLITE_OK) {
        return Error{raw != nullptr ? sqlite3_errmsg(raw) : "cannot open the database"};
    }
    return db;
}

// Where a translation's source puts it among the others of an entry: our core vocabulary first
// (chosen for learners, with notes), then names and plain words, then interface labels, then
// emoji names and keywords; what a dictionary added to the database gives comes after what the
// service ships, and a dictionary of the user's own after that.
int source_rank(const std::string& category)
{
    // Lower ranks sort first, so -1 puts this category ahead of the default 0.
    if (category == schema::core_vocabulary_category) {
        return -1;
    }
    // Tested before the suffix check further down: a category that starts with "dictionary " ranks
    // 4 even if it ends in " interface terms".
    if (category.rfind("dictionary ", 0) == 0) {
        return 4;
    }
    if (schema::is_user_dictionary(category)) {
        return 5;
    }
    if (category == "CLDR emoji keywords") {
        return 3;
    }
    if (category == "CLDR emoji names") {
        return 2;
    }
    // The suffix is 16 characters long with its leading space. The size test keeps the subtraction
    // from wrapping round on shorter names.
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
    std::uint32_t source = 0; // the number of its source in the store (number_sources)
};

// Every pair's columns, as pair_row reads them.
constexpr const char* pair_select =
    "SELECT id, lang, directions, word, word_key, ps, ps_key, source_id FROM pair";

struct PairRow
{
    Row row;
    std::string_view lang; // its language's code
};

// The pair in a row of pair_select, its texts copied into texts, with the id and source id it
// takes in the store.
PairRow pair_row(sqlite3_stmt* row, Interner& texts, std::int64_t id, std::int64_t source_id)
{
    Row r{id, source_id, texts.intern(row, 3),       {}, texts.intern(row, 5),
          {}, 0,         sqlite3_column_int(row, 2), 0};
    r.word_key = texts.same_or_intern(row, 4, r.word);
    r.ps_key = texts.same_or_intern(row, 6, r.ps);
    return PairRow{r, texts.intern(row, 1)};
}

} // namespace

// Reads the database into a Store, keeping its scratch tables only while it runs.
class Store::Loader
{
public:
    // The texts of added databases go straight into the store's arena, since the finished entries
    // keep views of them. The store must outlive the loader.
    explicit Loader(Store& store) : store_(store), added_texts_(store.arena_) {}

    Result<void> load(const std::string& path, const std::vector<std::string>& added,
                      std::vector<std::pair<std::string, std::string>>& failures)
    {
        const auto db = open_database(path);
        if (!db) {
            return db.error();
        }
        db_ = db->get();
        // The forms on a connection of their own, while the pairs are read.
        Result<void> forms_read;
        std::jthread forms_reader([&] {
            const auto forms_db = open_database(path);
            forms_read = forms_db ? store_.forms_.read(forms_db->get()) : Result<void>(forms_db.error());
        });
        auto meta = read_meta(db_, path);
        if (!meta) {
            return meta.error();
        }
        store_.meta_ = std::move(*meta);
        if (auto read = read_sources(); !read) {
            return read;
        }
        if (auto read = read_pairs(path); !read) {
            return read;
        }
        auto languages = read_language_rows(db_);
        if (!languages) {
            return languages.error();
        }
        language_rows_ = std::move(*languages);
        for (const auto& a : added) {
            if (const auto read = read_added(a); !read) {
                failures.emplace_back(a, read.error().message);
            }
        }
        read_languages();
        if (auto read = read_pashto_words(); !read) {
            return read;
        }
        if (auto read = read_notes(); !read) {
            return read;
        }
        if (auto read = read_pair_romanizations(); !read) {
            return read;
        }
        number_sources();
        // The romanizations index the forms' too: the forms must be in.
        forms_reader.join();
        if (!forms_read) {
            return forms_read;
        }
        const auto romanized = read_romanizations();
        if (!romanized) {
            return romanized.error();
        }
        // The romanization index is made beside the directions: it needs only the forms.
        std::jthread romanizer([&] { index_romanizations(*romanized); });
        build();
        return {};
    }

private:
    using Meta = std::map<std::string, std::string, std::less<>>;

    static Result<Meta> read_meta(sqlite3* db, const std::string& path)
    {
        Meta meta;
        const auto read = sql::each_row(db, "SELECT key, value FROM meta", [&](sqlite3_stmt* row) {
            meta[sql::column_text(row, 0)] = sql::column_text(row, 1);
        });
        if (!read) {
            return Error{"not a dictionary database (" + read.error().message + ")"};
        }
        if (meta["format"] != std::to_string(schema::format_version)) {
            return Error{"the database has an unknown format (rebuild it with dorvanik-import)"};
        }
        const std::string rules = schema::key_rules_of(meta);
        if (rules != std::to_string(key_rules_version)) {
            return Error{"its search keys were made by key rules " + rules + ", this service uses rules " +
                         std::to_string(key_rules_version) + "; re-key it with: dorvanik-import rekey --db " +
                         path};
        }
        return meta;
    }

    struct LanguageRow
    {
        // The same code the pair table has in its lang column; read_languages joins the two on it.
        std::string code;
        std::string name;
        // Place in the language list; equal positions are ordered by name.
        std::int64_t position = 0;
    };

    static Result<std::vector<LanguageRow>> read_language_rows(sqlite3* db)
    {
        std::vector<LanguageRow> rows;
        const auto read =
            sql::each_row(db, "SELECT code, name, position FROM language", [&](sqlite3_stmt* row) {
                rows.push_back(LanguageRow{sql::column_text(row, 0), sql::column_text(row, 1),
                                           sqlite3_column_int64(row, 2)});
            });
        if (!read) {
            return read.error();
        }
        return rows;
    }

    // A database added after the main one (a user's dictionary, in the same layout): its pairs
    // come after every pair read so far, its sources get ids of their own, and a language the
    // main database does not know is taken from it. Nothing of it is kept when any of it fails.
    Result<void> read_added(const std::string& path)
    {
        const auto db = open_database(path);
        if (!db) {
            return db.error();
        }
        if (const auto meta = read_meta(db->get(), path); !meta) {
            return meta.error();
        }
        auto languages = read_language_rows(db->get());
        if (!languages) {
            return languages.error();
        }
        std::int64_t next_source = store_.sources_.empty() ? 1 : store_.sources_.rbegin()->first + 1;
        std::map<std::int64_t, std::int64_t> source_ids; // its id -> ours
        std::vector<std::pair<std::int64_t, SourceInfo>> sources;
        const auto sources_read = sql::each_row(
            db->get(), "SELECT id, package, category, licence FROM source", [&](sqlite3_stmt* row) {
                source_ids[sqlite3_column_int64(row, 0)] = next_source;
                sources.emplace_back(next_source++,
                                     SourceInfo{sql::column_text(row, 1), sql::column_text(row, 2),
                                                sql::column_text(row, 3), 0});
            });
        if (!sources_read) {
            return sources_read;
        }
        const std::int64_t id_offset = rows_.empty() ? 0 : rows_.back().id;
        std::vector<Row> rows;
        std::vector<std::string_view> langs;
        const auto counted = sql::each_row(db->get(), "SELECT count(*) FROM pair", [&](sqlite3_stmt* row) {
            const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, sqlite3_column_int64(row, 0)));
            rows.reserve(n);
            langs.reserve(n);
            added_texts_.reserve(added_texts_count_ + n * 2);
            added_texts_count_ += n * 2;
        });
        if (!counted) {
            return counted;
        }
        const std::string query = std::string(pair_select) + " ORDER BY id";
        const auto pairs_read = sql::each_row(db->get(), query.c_str(), [&](sqlite3_stmt* row) {
            const auto source = source_ids.find(sqlite3_column_int64(row, 7));
            const std::int64_t id = sqlite3_column_int64(row, 0);
            if (source == source_ids.end() || id <= 0) {
                return;
            }
            const PairRow p = pair_row(row, added_texts_, id_offset + id, source->second);
            rows.push_back(p.row);
            langs.push_back(p.lang);
        });
        if (!pairs_read) {
            return pairs_read;
        }
        rows_.insert(rows_.end(), rows.begin(), rows.end());
        lang_of_.insert(lang_of_.end(), langs.begin(), langs.end());
        for (auto& [id, info] : sources) {
            rank_[id] = source_rank(info.category);
            store_.sources_[id] = std::move(info);
        }
        for (auto& l : *languages) {
            const bool known =
                std::any_of(language_rows_.begin(), language_rows_.end(),
                            [&](const LanguageRow& m) { return m.code == l.code || m.name == l.name; });
            if (!known) {
                language_rows_.push_back(std::move(l));
            }
        }
        return {};
    }

    Result<void> read_sources()
    {
        return sql::each_row(
            db_, "SELECT id, package, category, licence FROM source ORDER BY id", [&](sqlite3_stmt* row) {
                const auto id = sqlite3_column_int64(row, 0);
                store_.sources_[id] = SourceInfo{sql::column_text(row, 1), sql::column_text(row, 2),
                                                 sql::column_text(row, 3), 0};
                rank_[id] = source_rank(store_.sources_[id].category);
            });
    }

    // Every pair, once; the counts of pairs by language and by source come from these rows. The
    // rows are read in two halves at once, each on its own connection with its own copies of texts.
    Result<void> read_pairs(const std::string& path)
    {
        std::int64_t rows = 0;
        std::int64_t split = 0; // the first id of the second half
        const auto count = sql::prepare(db_, "SELECT count(*) FROM pair");
        if (!count) {
            return count.error();
        }
        const auto middle = sql::prepare(db_, "SELECT id FROM pair ORDER BY id LIMIT 1 OFFSET ?");
        if (!middle) {
            return middle.error();
        }
        const auto counted =
            sql::each_row(db_, count->get(), [&](sqlite3_stmt* row) { rows = sqlite3_column_int64(row, 0); });
        if (!counted) {
            return counted;
        }
        sqlite3_bind_int64(middle->get(), 1, rows / 2);
        split = std::numeric_limits<std::int64_t>::max();
        const auto split_read = sql::each_row(
            db_, middle->get(), [&](sqlite3_stmt* row) { split = sqlite3_column_int64(row, 0); });
        if (!split_read) {
            return split_read;
        }
        // Each half fills its own part of rows_ and lang_of_.
        const auto total = static_cast<std::size_t>(rows);
        const std::size_t half = total / 2;
        rows_.resize(total);
        lang_of_.resize(total);
        std::vector<std::unique_ptr<char[]>> second_arena;
        Part first{{rows_.data(), half}, {lang_of_.data(), half}, Interner(store_.arena_), {}, 0};
        Part second{{rows_.data() + half, total - half},
                    {lang_of_.data() + half, total - half},
                    Interner(second_arena),
                    {},
                    0};
        std::thread second_reader([&] {
            const auto db = open_database(path);
            second.read = db ? read_part(db->get(), "id >= ?", split, second) : Result<void>(db.error());
        });
        first.read = read_part(db_, "id < ?", split, first);
        second_reader.join();
        if (!first.read) {
            return first.read;
        }
        if (!second.read) {
            return second.read;
        }
        if (first.count != first.rows.size() || second.count != second.rows.size()) {
            return Error{"the pairs changed while they were read"};
        }
        for (auto& chunk : second_arena) {
            store_.arena_.push_back(std::move(chunk));
        }
        return {};
    }

    struct Part
    {
        std::span<Row> rows;
        std::span<std::string_view> langs; // language code of each row
        Interner texts;
        Result<void> read;
        std::size_t count = 0; // rows read
    };

    static Result<void> read_part(sqlite3* db, const std::string& where, std::int64_t split, Part& part)
    {
        const std::string query = std::string(pair_select) + " WHERE " + where + " ORDER BY id";
        const auto s = sql::prepare(db, query.c_str());
        if (!s) {
            return s.error();
        }
        sqlite3_bind_int64(s->get(), 1, split);
        part.texts.reserve(part.rows.size() * 2);
        return sql::each_row(db, s->get(), [&](sqlite3_stmt* row) {
            if (part.count == part.rows.size()) {
                ++part.count; // more than counted: reported after the read
                return;
            }
            const PairRow p =
                pair_row(row, part.texts, sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 7));
            part.rows[part.count] = p.row;
            part.langs[part.count] = p.lang;
            ++part.count;
        });
    }

    // The languages a lookup can name (ASCII names other than Pashto) that have pairs, in list order;
    // each row gets its language's slot.
    void read_languages()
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
        std::stable_sort(language_rows_.begin(), language_rows_.end(),
                         [](const LanguageRow& a, const LanguageRow& b) {
                             return a.position != b.position ? a.position < b.position : a.name < b.name;
                         });
        std::unordered_map<std::string_view, std::uint32_t> slots;
        for (const auto& row : language_rows_) {
            const auto c = counts.find(row.code);
            if (!parse_lang_name(row.name + "ToPashto") || c == counts.end()) {
                continue; // not a name a lookup can give (ASCII letters, not Pashto), or no pairs
            }
            Language l{row.code, row.name, c->second.first, c->second.second};
            slots.emplace(c->first, static_cast<std::uint32_t>(store_.languages_.size()));
            store_.languages_.push_back(std::move(l));
        }
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const auto it = slots.find(lang_of_[i]);
            rows_[i].slot = it != slots.end() ? it->second : no_slot;
        }
        // Emptied with their room freed (assigning {} would assign an empty list and keep it).
        lang_of_ = decltype(lang_of_)();
        language_rows_ = decltype(language_rows_)();
        // (Made at their size: a direction's data does not move.)
        store_.to_pashto_ = std::vector<DirectionData>(store_.languages_.size());
        store_.from_pashto_ = std::vector<DirectionData>(store_.languages_.size());
    }

    // Whether the database has the table (one made before it was added has not).
    static Result<bool> has_table(sqlite3* db, const char* query)
    {
        bool present = false;
        const auto read = sql::each_row(db, query, [&](sqlite3_stmt*) { present = true; });
        if (!read) {
            return read.error();
        }
        return present;
    }

    // Notes of pairs, where the database has them.
    Result<void> read_notes()
    {
        const auto present =
            has_table(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='pair_note'");
        if (!present) {
            return present.error();
        }
        if (!*present) {
            return {};
        }
        // Most notes are shared by many pairs ("noun (f.)"): each text is kept once, by its number.
        Interner texts(store_.arena_);
        const auto note_of = [&](std::uint32_t n) {
            return store_.notes_[n];
        };
        KeyTable numbers;
        numbers.insert(store_.notes_[0], 0, note_of);
        return sql::each_row(db_, "SELECT pair_id, note FROM pair_note", [&](sqlite3_stmt* row) {
            const std::string_view note = texts.intern(row, 1);
            const auto next = static_cast<std::uint32_t>(store_.notes_.size());
            const std::uint32_t n = numbers.insert(note, next, note_of);
            if (n == next) {
                store_.notes_.push_back(note);
            }
            note_numbers_.emplace(sqlite3_column_int64(row, 0), n);
        });
    }

    // The romanizations of pairs whose record says its Pashto otherwise than the spelling's, where
    // the database has them: each such pair gets a note number of its own, naming its note and it,
    // so that translations stay as small as they are.
    Result<void> read_pair_romanizations()
    {
        const auto present =
            has_table(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='pair_romanization'");
        if (!present) {
            return present.error();
        }
        if (!*present) {
            return {};
        }
        Interner texts(store_.arena_);
        return sql::each_row(db_, "SELECT pair_id, roman FROM pair_romanization", [&](sqlite3_stmt* row) {
            const auto next = static_cast<std::uint32_t>(store_.notes_.size());
            auto& number = note_numbers_[sqlite3_column_int64(row, 0)]; // 0 (no note) when it has none
            store_.notes_.push_back(store_.notes_[number]);
            store_.note_romans_.resize(next + 1);
            store_.note_romans_[next] = texts.intern(row, 1);
            number = next;
        });
    }

    // Each source a translation names gets a number, by which translations keep it in four bytes;
    // its rank is kept by that number too.
    void number_sources()
    {
        std::map<std::int64_t, std::uint32_t> numbers;
        const Row* last = nullptr;
        for (Row& r : rows_) {
            if (last != nullptr && last->source_id == r.source_id) {
                r.source = last->source;
            } else {
                const auto [it, added] =
                    numbers.try_emplace(r.source_id, static_cast<std::uint32_t>(store_.source_ids_.size()));
                if (added) {
                    store_.source_ids_.push_back(r.source_id);
                    rank_by_number_.push_back(rank_of(r.source_id));
                }
                r.source = it->second;
            }
            last = &r;
        }
    }

    using Romanized = std::vector<std::pair<std::string, std::string>>;

    // Romanizations of Pashto spellings (ps, roman), where the database has them, in the order
    // they were written: the first of a spelling is the one shown.
    Result<Romanized> read_romanizations()
    {
        Romanized romanized;
        const auto present =
            has_table(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='romanization'");
        if (!present) {
            return present.error();
        }
        if (!*present) {
            return romanized;
        }
        const auto read =
            sql::each_row(db_, "SELECT ps, roman FROM romanization ORDER BY rowid", [&](sqlite3_stmt* row) {
                romanized.emplace_back(sql::column_text(row, 0), sql::column_text(row, 1));
            });
        if (!read) {
            return read.error();
        }
        return romanized;
    }

    // The index of the romanizations read, then of the Pashto forms' (read before).
    void index_romanizations(const Romanized& romanized)
    {
        for (const auto& [ps, roman] : romanized) {
            store_.romanizations_.add(ps, normalise_key(ps), roman);
        }
        store_.romanizations_.add_forms(store_.forms_);
        store_.romanizations_.build();
    }

    std::uint32_t note_of(std::int64_t pair_id) const
    {
        const auto it = note_numbers_.find(pair_id);
        return it != note_numbers_.end() ? it->second : 0;
    }

    Result<void> read_pashto_words()
    {
        return sql::each_row(db_, "SELECT key, word FROM pashto_word", [&](sqlite3_stmt* row) {
            store_.pashto_index_.add(to_u32(sql::column_text(row, 0)), sql::column_text(row, 1), false);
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
        // Key to the spelling shown and the slots that have it. A key found in slots 0 and 2 gives
        // one element with slots 0 and 2 and the spelling from slot 0, since try_emplace leaves an
        // existing element as it is.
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
        // The map's order does not matter: its keys are distinct, and the index sorts them when it
        // is built.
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
                        StoredTranslation{translation_of(i), rows_[i].source, note_of(rows_[i].id)});
                }
            }
            e.spelling_count = static_cast<std::uint32_t>(data.spellings.size() - e.first_spelling);
            e.translation_count = static_cast<std::uint32_t>(data.translations.size() - e.first_translation);
            std::stable_sort(data.translations.begin() + e.first_translation, data.translations.end(),
                             [&](const StoredTranslation& a, const StoredTranslation& b) {
                                 return rank_by_number_[a.source] < rank_by_number_[b.source];
                             });
            e.rank = static_cast<std::int8_t>(rank_by_number_[data.translations[e.first_translation].source]);
            if (e.spelling_count > 1 && e.spelling_count <= max_variants) {
                add_variants(data, e, std::span<const std::uint32_t>(rows).subspan(begin, end - begin),
                             headword_of, translation_of, translation_key_of);
            }
            data.entries.push_back(e);
            begin = end;
        }
        std::sort(data.entries.begin(), data.entries.end(),
                  [](const StoredEntry& a, const StoredEntry& b) { return a.id < b.id; });
        data.entries.shrink_to_fit();
        data.spellings.shrink_to_fit();
        data.translations.shrink_to_fit();
        data.variants.shrink_to_fit();
    }

    // The entry of each spelling of a key alone, so that a search spelt exactly so finds that
    // word first and does not merge another that only folds the same.
    template <typename HeadwordOf, typename TranslationOf, typename TranslationKeyOf>
    void add_variants(DirectionData& data, StoredEntry& e, std::span<const std::uint32_t> group,
                      HeadwordOf headword_of, TranslationOf translation_of,
                      TranslationKeyOf translation_key_of)
    {
        e.first_variant = static_cast<std::uint32_t>(data.variants.size());
        e.variant_count = static_cast<std::uint8_t>(e.spelling_count);
        std::vector<std::string_view> seen;
        for (std::uint32_t s = 0; s < e.spelling_count; ++s) {
            const std::string_view spelling = data.spellings[e.first_spelling + s];
            StoredEntry v;
            v.key = e.key;
            v.first_spelling = e.first_spelling + s;
            v.spelling_count = 1;
            v.first_translation = static_cast<std::uint32_t>(data.translations.size());
            seen.clear();
            for (const std::uint32_t i : group) {
                if (headword_of(i) != spelling) {
                    continue;
                }
                if (v.id == 0) {
                    v.id = rows_[i].id;
                }
                if (std::find(seen.begin(), seen.end(), translation_key_of(i)) == seen.end()) {
                    seen.push_back(translation_key_of(i));
                    data.translations.push_back(
                        StoredTranslation{translation_of(i), rows_[i].source, note_of(rows_[i].id)});
                }
            }
            v.translation_count = static_cast<std::uint32_t>(data.translations.size() - v.first_translation);
            std::stable_sort(data.translations.begin() + v.first_translation, data.translations.end(),
                             [&](const StoredTranslation& a, const StoredTranslation& b) {
                                 return rank_by_number_[a.source] < rank_by_number_[b.source];
                             });
            v.rank = static_cast<std::int8_t>(rank_by_number_[data.translations[v.first_translation].source]);
            data.variants.push_back(v);
        }
    }

    // Read-only, so both sides may ask at once.
    int rank_of(std::int64_t source_id) const
    {
        // A source without a rank counts as 0. It uses find because the bracket operator would
        // insert into the map while the other thread reads it.
        const auto it = rank_.find(source_id);
        return it != rank_.end() ? it->second : 0;
    }

    // The by-key map and the word index of one direction, once its entries no longer move.
    static void index_words(DirectionData& data)
    {
        const auto key_of = [&](std::uint32_t i) {
            return data.entries[i].key;
        };
        data.by_key.reserve(data.entries.size(), key_of);
        for (std::uint32_t i = 0; i < data.entries.size(); ++i) {
            data.by_key.insert(data.entries[i].key, i, key_of);
        }
        data.key_order.resize(data.entries.size());
        for (std::uint32_t i = 0; i < data.entries.size(); ++i) {
            data.key_order[i] = i;
        }
        std::sort(data.key_order.begin(), data.key_order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return data.entries[a].key < data.entries[b].key;
        });
    }

    Store& store_;
    sqlite3* db_ = nullptr;
    static constexpr std::uint32_t no_slot = 0xFFFFFFFF;           // a row of a language not served
    static constexpr std::uint32_t max_variants = 255;             // spellings of one key told apart
    std::vector<std::string_view> lang_of_;                        // language code of each row, while loading
    std::map<std::int64_t, int> rank_;                             // source id -> rank of its translations
    std::vector<int> rank_by_number_;                              // the same by the source's number
    std::unordered_map<std::int64_t, std::uint32_t> note_numbers_; // pair row -> its note's number
    // In id order, added databases after the main one; build_direction relies on this for its
    // choice of first rows.
    std::vector<Row> rows_;
    std::vector<LanguageRow> language_rows_; // of every database read, the main one's first
    Interner added_texts_;                   // texts of the added databases
    std::size_t added_texts_count_ = 0;      // about how many, for its room
};

Store::~Store() = default;

Result<std::unique_ptr<Store>> Store::open(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> failures;
    return open(path, {}, failures);
}

Result<std::unique_ptr<Store>> Store::open(const std::string& path, const std::vector<std::string>& added,
                                           std::vector<std::pair<std::string, std::string>>& failures)
{
    std::unique_ptr<Store> store(new Store());
    Loader loader(*store);
    if (const auto loaded = loader.load(path, added, failures); !loaded) {
        return loaded.error();
    }
    return store;
}

} // namespace dorvanik
