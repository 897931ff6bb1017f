#pragma once
// A Pashto headword's inflection tables on its entry, drawn from its stored forms.
#include "forms_index.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvanik {

// The style of the tables and of the form lines, for the page's head. In a narrow view (the
// copied-word bubble) a table shows its first row only.
extern const std::string_view inflection_style;

// Appends one <table class="inflection" data-table="..."> per table of forms, tables, rows and
// columns in the order they first appear; for a headword whose forms are in no table, a
// <p class="forms"> line of them ("plural: کورونه") in its place. Each form is a search link (lang and code
// as given, both validated), with its romanization beside it when known.
void render_inflection_tables(std::string& out, const std::vector<FormView>& forms, std::string_view lang,
                              std::string_view code);

} // namespace dorvanik
