#pragma once
// The words of a search key, split as the full-text index of the database splits them.
#include <string_view>
#include <vector>

namespace dorvanik {

// The runs of letters, marks and digits of key, as views into it.
void words_of(std::string_view key, std::vector<std::string_view>& words);

// True when a key may hold more than one word (a blank, or anything but ASCII letters and digits
// and two-byte letters); a cheap test before words_of.
bool may_have_words(std::string_view key);

} // namespace dorvanik
