#pragma once
// English inflected forms and British and American spellings of a headword, made at build time so
// that a word as it stands in a text ("children", "went", "colour") finds the entry it is a form
// of; with them the negatives of the auxiliary verbs (don't, cannot) and the contractions a
// pronoun begins (I'm, it's). Regular forms come by rule; irregular ones from WordNet's exception lists
// (Debian's wordnet-base: noun.exc, verb.exc, adj.exc, adv.exc), which map a form to its base.
#include "../core/result.h"
#include "forms.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dorvanik::english_forms {

// One exception list read the other way round: a base and its irregular forms, in list order.
using FormsOfBase = std::unordered_map<std::string, std::vector<std::string>>;

struct Exceptions
{
    FormsOfBase noun;
    FormsOfBase verb;
    FormsOfBase adj;
    FormsOfBase adv;
};

// Adds the lines of one list ("form base [base...]", '_' for a blank) to into.
void add_exception_list(std::string_view text, FormsOfBase& into);

// Reads the four lists from folder (/usr/share/wordnet); an error names a list that is missing
// or unreadable.
Result<Exceptions> read_exceptions(const std::string& folder);

// The forms of headword as part of speech pos (the vocabulary's codes: n, v, adj, adv; any other,
// or an empty one, gives none), each with what it is: "plural", "past tense", "British
// spelling", "plural (British spelling)", "negative", "contraction" (its detail the words it
// stands for). No form equals the headword, none comes twice.
forms::Forms generate(const std::string& headword, const std::string& pos, const Exceptions& exceptions);

} // namespace dorvanik::english_forms
