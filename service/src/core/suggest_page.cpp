// Headwords that begin with what has been typed so far, as JSON for the client's list under a
// word field: {"prefix":"wat","words":["water","watch",...]}.
#include "normalize.h"
#include "request.h"
#include "romanization.h"
#include "service.h"
#include "store.h"
#include "text.h"

#include <algorithm>

namespace dorvanik {

namespace {

constexpr std::size_t max_words = 10;
constexpr std::size_t max_prefix_length = 100; // code points, as for a search's word
constexpr std::string_view json_type = "application/json; charset=utf-8";

} // namespace

Response Service::suggest_error(std::string_view message)
{
    Response r;
    r.status = 400;
    r.content_type = json_type;
    r.body = "{\"error\":";
    append_json_string(r.body, message);
    r.body += '}';
    return r;
}

Response Service::suggestions(const Target& target) const
{
    const std::string* prefix = target.param("prefix");
    if (prefix == nullptr || prefix->empty()) {
        return suggest_error("prefix is missing");
    }
    if (utf8_length(*prefix) > max_prefix_length) {
        return suggest_error("prefix is too long");
    }
    const std::string* lang = target.param("lang");
    Direction dir;
    if (lang == nullptr || !store_.parse_direction(*lang, dir)) {
        return suggest_error("lang names no dictionary of this service");
    }
    // A prefix of punctuation or blanks alone has an empty key: nothing begins with it.
    const std::string key = normalise_key(*prefix);
    auto words = key.empty() ? std::vector<std::string>() : store_.starting_with(dir, key, max_words);
    // Pashto typed in Latin letters: the headwords whose romanization begins so.
    if (!dir.to_pashto && words.size() < max_words && has_latin_letter(key)) {
        for (auto& w : store_.romanized_starting_with(dir, key, max_words)) {
            if (words.size() < max_words && std::find(words.begin(), words.end(), w) == words.end()) {
                words.push_back(std::move(w));
            }
        }
    }
    Response r;
    r.content_type = json_type;
    // The same question has the same answer for as long as the service runs on its database.
    r.cache_control = "max-age=3600";
    r.body.reserve(64 + words.size() * 24);
    r.body = "{\"prefix\":";
    append_json_string(r.body, *prefix);
    r.body += ",\"words\":[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            r.body += ',';
        }
        append_json_string(r.body, words[i]);
    }
    r.body += "]}";
    return r;
}

} // namespace dorvanik
