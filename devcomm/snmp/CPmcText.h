#pragma once
// The library's small growable text.

#include <cstddef>

// An owned text in the process's multibyte code page that always keeps a terminating zero byte
// after its content. It holds the dotted text of an OBJECT IDENTIFIER, the texts of an SNMPv3
// target, the names and lines of the logs and the texts of the network layer.
//
// Storage grows in classes: a content of n bytes gets 64 bytes when n < 64, 128 when n < 128,
// 256, 512 and 1024 likewise, and n + 1 bytes beyond. It is replaced only when the content no
// longer fits and never shrinks except by clearing; an empty text owns no storage and points at
// one shared read-only empty text, so `c_str` is never null.
//
// Running out of memory is not reported: an assign or append that cannot get its storage leaves
// the text empty (an append loses the old content too). Callers that must know test `length`
// afterwards. Copies never share storage. No lock: a text is used by one thread at a time.
class CPmcText
{
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    CPmcText() noexcept = default;
    // As assign(text); a null text gives the empty text.
    explicit CPmcText(const char* text);
    CPmcText(const CPmcText& other);
    CPmcText(CPmcText&& other) noexcept;
    CPmcText& operator=(const CPmcText& other);
    CPmcText& operator=(CPmcText&& other) noexcept;
    ~CPmcText();

    // Frees the storage; the text is empty afterwards.
    void clear();

    const char* c_str() const { return m_data; }
    size_t length() const { return m_length; }
    size_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    // Bytes of owned storage, the terminator included; 0 when none is owned.
    size_t capacity() const { return m_capacity; }

    // Replaces the content by `n` bytes at `data`, which may point into this text. n == 0
    // clears (storage freed). Assigning the text's own data pointer does nothing.
    void assign(const char* data, size_t n);
    // A null text clears.
    void assign(const char* text);
    void assign(const CPmcText& other);

    // Appends `n` bytes (which may point into this text); n == 0 does nothing.
    void append(const char* data, size_t n);
    // A null text does nothing.
    void append(const char* text);
    void append(char c);

    // Removes `count` bytes from `position` (npos: to the end). Nothing happens when the text is
    // empty or position is not below the length; erasing the whole text frees the storage.
    void erase(size_t position, size_t count = npos);

    // The index of the first `c` at or after `position`, or npos. A zero `c` or a position not
    // below the length gives npos. The search steps over double-byte characters of the process's
    // code page, so a trail byte never matches.
    size_t find(char c, size_t position = 0) const;

    // -1, 0 or 1 by the first differing byte taken as unsigned, the terminator taking part (a
    // proper prefix is smaller). A null text compares as the empty text.
    int compare(const char* text) const;

    // True when both contents are the same bytes.
    bool equals(const CPmcText& other) const;

private:
    // The storage size for a content of n bytes; 0 when n + 1 would overflow.
    static size_t CapacityFor(size_t n);
    void Free();

    size_t m_length = 0;
    size_t m_capacity = 0;
    char* m_data = const_cast<char*>(kEmpty);

    static constexpr const char kEmpty[1] = {'\0'};
};
