#pragma once
// An index from texts to the numbers of the items that hold them, in four bytes a slot: the items
// keep their texts, the table only their numbers (where a map of nodes would make an allocation
// of some 40 bytes for each). Open addressing with linear probing, at most half full. Whoever asks
// passes key_of, which gives the text of an item by its number.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace dorvanik {

class KeyTable
{
public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // Room for items items without growing.
    template <typename KeyOf> void reserve(std::size_t items, const KeyOf& key_of)
    {
        std::size_t size = 16;
        while (size < items * 2) {
            size *= 2;
        }
        if (size > slots_.size()) {
            rehash(size, key_of);
        }
    }

    // The item whose text is key, or none.
    template <typename KeyOf> std::uint32_t find(std::string_view key, const KeyOf& key_of) const
    {
        if (slots_.empty()) {
            return none;
        }
        return slots_[slot_of(key, key_of)];
    }

    // Adds item under its text, key, unless an item has that text already: the item that has it.
    template <typename KeyOf>
    std::uint32_t insert(std::string_view key, std::uint32_t item, const KeyOf& key_of)
    {
        if ((count_ + 1) * 2 > slots_.size()) {
            rehash(std::max<std::size_t>(16, slots_.size() * 2), key_of);
        }
        std::uint32_t& slot = slots_[slot_of(key, key_of)];
        if (slot == none) {
            slot = item;
            ++count_;
        }
        return slot;
    }

    std::size_t size() const { return count_; }

private:
    template <typename KeyOf> std::size_t slot_of(std::string_view key, const KeyOf& key_of) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = std::hash<std::string_view>{}(key)&mask;
        while (slots_[at] != none && key_of(slots_[at]) != key) {
            at = (at + 1) & mask;
        }
        return at;
    }

    template <typename KeyOf> void rehash(std::size_t size, const KeyOf& key_of)
    {
        std::vector<std::uint32_t> old(size, none);
        old.swap(slots_);
        for (const std::uint32_t item : old) {
            if (item != none) {
                slots_[slot_of(key_of(item), key_of)] = item;
            }
        }
    }

    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
};

} // namespace dorvanik
