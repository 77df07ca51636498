#pragma once
// The forward byte reader of the BER decoder.

#include "devcomm/pmc_status.h"

#include <cstddef>
#include <cstdint>

// Reads a received message in place between a start and an end. Every read checks what is
// left before the current end, so nothing is ever read past it; the first failed read sets a
// sticky flag and every later read fails too. A constructed element can be entered, which
// makes its end the reader's end until it is left, at most kMaxDepth deep. Statuses: 0, or
// -250 for bytes that are no well-formed element. No allocation.
class CPmcBerReader
{
public:
    // The deepest nesting of entered elements: the message's shape needs one level (a
    // variable binding inside the list that fills the rest of the PDU).
    static constexpr int kMaxDepth = 4;
    // Length octets beyond which a length cannot be a length of this message.
    static constexpr size_t kMaxLengthBytes = 4;
    // Content bytes beyond which an integer of any kind cannot fit 64 bits.
    static constexpr size_t kMaxIntegerBytes = 8;

    CPmcBerReader(const unsigned char* start, const unsigned char* end)
        : m_start(start), m_position(start), m_end(end)
    {
    }

    int read_byte(unsigned char* out);
    int peek_byte(unsigned char* out);
    // A definite length (the indefinite form 0x80 and more than kMaxLengthBytes length bytes
    // are refused).
    int read_length(size_t* out);
    // The tag byte (refused when it is not `tag`) and the length, which must not pass the end.
    int read_header(unsigned char tag, size_t* length);
    // `n` content bytes of a signed INTEGER, refused when the number does not fit 32 bits (no
    // bytes read as 0).
    int read_signed(size_t n, int32_t* out);
    // `n` content bytes of an unsigned 32-bit number. Up to four bytes are sign-extended and
    // taken as their 32 bits (some agents send 0xFFFFFFFF as FF FF FF FF); longer forms must
    // begin with zero bytes.
    int read_unsigned(size_t n, uint32_t* out);
    // `n` content bytes of a Counter64: up to 8 bytes, or 9 behind a 0x00.
    int read_unsigned64(size_t n, uint32_t* high, uint32_t* low);
    // Steps over `n` bytes.
    int skip(size_t n);

    // The next `length` bytes become the reader's whole world until `leave`; `length` must not
    // pass the current end.
    int enter(size_t length);
    void leave();

    const unsigned char* start() const { return m_start; }
    const unsigned char* position() const { return m_position; }
    const unsigned char* end() const { return m_end; }
    // Moves the end towards the position (never beyond the old end).
    void cut_end(const unsigned char* end);
    size_t remaining() const { return static_cast<size_t>(m_end - m_position); }
    bool failed() const { return m_failed; }

private:
    int Fail();

    const unsigned char* m_start;
    const unsigned char* m_position;
    const unsigned char* m_end;
    const unsigned char* m_outer[kMaxDepth] = {};
    int m_depth = 0;
    bool m_failed = false;
};

// The reads of every field, inline: the decoder calls them for each byte of a header.

inline int CPmcBerReader::Fail()
{
    m_failed = true;
    return NPmcStatus::kMalformed;
}

inline int CPmcBerReader::read_byte(unsigned char* out)
{
    if (m_failed || m_position >= m_end) return Fail();
    *out = *m_position++;
    return NPmcStatus::kOk;
}

inline int CPmcBerReader::peek_byte(unsigned char* out)
{
    if (m_failed || m_position >= m_end) return Fail();
    *out = *m_position;
    return NPmcStatus::kOk;
}

inline int CPmcBerReader::read_length(size_t* out)
{
    unsigned char first = 0;
    if (read_byte(&first) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    if (first < 0x80) {
        *out = first;
        return NPmcStatus::kOk;
    }
    const size_t count = first & 0x7F;
    if (count == 0 || count > kMaxLengthBytes) return Fail();
    size_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned char byte = 0;
        if (read_byte(&byte) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
        value = (value << 8) | byte;
    }
    *out = value;
    return NPmcStatus::kOk;
}

inline int CPmcBerReader::read_header(unsigned char tag, size_t* length)
{
    unsigned char read = 0;
    if (read_byte(&read) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    if (read != tag) return Fail();
    if (read_length(length) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    if (*length > remaining()) return Fail();
    return NPmcStatus::kOk;
}

inline int CPmcBerReader::skip(size_t n)
{
    if (m_failed || n > remaining()) return Fail();
    m_position += n;
    return NPmcStatus::kOk;
}
