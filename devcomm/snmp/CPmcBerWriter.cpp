/*
 * Writes byte runs and numbers backwards, least significant byte first, so they read forwards in
 * the finished message. The number methods return their byte count, which the caller needs for the
 * header it writes afterwards in front.
 */
#include "devcomm/snmp/CPmcBerWriter.h"

#include <cstring>

void CPmcBerWriter::put_bytes(const void* bytes, size_t n)
{
    if (n == 0) return;
    // The flag is tested first, since a negative position would look huge after the cast.
    if (m_overflow || static_cast<uint64_t>(m_position) < n) {
        m_position -= static_cast<int64_t>(n);
        m_overflow = true;
        return;
    }
    m_position -= static_cast<int64_t>(n);
    std::memcpy(m_base + m_position, bytes, n);
}

size_t CPmcBerWriter::put_sub_id(uint32_t value)
{
    put_byte(static_cast<unsigned char>(value & 0x7F));
    size_t count = 1;
    value >>= 7;
    // Only the last group lacks bit 7: 128 is stored as 00, then 81.
    while (value) {
        put_byte(static_cast<unsigned char>(0x80 | (value & 0x7F)));
        value >>= 7;
        ++count;
    }
    return count;
}

size_t CPmcBerWriter::put_signed(int32_t value)
{
    size_t count = 0;
    for (;;) {
        const unsigned char byte = static_cast<unsigned char>(static_cast<uint32_t>(value) & 0xFF);
        put_byte(byte);
        ++count;
        value >>= 8; // arithmetic: the sign stays
        // Stops once the last byte's top bit shows the sign: -129 takes 7F, then FF.
        if ((value == 0 && !(byte & 0x80)) || (value == -1 && (byte & 0x80))) return count;
    }
}

size_t CPmcBerWriter::put_unsigned(uint32_t value)
{
    size_t count = 0;
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(value & 0xFF);
        put_byte(byte);
        ++count;
        value >>= 8;
    } while (value);
    if (byte & 0x80) {
        put_byte(0x00);
        ++count;
    }
    return count;
}

size_t CPmcBerWriter::put_unsigned64(uint32_t high, uint32_t low)
{
    if (high == 0) return put_unsigned(low);
    for (int i = 0; i < 4; ++i) put_byte(static_cast<unsigned char>((low >> (8 * i)) & 0xFF));
    return 4 + put_unsigned(high);
}
