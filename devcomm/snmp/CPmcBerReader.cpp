/*
 * Turns the content bytes of BER integers into numbers and narrows the reader to nested elements.
 * The caller has already read the header and passes the content length. A number is checked before
 * the position passes it and the output is set. Entering saves the current end on a small stack,
 * and leaving restores it.
 */
#include "devcomm/snmp/CPmcBerReader.h"

#include "devcomm/pmc_status.h"

int CPmcBerReader::read_signed(size_t n, int32_t* out)
{
    if (m_failed || n > kMaxIntegerBytes || n > remaining()) return Fail();
    // Starting from the sign makes short negatives come out right: FF 7F gives -129.
    int64_t value = (n > 0 && (m_position[0] & 0x80)) ? -1 : 0;
    for (size_t i = 0; i < n; ++i)
        value = static_cast<int64_t>(static_cast<uint64_t>(value) << 8 | m_position[i]);
    if (value < INT32_MIN || value > INT32_MAX) return Fail();
    m_position += n;
    *out = static_cast<int32_t>(value);
    return NPmcStatus::kOk;
}

int CPmcBerReader::read_unsigned(size_t n, uint32_t* out)
{
    if (m_failed || n > kMaxIntegerBytes || n > remaining()) return Fail();
    uint32_t value = 0;
    if (n <= 4) {
        // Sign-extended as the bytes say; the 32 bits are the number.
        if (n > 0 && (m_position[0] & 0x80)) value = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) value = (value << 8) | m_position[i];
    } else {
        // Longer forms only with leading zero bytes in front of the 32 bits.
        for (size_t i = 0; i + 4 < n; ++i) {
            // Accepts 00 FF FF FF FF as 4294967295, but refuses 01 00 00 00 00.
            if (m_position[i] != 0x00) return Fail();
        }
        for (size_t i = n - 4; i < n; ++i) value = (value << 8) | m_position[i];
    }
    m_position += n;
    *out = value;
    return NPmcStatus::kOk;
}

int CPmcBerReader::read_unsigned64(size_t n, uint32_t* high, uint32_t* low)
{
    if (m_failed || n > kMaxIntegerBytes + 1 || n > remaining()) return Fail();
    if (n == kMaxIntegerBytes + 1) {
        if (m_position[0] != 0x00) return Fail();
        ++m_position;
        n = kMaxIntegerBytes;
    }
    // The last four bytes form the low word: 01 00 00 00 00 gives high 1, low 0.
    const size_t highBytes = n > 4 ? n - 4 : 0;
    uint32_t h = 0;
    uint32_t l = 0;
    for (size_t i = 0; i < highBytes; ++i) h = (h << 8) | m_position[i];
    for (size_t i = highBytes; i < n; ++i) l = (l << 8) | m_position[i];
    m_position += n;
    *high = h;
    *low = l;
    return NPmcStatus::kOk;
}

int CPmcBerReader::enter(size_t length)
{
    if (m_failed || length > remaining() || m_depth >= kMaxDepth) return Fail();
    m_outer[m_depth++] = m_end;
    m_end = m_position + length;
    return NPmcStatus::kOk;
}

void CPmcBerReader::leave()
{
    // Only the end is restored; unread bytes of the element come next. Call it only after a
    // successful enter, or it closes the outer element.
    if (m_depth > 0) m_end = m_outer[--m_depth];
}

void CPmcBerReader::cut_end(const unsigned char* end)
{
    if (end >= m_position && end < m_end) m_end = end;
}
