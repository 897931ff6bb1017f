#pragma once
// Inflected and variant forms of a headword, made by rule at build time: English forms
// (english_forms.h) and Pashto forms (pashto_forms.h) both come out as these, and the database
// keeps them so that a word as it stands in a text finds the entry of its headword, and so that
// a Pashto entry can show its inflection table.
#include <string>
#include <vector>

namespace dorvanik::forms {

struct Form
{
    std::string text;        // the form as written: "children", "کورونو"
    std::string roman;       // its romanization (Pashto only; empty when unknown)
    std::string description; // what it is, in English, without the headword: "plural",
                             // "past tense", "British spelling", "plural, oblique case",
                             // "perfective past"
    std::string detail;      // more of what it is, after the headword: "3rd person plural"; or empty
    // Its place in the headword's inflection table (Pashto); all three empty for a form shown in
    // no table. Tables, rows and columns are shown in the order they first appear.
    std::string table;  // "Noun", "Adjective", "Present", "Past", "Imperative", "Participles"
    std::string row;    // "singular", "1st person singular"
    std::string column; // "direct", "oblique", "imperfective", "perfective", "masculine"
};

// The line a result page shows for a form: "children: plural of child", "وکړل: perfective past of
// کول, 3rd person plural".
inline std::string describe(const Form& f, const std::string& headword)
{
    std::string s = f.text + ": " + f.description + " of " + headword;
    if (!f.detail.empty()) {
        s += ", " + f.detail;
    }
    return s;
}

using Forms = std::vector<Form>;

} // namespace dorvanik::forms
