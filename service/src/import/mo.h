#pragma once
// Reader of compiled gettext catalogs (.mo), either byte order.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvanik::mo {

struct Message
{
    std::string context; // msgctxt, empty when none
    std::string id;      // msgid (the singular form)
    std::string text;    // msgstr (the first form)
};

// The catalog's messages without its header entry; empty on a malformed file.
std::vector<Message> parse(std::string_view data);

} // namespace dorvanik::mo
