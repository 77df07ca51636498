/*
 * Keeps a byte string with its length, in storage sized by classes so that small changes need no
 * new allocation. A capacity of 0 means that m_data points to the shared kEmpty, which must be
 * neither written nor freed. Changes go through assign, append and erase, which keep a terminator
 * behind the content. No error is reported: when memory runs out, the text becomes empty.
 */
#include "devcomm/snmp/CPmcText.h"

#include "platform/codepage.h"

#include <cstring>
#include <new>
#include <utility>

CPmcText::CPmcText(const char* text)
{
    assign(text);
}

CPmcText::CPmcText(const CPmcText& other)
{
    assign(other.m_data, other.m_length);
}

// Leaves the source on kEmpty with length and capacity 0, so its destructor frees nothing.
CPmcText::CPmcText(CPmcText&& other) noexcept
    : m_length(std::exchange(other.m_length, 0)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_data(std::exchange(other.m_data, const_cast<char*>(kEmpty)))
{
}

CPmcText& CPmcText::operator=(const CPmcText& other)
{
    assign(other);
    return *this;
}

CPmcText& CPmcText::operator=(CPmcText&& other) noexcept
{
    // On a self-move Free() would drop the content before it could be taken.
    if (this != &other) {
        Free();
        m_length = std::exchange(other.m_length, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_data = std::exchange(other.m_data, const_cast<char*>(kEmpty));
    }
    return *this;
}

CPmcText::~CPmcText()
{
    Free();
}

// Gives the storage size for n characters and a terminator: 63 gives 64, 64 gives 128, and 1024,
// past the last class, gives 1025. For npos it gives 0, which callers handle like a failed
// allocation.
size_t CPmcText::CapacityFor(size_t n)
{
    for (size_t cls = 64; cls <= 1024; cls *= 2) {
        if (n < cls) return cls;
    }
    return n == npos ? 0 : n + 1;
}

void CPmcText::Free()
{
    if (m_capacity != 0) delete[] m_data;
    m_data = const_cast<char*>(kEmpty);
    m_capacity = 0;
    m_length = 0;
}

void CPmcText::clear()
{
    Free();
}

void CPmcText::assign(const char* data, size_t n)
{
    if (data == m_data && n == m_length) return;
    if (n == 0 || data == nullptr) {
        Free();
        return;
    }
    // Strictly less, which leaves a byte for the terminator. memmove is needed because the source
    // may lie inside this text.
    if (n < m_capacity) {
        std::memmove(m_data, data, n);
        m_data[n] = '\0';
        m_length = n;
        return;
    }
    // The new storage is filled before the old is freed, so `data` may point into this text.
    const size_t capacity = CapacityFor(n);
    char* storage = capacity ? new (std::nothrow) char[capacity] : nullptr;
    if (!storage) {
        Free();
        return;
    }
    std::memcpy(storage, data, n);
    storage[n] = '\0';
    Free();
    m_data = storage;
    m_capacity = capacity;
    m_length = n;
}

void CPmcText::assign(const char* text)
{
    if (text == m_data) return;
    if (!text) {
        Free();
        return;
    }
    assign(text, std::strlen(text));
}

void CPmcText::assign(const CPmcText& other)
{
    if (&other == this) return;
    // Passes the length along, so zero bytes inside the content are copied too.
    assign(other.m_data, other.m_length);
}

void CPmcText::append(const char* data, size_t n)
{
    if (n == 0 || data == nullptr) return;
    // With capacity 64 and length 60, three bytes still fit; a fourth would leave no room for the
    // terminator and moves the text to 128.
    if (n < m_capacity - m_length && m_capacity != 0) {
        // The bytes go behind the content; a source inside the content does not overlap them.
        std::memmove(m_data + m_length, data, n);
        m_length += n;
        m_data[m_length] = '\0';
        return;
    }
    const size_t total = m_length + n;
    // A sum that wrapped round is smaller than the old length; it counts as a failed allocation,
    // which also drops the existing content.
    const size_t capacity = total < m_length ? 0 : CapacityFor(total);
    char* storage = capacity ? new (std::nothrow) char[capacity] : nullptr;
    if (!storage) {
        Free();
        return;
    }
    std::memcpy(storage, m_data, m_length);
    std::memcpy(storage + m_length, data, n);
    storage[total] = '\0';
    // Freed only now, since data may point into the old storage.
    Free();
    m_data = storage;
    m_capacity = capacity;
    m_length = total;
}

void CPmcText::append(const char* text)
{
    if (text) append(text, std::strlen(text));
}

void CPmcText::append(char c)
{
    append(&c, 1);
}

// Removes up to count characters; a count past the end cuts the text at position. Erasing 2 at 1
// from "abcdef" moves "def" and its terminator down, giving "adef".
void CPmcText::erase(size_t position, size_t count)
{
    if (m_length == 0 || position >= m_length) return;
    const size_t left = m_length - position;
    // Comparing with what is left avoids the sum position + count, which could overflow.
    if (count >= left) {
        if (position == 0) {
            Free();
            return;
        }
        m_length = position;
        m_data[m_length] = '\0';
        return;
    }
    // The tail moves down together with its terminator.
    std::memmove(m_data + position, m_data + position + count, left - count + 1);
    m_length -= count;
}

// Steps over double-byte characters of the system code page as a unit, so a trail byte that equals
// c is not taken for a match. In code page 932 the pair 0x83 0x5C does not match a backslash. The
// position should be the start of a character.
size_t CPmcText::find(char c, size_t position) const
{
    if (c == '\0' || position >= m_length) return npos;
    const UINT codePage = GetACP();
    size_t i = position;
    while (i < m_length) {
        const BYTE b = static_cast<BYTE>(m_data[i]);
        if (b == static_cast<BYTE>(c)) return i;
        i += (IsDBCSLeadByteEx(codePage, b) && i + 1 < m_length) ? 2 : 1;
    }
    return npos;
}

// Orders by unsigned bytes, so 0xE9 comes after 'z'. It stops at the first zero byte, whereas
// equals compares the full length; null is treated as kEmpty.
int CPmcText::compare(const char* text) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_data);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : kEmpty);
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

bool CPmcText::equals(const CPmcText& other) const
{
    return m_length == other.m_length && std::memcmp(m_data, other.m_data, m_length) == 0;
}
