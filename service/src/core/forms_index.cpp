/*
 * Loads the form table into flat arrays, one set per side, and answers lookups on them by binary
 * search or hash table. read() gathers the rows, groups them by headword, then builds the sort
 * orders and the table the lookups need, so it has to succeed before they are used. Forms,
 * headwords and sort orders refer to each other by position, and a text is a place in the shared
 * buffer. The lookups turn places and label numbers into string views at the last moment, so their
 * results hold only while the index lives and is not read into again.
 */
#include "forms_index.h"

#include "normalize.h"
#include "schema.h"
#include "sqlite_util.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace dorvanik {

Result<void> FormsIndex::read(sqlite3* db)
{
    bool present = false;
    const auto table = sql::each_row(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='form'",
                                     [&](sqlite3_stmt*) { present = true; });
    if (!table) {
        return table;
    }
    // No form table is a success, not an error: the index stays empty.
    if (!present) {
        return {};
    }
    // Rows wait here until all are read, because the rows of one headword need not be adjacent in
    // id order, while a Headword can only describe one unbroken run of forms.
    struct Row
    {
        std::size_t side;
        Text headword;
        StoredForm form;
    };
    std::vector<Row> rows;
    // Each text once: the places kept so far, found by their text.
    std::vector<Text> kept;
    const auto kept_text = [&](std::uint32_t i) {
        return text(kept[i]);
    };
    KeyTable kept_by_text;
    bool too_long = false;
    // Copies s to the end of the buffer, then cuts the copy off again if the text was already
    // there. With only "cat" kept (3 bytes), a second "cat" grows the buffer to 6, the insert
    // returns 0 instead of 1, and the buffer goes back to 3. Because equal texts always get the
    // same place, comparing places is enough to compare texts.
    const auto keep = [&](std::string_view s) {
        const auto next = static_cast<std::uint32_t>(kept.size());
        // Places are 32 bits wide, so the buffer may not outgrow that. The flag is only raised
        // here, since a row callback has no result to return; read() turns it into an error later.
        if (texts_.size() + s.size() > std::numeric_limits<std::uint32_t>::max()) {
            too_long = true;
            return Text{};
        }
        kept.push_back(Text{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(s.size())});
        texts_.append(s);
        const std::uint32_t found = kept_by_text.insert(s, next, kept_text);
        if (found != next) {
            texts_.resize(kept.back().begin); // seen before: its first copy serves
            kept.pop_back();
        }
        return kept[found];
    };
    // Label -> its index; keys view the stable strings of labels_.
    std::unordered_map<std::string_view, std::uint16_t> labels;
    bool too_many_labels = false;
    // A NULL column reads as an empty text. The view points into SQLite's own memory for the
    // current row, so whatever outlives the row must be copied, as keep() and labels_ do.
    const auto column = [](sqlite3_stmt* row, int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
        return text != nullptr
                   ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, i)))
                   : std::string_view();
    };
    const auto read = sql::each_row(
        db,
        "SELECT lang, headword, form, form_key, roman, description, detail, "
        "inflection_table, table_row, table_column, pos FROM form ORDER BY id",
        [&](sqlite3_stmt* row) {
            const std::string_view lang = column(row, 0);
            if (lang != schema::english_forms && lang != schema::pashto_forms) {
                return; // forms of a language the pages do not use
            }
            Row r{lang == schema::english_forms ? index(Side::English) : index(Side::Pashto),
                  keep(column(row, 1)),
                  {}};
            r.form.text = keep(column(row, 2));
            r.form.key = keep(column(row, 3));
            r.form.roman = keep(column(row, 4));
            // Must stand in the order of the query's columns from the sixth on (description to
            // pos), because the loop pairs fields[i] with column 5 + i.
            std::uint16_t* fields[] = {&r.form.description, &r.form.detail, &r.form.table,
                                       &r.form.row,         &r.form.column, &r.form.pos};
            for (int i = 0; i < 6; ++i) {
                const std::string_view text = column(row, 5 + i);
                // The field stays 0, the number of the empty label.
                if (text.empty()) {
                    continue;
                }
                auto it = labels.find(text);
                if (it == labels.end()) {
                    // Label numbers are 16 bits: 65535 is the last that fits, so with 65536 labels
                    // kept a new one is refused. This return leaves only the current row; the flag
                    // makes read() fail after the loop.
                    if (labels_.size() > std::numeric_limits<std::uint16_t>::max()) {
                        too_many_labels = true;
                        return;
                    }
                    labels_.emplace_back(text);
                    it = labels.emplace(labels_.back(), static_cast<std::uint16_t>(labels_.size() - 1)).first;
                }
                *fields[i] = it->second;
            }
            rows.push_back(r);
        });
    if (!read) {
        return read;
    }
    if (too_long) {
        return Error{"the form table has more text than the service can keep"};
    }
    if (too_many_labels) {
        return Error{"the form table has more different descriptions than the service can keep"};
    }
    // Each headword's forms together, in the order stored; headwords in the order first stored.
    // (A text is kept once, so a headword's place stands for its text.)
    std::unordered_map<std::uint64_t, std::uint32_t> first_seen[2];
    std::vector<std::uint32_t> order(rows.size());
    std::vector<std::uint32_t> rank(rows.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        auto& seen = first_seen[rows[i].side];
        // Place and length are packed into one 64-bit key. The size is taken before the insertion,
        // so a new headword's rank is the number of different headwords seen before it on its
        // side. Headwords A, B, A get ranks 0, 1, 0, and the sort below orders the rows 0, 2, 1.
        rank[i] = seen.try_emplace(std::uint64_t{rows[i].headword.begin} << 32 | rows[i].headword.size,
                                   static_cast<std::uint32_t>(seen.size()))
                      .first->second;
        order[i] = i;
    }
    // Has to be stable: rows of equal side and rank keep their id order, which is the stored order
    // the lookups promise.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return rows[a].side != rows[b].side ? rows[a].side < rows[b].side : rank[a] < rank[b];
    });
    for (const std::uint32_t i : order) {
        SideData& side = sides_[rows[i].side];
        // After the sort a headword's rows are adjacent, so comparing with the last headword is
        // enough to notice a new one. Its run starts at the current end of side.forms and count
        // grows with each form added.
        if (side.headwords.empty() || !(side.headwords.back().text == rows[i].headword)) {
            side.headwords.push_back(Headword{rows[i].headword, keep(normalise_key(text(rows[i].headword))),
                                              static_cast<std::uint32_t>(side.forms.size()), 0});
        }
        StoredForm f = rows[i].form;
        f.headword = static_cast<std::uint32_t>(side.headwords.size() - 1);
        side.forms.push_back(f);
        ++side.headwords.back().count;
    }
    for (SideData& side : sides_) {
        side.forms.shrink_to_fit();
        side.headwords.shrink_to_fit();
        side.by_key.resize(side.forms.size());
        for (std::uint32_t i = 0; i < side.by_key.size(); ++i) {
            side.by_key[i] = i;
        }
        // Stable, so forms sharing a key stay in ascending position; head_order below relies on
        // the same for headwords.
        std::stable_sort(side.by_key.begin(), side.by_key.end(), [&](std::uint32_t a, std::uint32_t b) {
            return text(side.forms[a].key) < text(side.forms[b].key);
        });
        const auto text_of = [&](std::uint32_t h) {
            return text(side.headwords[h].text);
        };
        side.by_headword.reserve(side.headwords.size(), text_of);
        for (std::uint32_t i = 0; i < side.headwords.size(); ++i) {
            side.by_headword.insert(text(side.headwords[i].text), i, text_of);
        }
        side.head_order.resize(side.headwords.size());
        for (std::uint32_t i = 0; i < side.head_order.size(); ++i) {
            side.head_order[i] = i;
        }
        std::stable_sort(side.head_order.begin(), side.head_order.end(),
                         [&](std::uint32_t a, std::uint32_t b) {
                             return text(side.headwords[a].key) < text(side.headwords[b].key);
                         });
    }
    // Checked a second time because the headword keys are added to the buffer after the first
    // check.
    if (too_long) {
        return Error{"the form table has more text than the service can keep"};
    }
    // The buffer may move here without harm, as the index stores places and not views.
    texts_.shrink_to_fit();
    return {};
}

// Gives the headword's position in data.headwords, or KeyTable::none, which callers must test
// before using it as an index.
std::uint32_t FormsIndex::find_headword(const SideData& data, std::string_view headword) const
{
    return data.by_headword.find(headword, [&](std::uint32_t h) { return text(data.headwords[h].text); });
}

FormView FormsIndex::view(const StoredForm& f) const
{
    return FormView{text(f.text),     text(f.roman),  labels_[f.description], labels_[f.detail],
                    labels_[f.table], labels_[f.row], labels_[f.column],      labels_[f.pos]};
}

bool FormsIndex::has_key(Side side, std::string_view key) const
{
    // lower_bound stops at the first key not less than the one sought, which may be a greater one
    // or the end; hence both tests in the return.
    const SideData& data = sides_[index(side)];
    const auto it =
        std::lower_bound(data.by_key.begin(), data.by_key.end(), key,
                         [&](std::uint32_t f, std::string_view k) { return text(data.forms[f].key) < k; });
    return it != data.by_key.end() && text(data.forms[*it].key) == key;
}

std::vector<FormsIndex::Match> FormsIndex::headwords_of(Side side, std::string_view key,
                                                        std::string_view typed) const
{
    std::vector<Match> out;
    const SideData& data = sides_[index(side)];
    auto it =
        std::lower_bound(data.by_key.begin(), data.by_key.end(), key,
                         [&](std::uint32_t f, std::string_view k) { return text(data.forms[f].key) < k; });
    // The forms of the key, in stored order (by_key keeps it within a key).
    std::vector<std::uint32_t> found;
    for (; it != data.by_key.end() && text(data.forms[*it].key) == key; ++it) {
        found.push_back(*it);
    }
    if (found.empty()) {
        return out;
    }
    std::sort(found.begin(), found.end());
    std::vector<std::uint32_t> heads; // headword of each match in out
    // Two passes put the exactly spelt matches first. Say typed is "rose" and three forms share
    // its key: "Rose" of headword 0, then "rose" and "ROSE" of headword 1. The first pass adds
    // headword 1 with "rose"; the second adds headword 0 with "Rose" and leaves "ROSE" out, since
    // headword 1 is already an exact match.
    for (const bool exact : {true, false}) {
        for (const std::uint32_t f : found) {
            const StoredForm& form = data.forms[f];
            if ((text(form.text) == typed) != exact) {
                continue;
            }
            // heads runs parallel to out, so a position found in one serves for the other. The
            // iterator is taken anew after push_back, which may have moved the elements.
            auto at = std::find(heads.begin(), heads.end(), form.headword);
            if (at == heads.end()) {
                heads.push_back(form.headword);
                const Headword& h = data.headwords[form.headword];
                out.push_back(Match{text(h.text), text(h.key), {}, exact});
                at = heads.end() - 1;
            }
            Match& m = out[static_cast<std::size_t>(at - heads.begin())];
            if (m.exact == exact) {
                m.forms.push_back(view(form));
            }
        }
    }
    return out;
}

std::vector<FormView> FormsIndex::forms_of(Side side, std::string_view headword, std::string_view key) const
{
    std::vector<FormView> out;
    const SideData& data = sides_[index(side)];
    auto it = std::lower_bound(
        data.head_order.begin(), data.head_order.end(), key,
        [&](std::uint32_t h, std::string_view k) { return text(data.headwords[h].key) < k; });
    const Headword* chosen = nullptr;
    for (; it != data.head_order.end() && text(data.headwords[*it].key) == key; ++it) {
        const Headword& h = data.headwords[*it];
        // The first headword of the key is the fallback, and one spelt as asked replaces it and
        // ends the search. A headword is only looked for under the given key, so key must be the
        // one normalise_key makes of it.
        if (chosen == nullptr || text(h.text) == headword) {
            chosen = &h;
        }
        if (text(h.text) == headword) {
            break;
        }
    }
    return chosen != nullptr ? all_forms(data, *chosen) : out;
}

std::vector<FormView> FormsIndex::forms_of(Side side, std::string_view headword) const
{
    const SideData& data = sides_[index(side)];
    const std::uint32_t h = find_headword(data, headword);
    return h != KeyTable::none ? all_forms(data, data.headwords[h]) : std::vector<FormView>();
}

bool fits_record(std::string_view form_pos, std::string_view record_pos)
{
    // A form marked "n" is refused on a "v" record but accepted on one with an empty or any other
    // code; a form with no code is accepted everywhere.
    const bool has_tables = record_pos == "n" || record_pos == "v" || record_pos == "adj";
    return !has_tables || form_pos.empty() || form_pos == record_pos;
}

bool FormsIndex::has_table(Side side, std::string_view headword, std::string_view record_pos) const
{
    const SideData& data = sides_[index(side)];
    const std::uint32_t found = find_headword(data, headword);
    if (found == KeyTable::none) {
        return false;
    }
    const Headword& h = data.headwords[found];
    // Looks only at the headword's own run of forms. Table label 0 is the empty one, so a form
    // with it stands in no table.
    return std::any_of(
        data.forms.begin() + h.first, data.forms.begin() + h.first + h.count,
        [&](const StoredForm& f) { return f.table != 0 && fits_record(labels_[f.pos], record_pos); });
}

std::vector<FormView> FormsIndex::all_forms(const SideData& data, const Headword& h) const
{
    std::vector<FormView> out;
    out.reserve(h.count);
    for (std::uint32_t i = 0; i < h.count; ++i) {
        out.push_back(view(data.forms[h.first + i]));
    }
    return out;
}

} // namespace dorvanik
