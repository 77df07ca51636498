#pragma once
// The backward byte writer of the BER encoder.

#include <cstddef>
#include <cstdint>

// Writes a message from its last byte to its first into a buffer of fixed size, so that every
// length is known when its header is written. Each write moves the position one byte towards
// the buffer's start before storing; once a write would land before the start nothing more is
// stored and the overflow flag stays set (the position keeps counting, so `written` still
// tells the size the message would have). No allocation.
class CPmcBerWriter
{
public:
    CPmcBerWriter(unsigned char* base, size_t size)
        : m_base(base), m_size(size), m_position(static_cast<int64_t>(size))
    {
    }

    void put_byte(unsigned char byte);
    // `n` bytes that read in the order given.
    void put_bytes(const void* bytes, size_t n);
    // A definite length: one byte below 128, else its big-endian bytes behind 0x80 + their
    // count. The number of bytes written.
    size_t put_length(size_t value);
    // A sub-identifier in base-128 groups; the number of bytes written.
    size_t put_sub_id(uint32_t value);
    // The fewest two's-complement bytes of `value` (one for 0).
    size_t put_signed(int32_t value);
    // The fewest bytes with bit 7 of the first one clear (so 0x80000000 takes five).
    size_t put_unsigned(uint32_t value);
    // The contents of a Counter64: the low word's unsigned bytes when the high word is 0, else
    // all four bytes of the low word behind the high word's unsigned bytes.
    size_t put_unsigned64(uint32_t high, uint32_t low);
    // Length and tag in front of the `contentSize` bytes written last; the element's whole size.
    size_t put_header(unsigned char tag, size_t contentSize);

    // Everything written so far, overflowing bytes included.
    size_t written() const { return m_size - static_cast<size_t>(m_position); }
    bool overflow() const { return m_overflow; }
    // The first byte of what was written; only meaningful without overflow.
    const unsigned char* position() const { return m_base + m_position; }

private:
    unsigned char* m_base;
    size_t m_size;
    int64_t m_position; // offset from m_base; negative once overflowed
    bool m_overflow = false;
};

// The writes of every header, inline: the encoder makes them for each element.

inline void CPmcBerWriter::put_byte(unsigned char byte)
{
    --m_position;
    if (m_position < 0) {
        m_overflow = true;
        return;
    }
    m_base[m_position] = byte;
}

inline size_t CPmcBerWriter::put_length(size_t value)
{
    if (value < 0x80) {
        put_byte(static_cast<unsigned char>(value));
        return 1;
    }
    size_t count = 0;
    while (value) {
        put_byte(static_cast<unsigned char>(value & 0xFF));
        value >>= 8;
        ++count;
    }
    put_byte(static_cast<unsigned char>(0x80 + count));
    return count + 1;
}

inline size_t CPmcBerWriter::put_header(unsigned char tag, size_t contentSize)
{
    const size_t lengthSize = put_length(contentSize);
    put_byte(tag);
    return contentSize + lengthSize + 1;
}
