#pragma once
// Search keys: the form every headword is stored under and every query is looked up by, so that
// spelling variants a reader would call "the same word" meet.
#include <string>
#include <string_view>

namespace dorvanik {

// The version of the rules below. Raise it whenever a key may come out differently: a database
// records the rules its keys were made with, and one made by other rules is refused until
// `dorvanik-import rekey` makes its keys again.
inline constexpr int key_rules_version = 4;

// Folds case and compatibility forms (NFKC), drops harakat, tatweel, joiners and bidi marks and
// the accents of Latin letters, folds Arabic-script look-alikes (Arabic/Farsi yeh, the Pashto and
// Urdu yeh forms and yeh with hamza, kaf and swash kaf, heh, teh marbuta and heh with hamza,
// hamza'd alefs and waw) and Eastern digits, and trims punctuation and blanks at either end with
// inner runs of blanks collapsed. Input must be valid UTF-8; the result is valid UTF-8, and
// normalising it again gives it back.
std::string normalise_key(std::string_view utf8);

// The text in Unicode's composed form (NFC), as stored texts are: what "spelt exactly as stored"
// compares. Input must be valid UTF-8.
std::string nfc(std::string_view utf8);

// The key as code points, for the edit-distance search.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);

} // namespace dorvanik
