#pragma once
// A small, forgiving XML reader for the locale data files: it reports the text of every element
// that holds no child elements, together with the chain of open elements and their attributes.
// Malformed input ends the scan early; it never reads out of bounds.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvanik::xml {

struct Element
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;

    // The attribute's value, or nullptr.
    const std::string* attribute(std::string_view key) const;
};

using LeafHandler = std::function<void(const std::vector<Element>& path, const std::string& text)>;

// Returns false when the document was cut short by malformed markup (leaves seen so far are kept).
bool scan(std::string_view document, const LeafHandler& on_leaf);

// Replaces the five named entities and numeric character references; bad ones are left as is.
std::string decode_entities(std::string_view s);

} // namespace dorvanik::xml
