#pragma once
// The parser's lookup table of one list of entries (used by CDxdTree and CParseNode only).
//
// Entries of a list are found by keyword, or by keyword and value, near the current entry: the
// nearest one at or before it, else the first one after it. The table holds, for each keyword
// (and for each value of a keyword with many entries), the entries in list order with their
// places, so that a lookup costs a hash and a binary search instead of a walk of the list.
// Entries are only ever appended to a list (a list is destroyed whole) and only a value can
// change, so keeping the table is cheap.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zqpf {

class CParseNode;

// A hash table of items by a text key, laid out flat (open addressing over one array of slots,
// the items in a second array) so that a lookup touches few cache lines. Items are never
// removed; `Key` is std::string (the table keeps its own copy) or std::string_view (the caller
// keeps the text alive and unchanged as long as the table).
template <typename Key, typename Item> class CFlatTextMap
{
public:
    // The item of `key`, or null.
    Item* Find(std::string_view key)
    {
        if (m_slots.empty()) return nullptr;
        const size_t hash = Hash(key);
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const CSlot& slot = m_slots[i];
            if (slot.item == kFree) return nullptr;
            if (slot.hash == hash && m_items[slot.item].first == key) return &m_items[slot.item].second;
        }
    }
    // The item of `key`, made (value-initialised) when missing.
    Item& operator[](std::string_view key)
    {
        if ((m_items.size() + 1) * 2 > m_slots.size()) Grow();
        const size_t hash = Hash(key);
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            CSlot& slot = m_slots[i];
            if (slot.item == kFree) {
                slot = {hash, static_cast<UINT32>(m_items.size())};
                m_items.emplace_back(Key(key), Item());
                return m_items.back().second;
            }
            if (slot.hash == hash && m_items[slot.item].first == key) return m_items[slot.item].second;
        }
    }
    std::vector<std::pair<Key, Item>>& Items() { return m_items; }

private:
    using UINT32 = std::uint32_t;
    static constexpr UINT32 kFree = 0xFFFFFFFFu;
    struct CSlot
    {
        size_t hash = 0;
        UINT32 item = kFree;
    };
    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    void Grow()
    {
        std::vector<CSlot> slots(m_slots.empty() ? 16 : m_slots.size() * 2);
        for (const CSlot& old : m_slots) {
            if (old.item == kFree) continue;
            size_t i = old.hash & (slots.size() - 1);
            while (slots[i].item != kFree) i = (i + 1) & (slots.size() - 1);
            slots[i] = old;
        }
        m_slots = std::move(slots);
    }

    std::vector<CSlot> m_slots; // a power of two in size, at most half full
    std::vector<std::pair<Key, Item>> m_items;
};

struct CSiblingIndex
{
    using CPlaces = std::vector<std::pair<size_t, CParseNode*>>;

    // The entries of one keyword and value. There is mostly one (a second one arises only when
    // a value is overwritten), so it is held in place; more go to a map by place.
    class CValueEntries
    {
    public:
        bool Empty() const { return !m_entry && !m_more; }
        void Add(size_t place, CParseNode* entry)
        {
            if (Empty()) {
                m_place = place;
                m_entry = entry;
                return;
            }
            if (!m_more) {
                m_more = std::make_unique<std::map<size_t, CParseNode*>>();
                m_more->emplace(m_place, m_entry);
                m_entry = nullptr;
            }
            m_more->emplace(place, entry);
        }
        void Remove(size_t place)
        {
            if (!m_more) {
                if (m_place == place) m_entry = nullptr;
                return;
            }
            m_more->erase(place);
            if (m_more->size() == 1) {
                m_place = m_more->begin()->first;
                m_entry = m_more->begin()->second;
                m_more.reset();
            }
        }
        // The last entry at or before `place`, else the first after it; null when empty.
        CParseNode* Nearest(size_t place) const
        {
            if (!m_more) return m_entry;
            const auto after = m_more->upper_bound(place);
            return (after != m_more->begin() ? std::prev(after) : after)->second;
        }

    private:
        size_t m_place = 0;
        CParseNode* m_entry = nullptr;
        std::unique_ptr<std::map<size_t, CParseNode*>> m_more;
    };

    // The entries of one keyword, by place: the first one held in place, a list only when
    // there are more. Their values are searched one by one while they are few; a keyword with
    // many entries gets a table by value (values change, so the table copies them; a value no
    // entry has any more keeps an empty item).
    struct CKeywordEntries
    {
        std::span<const std::pair<size_t, CParseNode*>> Places() const
        {
            if (!many.empty()) return many;
            return {&one, one.second ? 1u : 0u};
        }
        std::pair<size_t, CParseNode*> one{0, nullptr};
        CPlaces many; // every entry, once there are two or more
        std::unique_ptr<CFlatTextMap<std::string, CValueEntries>> byValue;
    };

    // Keyword (a view of the keyword of an entry that has it: keywords never change, and the
    // entries live as long as the table) -> its entries.
    CFlatTextMap<std::string_view, CKeywordEntries> byKeyword;
};

} // namespace Zqpf
