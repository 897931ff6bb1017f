#include "store.h"

#include "normalize.h"
#include "schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <utility>

namespace dorvanik {

namespace {

struct StatementDeleter
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string column_text(sqlite3_stmt* s, int column)
{
    const auto* text = sqlite3_column_text(s, column);
    if (text == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

void bind_text(sqlite3_stmt* s, int index, std::string_view text)
{
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A URI for sqlite3_open_v2: the path with the characters URIs give meaning to escaped, opened
// as immutable so readers take no locks.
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

// Groups rows (headword, translation, source) in order of first appearance.
void add_row(std::vector<Entry>& entries, std::int64_t id, std::string headword, std::string translation,
             std::int64_t source_id)
{
    for (auto& e : entries) {
        if (e.headword == headword) {
            for (const auto& t : e.translations) {
                if (t.text == translation) {
                    return;
                }
            }
            e.translations.push_back(Translation{std::move(translation), source_id});
            return;
        }
    }
    Entry e;
    e.id = id;
    e.headword = std::move(headword);
    e.translations.push_back(Translation{std::move(translation), source_id});
    entries.push_back(std::move(e));
}

} // namespace

struct Store::Connection
{
    sqlite3* db = nullptr;
    Statement by_word;
    Statement by_ps;
    Statement fts;
    ~Connection() { close(); }
    void close()
    {
        by_word.reset();
        by_ps.reset();
        fts.reset();
        if (db != nullptr) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    Statement prepare(const char* sql, std::string& error) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            sqlite3_finalize(s);
            return nullptr;
        }
        return Statement(s);
    }
};

// Borrows a connection from the pool for one call, so each thread works on its own handle.
class Store::Lease
{
public:
    explicit Lease(const Store& store) : store_(store)
    {
        {
            const std::lock_guard lock(store_.pool_mutex_);
            if (!store_.pool_.empty()) {
                conn_ = std::move(store_.pool_.back());
                store_.pool_.pop_back();
            }
        }
        if (!conn_) {
            std::string error;
            conn_ = store_.connect(error);
        }
    }
    ~Lease()
    {
        if (conn_) {
            const std::lock_guard lock(store_.pool_mutex_);
            store_.pool_.push_back(std::move(conn_));
        }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() const { return conn_.get(); }
    explicit operator bool() const { return conn_ != nullptr; }

private:
    const Store& store_;
    std::unique_ptr<Connection> conn_;
};

Store::~Store() = default;

std::unique_ptr<Store::Connection> Store::connect(std::string& error) const
{
    auto conn = std::make_unique<Connection>();
    const int rc = sqlite3_open_v2(uri_.c_str(), &conn->db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        error = conn->db != nullptr ? sqlite3_errmsg(conn->db) : "cannot open the database";
        return nullptr;
    }
    sqlite3_exec(conn->db, "PRAGMA query_only=1; PRAGMA mmap_size=268435456;", nullptr, nullptr, nullptr);
    conn->by_word = conn->prepare("SELECT id, word, ps, source_id FROM pair WHERE lang=?1 AND word_key=?2 "
                                  "AND (directions & 1) != 0 ORDER BY id LIMIT ?3",
                                  error);
    conn->by_ps = conn->prepare("SELECT id, ps, word, source_id FROM pair WHERE lang=?1 AND ps_key=?2 "
                                "AND (directions & 2) != 0 ORDER BY id LIMIT ?3",
                                error);
    conn->fts = conn->prepare("SELECT p.id, p.word, p.ps, p.source_id, p.word_key, p.ps_key FROM pair_fts "
                              "JOIN pair p ON p.id = pair_fts.rowid WHERE pair_fts MATCH ?1 AND p.lang = ?2 "
                              "AND (p.directions & ?3) != 0 LIMIT ?4",
                              error);
    if (!conn->by_word || !conn->by_ps || !conn->fts) {
        return nullptr;
    }
    return conn;
}

std::unique_ptr<Store> Store::open(const std::string& path, std::string& error)
{
    std::unique_ptr<Store> store(new Store());
    store->uri_ = file_uri(path);
    if (!store->load(error)) {
        return nullptr;
    }
    return store;
}

bool Store::load(std::string& error)
{
    auto conn = connect(error);
    if (!conn) {
        if (error.empty()) {
            error = "not a dictionary database";
        }
        return false;
    }
    auto query = [&](const char* sql) {
        return conn->prepare(sql, error);
    };

    {
        auto s = query("SELECT key, value FROM meta");
        if (!s) {
            return false;
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            meta_[column_text(s.get(), 0)] = column_text(s.get(), 1);
        }
        if (meta_["format"] != std::to_string(schema::format_version)) {
            error = "the database has an unknown format (rebuild it with dorvanik-import)";
            return false;
        }
    }
    {
        auto s = query("SELECT id, package, category, licence FROM source");
        if (!s) {
            return false;
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            sources_[sqlite3_column_int64(s.get(), 0)] =
                SourceInfo{column_text(s.get(), 1), column_text(s.get(), 2), column_text(s.get(), 3), 0};
        }
        auto counts = query("SELECT source_id, count(*) FROM pair GROUP BY source_id");
        if (!counts) {
            return false;
        }
        while (sqlite3_step(counts.get()) == SQLITE_ROW) {
            auto it = sources_.find(sqlite3_column_int64(counts.get(), 0));
            if (it != sources_.end()) {
                it->second.pairs = sqlite3_column_int64(counts.get(), 1);
            }
        }
    }
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> counts;
    {
        auto s = query(
            "SELECT lang, sum((directions & 1) != 0), sum((directions & 2) != 0) FROM pair GROUP BY lang");
        if (!s) {
            return false;
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            counts[column_text(s.get(), 0)] = {sqlite3_column_int64(s.get(), 1),
                                               sqlite3_column_int64(s.get(), 2)};
        }
    }
    {
        auto s = query("SELECT code, name FROM language ORDER BY position, name");
        if (!s) {
            return false;
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            Language l;
            l.code = column_text(s.get(), 0);
            l.name = column_text(s.get(), 1);
            const bool ascii_name = !l.name.empty() && std::all_of(l.name.begin(), l.name.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            });
            if (!ascii_name || l.name == "Pashto") {
                continue;
            }
            const auto c = counts.find(l.code);
            if (c != counts.end()) {
                l.to_pashto = c->second.first;
                l.from_pashto = c->second.second;
            }
            if (l.to_pashto > 0 || l.from_pashto > 0) {
                languages_.push_back(std::move(l));
            }
        }
    }
    {
        auto s = query("SELECT lang, directions, word, word_key, ps, ps_key FROM pair");
        if (!s) {
            return false;
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const std::string lang = column_text(s.get(), 0);
            const auto directions = sqlite3_column_int(s.get(), 1);
            if ((directions & schema::to_pashto) != 0) {
                to_pashto_index_[lang].add(to_u32(column_text(s.get(), 3)), column_text(s.get(), 2), true);
            }
            if ((directions & schema::from_pashto) != 0) {
                from_pashto_index_[lang].add(to_u32(column_text(s.get(), 5)), column_text(s.get(), 4), true);
            }
        }
    }
    {
        auto s = query("SELECT key, word FROM pashto_word");
        if (!s) {
            return false;
        }
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            pashto_words_index_.add(to_u32(column_text(s.get(), 0)), column_text(s.get(), 1), false);
            ++pashto_words_;
        }
    }
    for (auto& [code, index] : to_pashto_index_) {
        index.build();
    }
    for (auto& [code, index] : from_pashto_index_) {
        index.build();
    }
    pashto_words_index_.build();
    const std::lock_guard lock(pool_mutex_);
    pool_.push_back(std::move(conn));
    return true;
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
    static constexpr std::string_view pashto = "Pashto";
    static constexpr std::string_view to_suffix = "ToPashto";
    static constexpr std::string_view from_prefix = "PashtoTo";
    if (lang.size() > to_suffix.size() && lang.substr(lang.size() - to_suffix.size()) == to_suffix) {
        const auto name = lang.substr(0, lang.size() - to_suffix.size());
        for (const auto& l : languages_) {
            if (l.name == name && l.to_pashto > 0) {
                out = Direction{l.code, true};
                return true;
            }
        }
    }
    if (lang.size() > from_prefix.size() && lang.substr(0, from_prefix.size()) == from_prefix) {
        const auto name = lang.substr(from_prefix.size());
        if (name == pashto) {
            return false;
        }
        for (const auto& l : languages_) {
            if (l.name == name && l.from_pashto > 0) {
                out = Direction{l.code, false};
                return true;
            }
        }
    }
    return false;
}

std::vector<Entry> Store::lookup(const Direction& dir, const std::string& key, std::size_t limit,
                                 std::string_view typed) const
{
    std::vector<Entry> entries;
    Lease conn(*this);
    if (!conn || key.empty()) {
        return entries;
    }
    sqlite3_stmt* s = dir.to_pashto ? conn->by_word.get() : conn->by_ps.get();
    sqlite3_reset(s);
    bind_text(s, 1, dir.code);
    bind_text(s, 2, key);
    sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(limit * 8));
    // Every row shares the key, so they are one entry ("file", "File" and "FILE" alike): the
    // headword as typed where it is stored that way, else the first stored spelling, and each
    // translation once, whatever look-alike letters its copies were stored with.
    Entry entry;
    std::set<std::string> seen;
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string headword = column_text(s, 1);
        if (entry.translations.empty()) {
            entry.id = sqlite3_column_int64(s, 0);
            entry.headword = headword;
        } else if (headword == typed && entry.headword != typed) {
            entry.headword = std::move(headword);
        }
        std::string translation = column_text(s, 2);
        if (entry.translations.size() < limit && seen.insert(normalise_key(translation)).second) {
            entry.translations.push_back(Translation{std::move(translation), sqlite3_column_int64(s, 3)});
        }
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (!entry.translations.empty()) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Entry> Store::phrases(const Direction& dir, const std::string& key, std::size_t limit) const
{
    std::vector<Entry> entries;
    if (key.empty() || limit == 0) {
        return entries;
    }
    // A phrase query on one column: the key quoted, its quotes doubled.
    std::string match = dir.to_pashto ? "word_key : \"" : "ps_key : \"";
    for (const char c : key) {
        if (c == '"') {
            match += "\"\"";
        } else {
            match.push_back(c);
        }
    }
    match += '"';
    Lease conn(*this);
    if (!conn) {
        return entries;
    }
    sqlite3_stmt* s = conn->fts.get();
    sqlite3_reset(s);
    bind_text(s, 1, match);
    bind_text(s, 2, dir.code);
    sqlite3_bind_int(s, 3, dir.to_pashto ? schema::to_pashto : schema::from_pashto);
    sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(limit * 8));
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string own_key = column_text(s, dir.to_pashto ? 4 : 5);
        if (own_key == key) {
            continue;
        }
        std::string word = column_text(s, 1);
        std::string ps = column_text(s, 2);
        if (dir.to_pashto) {
            add_row(entries, sqlite3_column_int64(s, 0), std::move(word), std::move(ps),
                    sqlite3_column_int64(s, 3));
        } else {
            add_row(entries, sqlite3_column_int64(s, 0), std::move(ps), std::move(word),
                    sqlite3_column_int64(s, 3));
        }
        if (entries.size() > limit) {
            entries.pop_back();
            break;
        }
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return entries;
}

const SuggestionIndex* Store::index_for(const Direction& dir) const
{
    const auto& indexes = dir.to_pashto ? to_pashto_index_ : from_pashto_index_;
    const auto it = indexes.find(dir.code);
    return it == indexes.end() ? nullptr : &it->second;
}

std::vector<SuggestionIndex::Hit> Store::suggest(const Direction& dir, const std::string& key,
                                                 std::size_t limit) const
{
    std::vector<SuggestionIndex::Hit> out;
    const std::u32string query = to_u32(key);
    if (query.empty() || query.size() > 64) {
        return out;
    }
    const int max_distance = max_distance_for(query.size());
    std::vector<SuggestionIndex::Hit> candidates;
    // Most slips are one edit away; the wider (and slower) search only runs when that finds little.
    // From Pashto, spellings of the word list count too: they help even where no translation
    // exists yet.
    const SuggestionIndex* index = index_for(dir);
    auto search = [&](int distance) {
        std::vector<SuggestionIndex::Hit> hits;
        if (index != nullptr) {
            hits = index->near(query, distance, limit);
        }
        if (!dir.to_pashto) {
            for (auto& h : pashto_words_index_.near(query, distance, limit)) {
                hits.push_back(std::move(h));
            }
        }
        return hits;
    };
    candidates = search(std::min(max_distance, 1));
    if (max_distance > 1 && candidates.size() < limit / 2) {
        candidates = search(max_distance);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SuggestionIndex::Hit& a, const SuggestionIndex::Hit& b) {
                         if (a.distance != b.distance) {
                             return a.distance < b.distance;
                         }
                         return a.has_entry && !b.has_entry;
                     });
    if (index != nullptr && query.size() >= 2) {
        for (auto& h : index->with_prefix(query, limit)) {
            h.distance = -1; // marks "begins with" rather than "near"
            candidates.push_back(std::move(h));
        }
    }
    std::set<std::string> seen{key}; // never the query itself
    for (auto& h : candidates) {
        if (out.size() >= limit) {
            break;
        }
        if (seen.insert(normalise_key(h.word)).second) {
            out.push_back(std::move(h));
        }
    }
    return out;
}

bool Store::is_known_pashto(const std::string& key) const
{
    return pashto_words_index_.find(to_u32(key)).has_value();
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
