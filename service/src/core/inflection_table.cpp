/*
 * Draws a headword's stored forms as HTML: one table for each table label found among them, or a
 * single line of links when no form has a label. The forms are walked once to collect the table
 * labels, then twice for each table, first for its row and column labels and then to fill its
 * cells. Labels and cells only refer to the caller's forms, which must therefore stay unchanged
 * during the call.
 */
#include "inflection_table.h"

#include "addresses.h"
#include "html.h"

#include <algorithm>

namespace dorvanik {

const std::string_view inflection_style = R"css(
.form-of{font-size:.85rem;color:#3b4660;margin:.1em 0 .2em}
p.forms{font-size:.8rem;color:#5d6678}p.forms a.form{text-decoration:none}
details.inflection{margin:.2em 0}details.inflection summary{font-size:.8rem;color:#3b4660;cursor:pointer}
table.inflection{border-collapse:collapse;margin:.35em 0;font-size:.85rem;overflow-wrap:normal}
table.inflection caption{text-align:start;font-size:.78rem;font-weight:bold;color:#3b4660;padding:.1em 0}
table.inflection th,table.inflection td{border:1px solid #dfe3ea;padding:.1em .45em;vertical-align:top}
table.inflection th{font-weight:normal;font-size:.78rem;color:#5d6678;text-align:start}
table.inflection td [lang=ps]{font-size:1.2em;line-height:1.4}
table.inflection a.form{text-decoration:none}
table.inflection .romanization{font-size:.78rem;color:#5d6678;white-space:nowrap}
@media (max-width:400px){table.inflection tr.more{display:none}
table.inflection{font-size:.78rem}table.inflection th,table.inflection td{padding:.1em .25em}}
@media (prefers-color-scheme:dark){.form-of,details.inflection summary,table.inflection caption{color:#b9c3da}
p.forms,table.inflection th,table.inflection .romanization{color:#a7b0c2}
table.inflection th,table.inflection td{border-color:#3a414e}}
)css";

namespace {

// Labels in the order they first appear.
std::size_t place(std::vector<std::string_view>& seen, std::string_view label)
{
    // Labels are only ever added at the end, so a position once returned stays valid as the row or
    // column number of that label.
    const auto it = std::find(seen.begin(), seen.end(), label);
    if (it != seen.end()) {
        return static_cast<std::size_t>(it - seen.begin());
    }
    seen.push_back(label);
    return seen.size() - 1;
}

// lang and code go into the address as they are, so the caller must have validated them. The
// form's text is written twice, percent-encoded for the address and escaped as the visible link.
void form_link(std::string& out, const FormView& f, std::string_view lang, std::string_view code)
{
    out += "<a class=\"form\" lang=\"ps\" dir=\"rtl\" href=\"";
    out += search_path;
    out += "?word=";
    out += html::link_word(f.text);
    // The ampersand is a reference because it stands inside an attribute; the address that is
    // followed has a plain one.
    out += "&amp;lang=";
    out += lang;
    out += "&amp;code=";
    out += code;
    out += "\">";
    html::text(out, f.text);
    out += "</a>";
    if (!f.roman.empty()) {
        out += " <span class=\"romanization\" lang=\"ps-Latn\" dir=\"ltr\">";
        html::text(out, f.roman);
        out += "</span>";
    }
}

} // namespace

void render_inflection_tables(std::string& out, const std::vector<FormView>& forms, std::string_view lang,
                              std::string_view code)
{
    std::vector<std::string_view> tables;
    for (const auto& f : forms) {
        if (!f.table.empty()) {
            place(tables, f.table);
        }
    }
    // A headword without tables (a record's plural where no inflection data gives its table) has
    // its forms on one line. Beside tables, forms in none are other spellings of their cells
    // (و کړل for وکړل), there to be found, not shown.
    bool listed = false;
    for (const auto& f : forms) {
        // With tables present the loop ends before it writes anything, and listed stays false, so
        // no paragraph is opened or closed.
        if (!tables.empty()) {
            break;
        }
        out += listed ? " · " : "<p class=\"forms\" lang=\"en\" dir=\"ltr\">";
        listed = true;
        html::text(out, f.description);
        out += ": ";
        form_link(out, f, lang, code);
    }
    if (listed) {
        out += "</p>";
    }
    for (const std::string_view table : tables) {
        std::vector<std::string_view> rows;
        std::vector<std::string_view> columns;
        for (const auto& f : forms) {
            if (f.table == table) {
                place(rows, f.row);
                place(columns, f.column);
            }
        }
        // Each cell's forms, each spelling once.
        std::vector<std::vector<const FormView*>> cells(rows.size() * columns.size());
        for (const auto& f : forms) {
            if (f.table != table) {
                continue;
            }
            // The cells lie row after row: with 3 columns, row 1 and column 2 give 1 * 3 + 2 = 5.
            // The pass above has placed both labels already, so place only looks them up here; a
            // label added now would point past the end of cells.
            auto& cell = cells[place(rows, f.row) * columns.size() + place(columns, f.column)];
            // Only the text is compared, so of two forms spelt alike in one cell the first is
            // kept, with its romanization.
            if (std::none_of(cell.begin(), cell.end(),
                             [&](const FormView* o) { return o->text == f.text; })) {
                cell.push_back(&f);
            }
        }
        out += "<table class=\"inflection\" data-table=\"";
        html::text(out, table);
        out += "\" lang=\"en\" dir=\"ltr\"><caption>";
        html::text(out, table);
        out += "</caption>";
        // columns has at least one label, as each table name was taken from a form. A single
        // unnamed column gets no heading row.
        const bool headed = columns.size() > 1 || !columns.front().empty();
        if (headed) {
            out += "<tr><td></td>";
            for (const auto c : columns) {
                out += "<th scope=\"col\">";
                html::text(out, c);
                out += "</th>";
            }
            out += "</tr>";
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The class more is what inflection_style hides in a narrow view; the heading row and
            // the first row of forms go without it and stay visible.
            out += r == 0 ? "<tr>" : "<tr class=\"more\">";
            out += "<th scope=\"row\">";
            html::text(out, rows[r]);
            out += "</th>";
            for (std::size_t c = 0; c < columns.size(); ++c) {
                out += "<td>";
                // A cell without forms is still written, empty, to keep the later cells of the row
                // under their headings.
                const auto& cell = cells[r * columns.size() + c];
                for (std::size_t i = 0; i < cell.size(); ++i) {
                    if (i != 0) {
                        out += "<br>";
                    }
                    form_link(out, *cell[i], lang, code);
                }
                out += "</td>";
            }
            out += "</tr>";
        }
        out += "</table>";
    }
}

} // namespace dorvanik
