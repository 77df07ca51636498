#pragma once
// Fixed-size lists of 8-bit strings, in which the accounting step parses the answers of the
// accounting tool: CMultiSzA, a plain list, and CMultiSzPairA, its key/value form.
//
// The list lives in one buffer of kMultiSzCapacity bytes: zero-terminated strings one after
// another, closed by an empty string, the rest of the buffer zero. It never grows: an operation
// whose data does not fit answers false or null and changes nothing. The lists are built by
// their users on the stack and used by one thread.

#include <array>
#include <cstddef>

namespace Zqps {

inline constexpr std::size_t kMultiSzCapacity = 3072;

class CMultiSzA
{
public:
    // `separator` 0 makes a plain list; another character makes a key/value list in which each
    // string is key, separator, value (the accounting step uses '=').
    explicit CMultiSzA(char separator = 0);
    virtual ~CMultiSzA();

    // The string after the read cursor's string, which then becomes the cursor's; null when
    // the cursor's string is empty, at the end of the list, or when the next string is empty.
    // The cursor starts at the first string.
    virtual const char* GetNext();
    // Appends one string; false for a null or empty text and when the used bytes, the text's
    // length and 2 (its terminator and the list's) exceed the capacity.
    virtual bool Add(const char* text);
    // True when `text` is not null and equal byte for byte to one of the strings.
    virtual bool Contains(const char* text) const;
    // Appends every string of a multi-string (strings each ended by a zero byte, the list by an
    // empty string); false for null and when the strings and the list's closing zero do not fit
    // the room left.
    virtual bool AddMultiSz(const char* list);
    // The index-th string; null below 0 or from the item count on.
    virtual const char* GetAt(int index) const;

    // Replaces the content with a multi-string: the list is emptied first; a null list or one
    // whose first string is empty leaves it empty, and so does one whose strings and closing
    // zero need more than the capacity. Each string counts 2 items when a separator is set, else 1.
    // The input is read no further than the capacity needs.
    void SetData(const char* list);

    // The number of items (see SetData and Add).
    int GetCount() const { return m_count; }
    // The buffer, closed by an empty string.
    const char* GetBuffer() const { return m_buffer.data(); }

protected:
    // Offset of the string after the one at `offset`; m_end when the walk reaches the end.
    std::size_t NextOffset(std::size_t offset) const;
    const char* At(std::size_t offset) const { return m_buffer.data() + offset; }

    std::array<char, kMultiSzCapacity> m_buffer{};
    int m_count = 0;
    std::size_t m_cursor = 0; // offset of the read cursor's string
    std::size_t m_end = 0;    // where the next string goes
    char m_separator = 0;
};

// The list read as pairs: without a separator keys and values alternate (a key at every even
// position, its value after it); with one each string is key, separator, value. Strings cannot
// be added one by one: Add and AddMultiSz answer false (SetData fills the list).
class CMultiSzPairA : public CMultiSzA
{
public:
    explicit CMultiSzPairA(char separator = 0);
    ~CMultiSzPairA() override;

    // As CMultiSzA::GetNext; without a separator it also passes over the value that follows the
    // cursor's key (a key without a value moves by the key alone).
    const char* GetNext() override;
    bool Add(const char* text) override;
    // True when FindKey finds the key.
    bool Contains(const char* text) const override;
    bool AddMultiSz(const char* list) override;
    // Null from the number of pairs (half the item count) on; the first string for an index of
    // 0 or below; otherwise the string after `index` pairs.
    const char* GetAt(int index) const override;
    // Null for a null key. Without a separator: the first string equal to the key (values are
    // compared too). With one: the first item that begins with the key followed by the
    // separator or by its end; for each string the key part is tried, then the value part after
    // the separator, so a value can match.
    virtual const char* FindKey(const char* key) const;

    // The value of the key: the item of FindKey must continue with the separator right after the
    // key (without a separator: end there), else null. With a separator, the text after it;
    // without, the next string, but only when the key stands at an even position, so a value
    // equal to the key is not taken for a key.
    const char* GetValue(const char* key) const;

private:
    // FindKey's item as an offset, and the index of the string it lies in; false when none.
    bool FindKeyAt(const char* key, std::size_t& offset, int& stringIndex) const;
};

} // namespace Zqps
