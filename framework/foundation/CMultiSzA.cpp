/*
 * Stores strings back to back in one fixed buffer and finds them again by walking from terminator
 * to terminator. Lists are measured before any byte is copied, so one that does not fit is refused
 * whole. Positions are kept as offsets, and the walks end at m_end, the place of the closing empty
 * string. The pair class uses the same storage and walk, but reads a pair either as one string
 * split by the separator or as two neighbouring strings.
 */
#include "framework/foundation/CMultiSzA.h"

#include <cstring>

namespace Zqps {

namespace {

// The length of the string at `text`, looking at no more than `limit` bytes (limit when no
// zero byte comes before).
std::size_t BoundedLength(const char* text, std::size_t limit)
{
    return ::strnlen(text, limit);
}

// Measures a multi-string: the number of strings and their bytes with terminators. Stops once
// the bytes pass `limit`, so no more of the input is read than a list of that size needs; the
// answer then is false.
bool MeasureMultiSz(const char* list, std::size_t limit, int& strings, std::size_t& bytes)
{
    strings = 0;
    bytes = 0;
    for (const char* p = list;;) {
        const std::size_t room = limit - bytes;
        // The strings have used up the limit exactly, so the next byte must be the closing zero.
        // Callers pass one byte less than they have, which keeps a place for it: with a limit of
        // 3071, a string of 3070 characters ends here.
        if (room == 0) return *p == '\0';
        const std::size_t length = BoundedLength(p, room);
        if (length == 0) return true;
        if (length == room) return false; // its terminator would not fit
        bytes += length + 1;
        ++strings;
        p += length + 1;
    }
}

bool StartsWithKey(const char* item, const char* key, std::size_t keyLength, char separator)
{
    if (std::strncmp(item, key, keyLength) != 0) return false;
    // The comparison matched keyLength characters, so this byte is still within the string or is
    // its terminator. For the key Dom in Domain= it is an a, and the item is refused.
    const char next = item[keyLength];
    return next == '\0' || next == separator;
}

} // namespace

CMultiSzA::CMultiSzA(char separator) : m_separator(separator) {}

CMultiSzA::~CMultiSzA() = default;

// With "one" and "two" stored, m_end is 8 and the offsets run 0, 4, 8; from 8 on the answer stays
// 8, which is what ends the loops.
std::size_t CMultiSzA::NextOffset(std::size_t offset) const
{
    if (offset >= m_end) return m_end;
    const std::size_t next = offset + BoundedLength(At(offset), m_end - offset) + 1;
    return next < m_end ? next : m_end;
}

void CMultiSzA::SetData(const char* list)
{
    m_count = 0;
    m_cursor = 0;
    m_end = 0;
    // Zeroing the whole buffer already puts the closing empty string behind whatever is copied
    // below. The input must therefore not point into this buffer, as it would be wiped before it
    // is read.
    m_buffer.fill(0);
    if (!list || list[0] == '\0') return;
    int strings = 0;
    std::size_t bytes = 0;
    // The strings and the closing zero must fit.
    if (!MeasureMultiSz(list, kMultiSzCapacity - 1, strings, bytes)) return;
    std::memcpy(m_buffer.data(), list, bytes);
    m_end = bytes;
    // Two items per string let CMultiSzPairA::GetAt halve the count in either form: "UserID=u1"
    // and "Domain=" count 4 and make 2 pairs.
    m_count = m_separator ? strings * 2 : strings;
}

bool CMultiSzA::Add(const char* text)
{
    if (!text || text[0] == '\0') return false;
    // The bound stops the reading of an overlong text; its length then comes out as 3072 and fails
    // the next check.
    const std::size_t length = BoundedLength(text, kMultiSzCapacity);
    if (m_end + length + 2 > kMultiSzCapacity) return false;
    std::memcpy(m_buffer.data() + m_end, text, length);
    m_buffer[m_end + length] = '\0';
    m_end += length + 1;
    m_buffer[m_end] = '\0';
    ++m_count;
    return true;
}

bool CMultiSzA::AddMultiSz(const char* list)
{
    if (!list) return false;
    // At least 1, because SetData, Add and AddMultiSz all keep m_end at 3071 or below; room - 1
    // thus cannot wrap around.
    const std::size_t room = kMultiSzCapacity - m_end;
    int strings = 0;
    std::size_t bytes = 0;
    if (!MeasureMultiSz(list, room - 1, strings, bytes)) return false;
    std::memcpy(m_buffer.data() + m_end, list, bytes);
    m_end += bytes;
    m_buffer[m_end] = '\0';
    // Counts one item per string even when a separator is set, unlike SetData. An empty list adds
    // nothing and still answers true.
    m_count += strings;
    return true;
}

const char* CMultiSzA::GetNext()
{
    if (m_cursor >= m_end || m_buffer[m_cursor] == '\0') return nullptr;
    const std::size_t next = NextOffset(m_cursor);
    // The cursor stays on the last string, so repeated calls keep answering null, while a string
    // added later is still found.
    if (next >= m_end) return nullptr;
    m_cursor = next;
    return m_buffer[m_cursor] != '\0' ? At(m_cursor) : nullptr;
}

const char* CMultiSzA::GetAt(int index) const
{
    if (index < 0 || index >= m_count) return nullptr;
    std::size_t offset = 0;
    for (int i = 0; i < index; ++i) offset = NextOffset(offset);
    // With a separator, SetData counts twice the number of strings, so an index below the count
    // can still run off the end.
    return offset < m_end ? At(offset) : nullptr;
}

bool CMultiSzA::Contains(const char* text) const
{
    if (!text) return false;
    for (std::size_t offset = 0; offset < m_end; offset = NextOffset(offset))
        if (std::strcmp(At(offset), text) == 0) return true;
    return false;
}

CMultiSzPairA::CMultiSzPairA(char separator) : CMultiSzA(separator) {}

CMultiSzPairA::~CMultiSzPairA() = default;

bool CMultiSzPairA::Add(const char*)
{
    return false;
}

bool CMultiSzPairA::AddMultiSz(const char*)
{
    return false;
}

const char* CMultiSzPairA::GetNext()
{
    if (m_separator) return CMultiSzA::GetNext();
    if (m_cursor >= m_end || m_buffer[m_cursor] == '\0') return nullptr;
    std::size_t next = NextOffset(m_cursor);
    if (next < m_end && m_buffer[next] != '\0') next = NextOffset(next); // over the value
    if (next >= m_end) return nullptr;
    m_cursor = next;
    return m_buffer[m_cursor] != '\0' ? At(m_cursor) : nullptr;
}

const char* CMultiSzPairA::GetAt(int index) const
{
    // The division drops a last key without a value: five strings make two pairs, and index 2
    // gives null although a string stands there.
    if (index >= m_count / 2) return nullptr;
    if (index <= 0) return m_end > 0 ? At(0) : nullptr;
    const int strings = m_separator ? index : index * 2;
    std::size_t offset = 0;
    for (int i = 0; i < strings; ++i) offset = NextOffset(offset);
    return offset < m_end ? At(offset) : nullptr;
}

bool CMultiSzPairA::FindKeyAt(const char* key, std::size_t& found, int& stringIndex) const
{
    if (!key) return false;
    const std::size_t keyLength = std::strlen(key);
    int index = 0;
    // index counts strings rather than pairs; GetValue needs it to tell a key at an even position
    // from a value at an odd one.
    for (std::size_t offset = 0; offset < m_end; offset = NextOffset(offset), ++index) {
        const char* item = At(offset);
        if (!m_separator) {
            if (std::strcmp(item, key) == 0) {
                found = offset;
                stringIndex = index;
                return true;
            }
            continue;
        }
        if (StartsWithKey(item, key, keyLength, m_separator)) {
            found = offset;
            stringIndex = index;
            return true;
        }
        // Only the first separator splits the string: in "a=b=c" the key b is found, c is not.
        if (const char* sep = std::strchr(item, m_separator)) {
            if (StartsWithKey(sep + 1, key, keyLength, m_separator)) {
                // This offset lies inside the string, at its value part, not at the start of an
                // item.
                found = static_cast<std::size_t>(sep + 1 - m_buffer.data());
                stringIndex = index;
                return true;
            }
        }
    }
    return false;
}

const char* CMultiSzPairA::FindKey(const char* key) const
{
    std::size_t offset = 0;
    int index = 0;
    return FindKeyAt(key, offset, index) ? At(offset) : nullptr;
}

bool CMultiSzPairA::Contains(const char* text) const
{
    return FindKey(text) != nullptr;
}

const char* CMultiSzPairA::GetValue(const char* key) const
{
    std::size_t offset = 0;
    int index = 0;
    if (!FindKeyAt(key, offset, index)) return nullptr;
    const std::size_t after = offset + std::strlen(key);
    // For "UserID=u1" and the key UserID, after is 6 and the value starts at 7. A match on the
    // value u1 stops at the terminator instead and gives null.
    if (m_separator) return m_buffer[after] == m_separator ? At(after + 1) : nullptr;
    if (m_buffer[after] != '\0' || index % 2 != 0) return nullptr;
    // A last key's value is the list's closing empty string.
    return At(NextOffset(offset));
}

} // namespace Zqps
