/*
 * Turns the bytes of a compiled gettext catalog into a list of its messages. parse picks the byte
 * order from the first four bytes and hands it to a Reader, which checks bounds before each read.
 * One unreadable table entry discards everything gathered so far, so callers never get a partial
 * list.
 */
#include "mo.h"

#include <cstdint>

namespace dorvanik::mo {

namespace {

class Reader
{
public:
    Reader(std::string_view data, bool swap) : data_(data), swap_(swap) {}
    bool u32(std::size_t offset, std::uint32_t& out) const
    {
        // Subtracting after the first test keeps the check from wrapping, as offset + 4 could for
        // a huge offset.
        if (offset > data_.size() || data_.size() - offset < 4) {
            return false;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + offset);
        if (swap_) {
            out =
                (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        } else {
            out =
                (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
        return true;
    }
    bool string_at(std::size_t table, std::uint32_t index, std::string_view& out) const
    {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        // A table entry takes eight bytes, length then offset, so entry 3 of a table at 28 starts
        // at 28 + 3 * 8 = 52.
        const std::size_t entry = table + std::size_t{index} * 8;
        if (!u32(entry, length) || !u32(entry + 4, offset)) {
            return false;
        }
        if (offset > data_.size() || data_.size() - offset < length) {
            return false;
        }
        out = data_.substr(offset, length);
        return true;
    }

private:
    std::string_view data_;
    bool swap_;
};

std::string first_form(std::string_view s)
{
    // Plural forms are separated by NUL bytes; without one, substr keeps the whole string.
    return std::string(s.substr(0, s.find('\0')));
}

} // namespace

std::vector<Message> parse(std::string_view data)
{
    std::vector<Message> out;
    if (data.size() < 28) {
        return out;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    bool swap = false;
    if (p[0] == 0xde && p[1] == 0x12 && p[2] == 0x04 && p[3] == 0x95) {
        swap = false;
    } else if (p[0] == 0x95 && p[1] == 0x04 && p[2] == 0x12 && p[3] == 0xde) {
        swap = true;
    } else {
        return out;
    }
    const Reader r(data, swap);
    std::uint32_t count = 0;
    std::uint32_t originals = 0;
    std::uint32_t translations = 0;
    if (!r.u32(8, count) || !r.u32(12, originals) || !r.u32(16, translations)) {
        return out;
    }
    // A table needs eight bytes per message, so this bounds the reserve below when the header is
    // corrupt.
    if (count > data.size() / 8) {
        return out;
    }
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view id;
        std::string_view text;
        if (!r.string_at(originals, i, id) || !r.string_at(translations, i, text)) {
            out.clear();
            return out;
        }
        if (id.empty()) {
            continue; // the header
        }
        Message m;
        // A context stands before the msgid with \x04 between them, and comes off here so that
        // m.id holds the bare msgid.
        if (const auto eot = id.find('\x04'); eot != std::string_view::npos) {
            m.context = std::string(id.substr(0, eot));
            id = id.substr(eot + 1);
        }
        m.id = first_form(id);
        m.text = first_form(text);
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace dorvanik::mo
