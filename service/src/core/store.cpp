#include "store.h"

#include "lang_name.h"
#include "normalize.h"
#include "schema.h"
#include "sqlite_util.h"

#include <sqlite3.h>
#include <unicode/uchar.h>

#include <algorithm>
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

int max_distance_for(std::size_t length)
{
    if (length <= 2) {
        return 0;
    }
    if (length <= 4) {
        return 1;
    }
    return 2;
}

// The words of a key, as the full-text index of the database splits them: runs of letters,
// marks and digits.
std::vector<std::string> words_of(std::string_view key)
{
    std::vector<std::string> words;
    std::u32string current;
    auto flush = [&] {
        if (!current.empty()) {
            words.push_back(to_utf8(current));
            current.clear();
        }
    };
    for (const char32_t c : to_u32(key)) {
        const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
        if ((mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            current.push_back(c);
        } else {
            flush();
        }
    }
    flush();
    return words;
}

// Where a translation's source puts it among the others of an entry: names and plain words
// first, then interface labels, then emoji names and keywords; what a dictionary added to the
// database gives comes after what the service ships.
int source_rank(const std::string& category)
{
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

bool contains_run(const std::vector<std::uint32_t>& words, const std::vector<std::uint32_t>& run)
{
    return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

} // namespace

// Reads the database into a Store, keeping its scratch maps only while it runs.
class Store::Loader
{
public:
    explicit Loader(Store& store) : store_(store) {}

    bool load(const std::string& path, std::string& error)
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(file_uri(path).c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
        if (rc != SQLITE_OK) {
            error = raw != nullptr ? sqlite3_errmsg(raw) : "cannot open the database";
            return false;
        }
        db_ = db.get();
        return read_meta(path, error) && read_sources(error) && read_languages(error) && read_pairs(error) &&
               read_pashto_words(error) && finish();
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
        const auto counts =
            sql::prepare(db_, "SELECT source_id, count(*) FROM pair GROUP BY source_id", error);
        return s && counts &&
               sql::each_row(db_, s.get(), error,
                             [&](sqlite3_stmt* row) {
                                 const auto id = sqlite3_column_int64(row, 0);
                                 store_.sources_[id] =
                                     SourceInfo{sql::column_text(row, 1), sql::column_text(row, 2),
                                                sql::column_text(row, 3), 0};
                                 rank_[id] = source_rank(store_.sources_[id].category);
                             }) &&
               sql::each_row(db_, counts.get(), error, [&](sqlite3_stmt* row) {
                   const auto it = store_.sources_.find(sqlite3_column_int64(row, 0));
                   if (it != store_.sources_.end()) {
                       it->second.pairs = sqlite3_column_int64(row, 1);
                   }
               });
    }

    bool read_languages(std::string& error)
    {
        sql::LanguageCounts counts;
        const auto s = sql::prepare(db_, "SELECT code, name FROM language ORDER BY position, name", error);
        if (!s || !sql::language_counts(db_, counts, error) ||
            !sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                Language l;
                l.code = sql::column_text(row, 0);
                l.name = sql::column_text(row, 1);
                if (!parse_lang_name(l.name + "ToPashto")) {
                    return; // not a name a lookup can give: ASCII letters, not Pashto
                }
                const auto c = counts.find(l.code);
                if (c != counts.end()) {
                    l.to_pashto = c->second.first;
                    l.from_pashto = c->second.second;
                }
                if (l.to_pashto > 0 || l.from_pashto > 0) {
                    slots_.emplace(l.code, static_cast<std::uint32_t>(store_.languages_.size()));
                    store_.languages_.push_back(std::move(l));
                }
            })) {
            return false;
        }
        store_.to_pashto_.resize(store_.languages_.size());
        store_.from_pashto_.resize(store_.languages_.size());
        keys_.resize(store_.languages_.size() * 2);
        seen_.resize(store_.languages_.size() * 2);
        return true;
    }

    // Adds one pair row to the entry of key in one direction.
    void add(std::uint32_t table, DirectionData& data, std::int64_t id, std::string key, std::string headword,
             std::string translation_key, std::string translation, std::int64_t source_id)
    {
        auto [it, added] = keys_[table].try_emplace(key, static_cast<std::uint32_t>(data.entries.size()));
        if (added) {
            data.entries.push_back(StoredEntry{id, std::move(key), {}, {}, {}});
            seen_[table].emplace_back();
        }
        StoredEntry& e = data.entries[it->second];
        if (std::find(e.spellings.begin(), e.spellings.end(), headword) == e.spellings.end()) {
            e.spellings.push_back(std::move(headword));
        }
        // Each translation once, whatever look-alike letters its copies were stored with.
        auto& seen = seen_[table][it->second];
        if (std::find(seen.begin(), seen.end(), translation_key) == seen.end()) {
            seen.push_back(std::move(translation_key));
            e.translations.push_back(Translation{std::move(translation), source_id});
        }
    }

    bool read_pairs(std::string& error)
    {
        const auto s = sql::prepare(
            db_, "SELECT id, lang, directions, word, word_key, ps, ps_key, source_id FROM pair ORDER BY id",
            error);
        return s && sql::each_row(db_, s.get(), error, [&](sqlite3_stmt* row) {
                   const auto slot = slots_.find(sql::column_text(row, 1));
                   if (slot == slots_.end()) {
                       return;
                   }
                   const auto id = sqlite3_column_int64(row, 0);
                   const auto directions = sqlite3_column_int(row, 2);
                   const auto source_id = sqlite3_column_int64(row, 7);
                   std::string word = sql::column_text(row, 3);
                   std::string word_key = sql::column_text(row, 4);
                   std::string ps = sql::column_text(row, 5);
                   std::string ps_key = sql::column_text(row, 6);
                   if ((directions & schema::to_pashto) != 0) {
                       add(slot->second * 2, store_.to_pashto_[slot->second], id, word_key, word, ps_key, ps,
                           source_id);
                   }
                   if ((directions & schema::from_pashto) != 0) {
                       add(slot->second * 2 + 1, store_.from_pashto_[slot->second], id, std::move(ps_key),
                           std::move(ps), std::move(word_key), std::move(word), source_id);
                   }
               });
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

    bool finish()
    {
        keys_.clear();
        seen_.clear();
        for (std::uint32_t slot = 0; slot < store_.languages_.size(); ++slot) {
            for (const bool to_pashto : {true, false}) {
                DirectionData& data = to_pashto ? store_.to_pashto_[slot] : store_.from_pashto_[slot];
                for (auto& e : data.entries) {
                    std::stable_sort(e.translations.begin(), e.translations.end(),
                                     [&](const Translation& a, const Translation& b) {
                                         return rank_[a.source_id] < rank_[b.source_id];
                                     });
                    if (to_pashto) {
                        data.suggestions.add(to_u32(e.key), e.spellings.front(), true);
                    } else {
                        store_.pashto_index_.add(to_u32(e.key), e.spellings.front(), true, slot);
                    }
                }
                index_words(data);
                data.suggestions.build();
            }
        }
        store_.pashto_index_.build();
        return true;
    }

    // The by-key map and the word index of one direction; entries no longer move after this.
    void index_words(DirectionData& data)
    {
        data.by_key.reserve(data.entries.size());
        for (std::uint32_t i = 0; i < data.entries.size(); ++i) {
            StoredEntry& e = data.entries[i];
            data.by_key.emplace(e.key, i);
            const auto words = words_of(e.key);
            if (words.size() < 2) {
                continue;
            }
            for (const auto& w : words) {
                const auto [it, added] =
                    store_.token_ids_.try_emplace(w, static_cast<std::uint32_t>(store_.token_ids_.size()));
                e.tokens.push_back(it->second);
            }
            auto sorted = e.tokens;
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            for (const auto t : sorted) {
                data.by_token[t].push_back(i);
            }
        }
    }

    Store& store_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::uint32_t> slots_; // language code -> slot
    std::map<std::int64_t, int> rank_;                     // source id -> rank of its translations
    std::vector<std::unordered_map<std::string, std::uint32_t>> keys_; // per table: key -> entry
    std::vector<std::vector<std::vector<std::string>>> seen_; // per table and entry: translation keys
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
    out.headword = e->spellings.front();
    if (!typed.empty() && typed != out.headword &&
        std::find(e->spellings.begin() + 1, e->spellings.end(), typed) != e->spellings.end()) {
        out.headword = std::string(typed);
        out.typed_spelling = true;
    }
    const std::size_t count = std::min(limit, e->translations.size());
    out.translations.assign(e->translations.begin(),
                            e->translations.begin() + static_cast<std::ptrdiff_t>(count));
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
    std::vector<std::uint32_t> run;
    for (const auto& w : words_of(key)) {
        const auto it = token_ids_.find(w);
        if (it == token_ids_.end()) {
            return entries; // a word no phrase has
        }
        run.push_back(it->second);
    }
    // Walk the shortest list of phrases holding one of the words.
    const std::vector<std::uint32_t>* shortest = nullptr;
    for (const auto t : run) {
        const auto it = data->by_token.find(t);
        if (it == data->by_token.end()) {
            return entries;
        }
        if (shortest == nullptr || it->second.size() < shortest->size()) {
            shortest = &it->second;
        }
    }
    if (shortest == nullptr) {
        return entries;
    }
    for (const auto i : *shortest) {
        const StoredEntry& e = data->entries[i];
        if (e.key == key || !contains_run(e.tokens, run)) {
            continue;
        }
        Entry out;
        out.id = e.id;
        out.headword = e.spellings.front();
        out.translations.push_back(e.translations.front());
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
