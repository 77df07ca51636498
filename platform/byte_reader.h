#pragma once
// A bounded little-endian reader over untrusted bytes.
//
// CByteReader reads from a byte span either at explicit offsets (U16At, U32At, ...) or from a
// cursor (ReadU16, ReadU32, Skip, ...). Any read that does not fit sets a sticky failure flag
// and answers 0 (or an empty span), so that a caller can read a whole header and check
// Failed() once. Offsets are 64-bit so that sums of header fields cannot wrap, and every bounds
// check is written as `n > size - pos`, which cannot overflow. The reader never owns the bytes.

#include "platform/types.h"

#include <cstring>
#include <span>

// The little-endian value of `n` bytes at `p` (n at most 8), which the caller has checked are
// there; and the 16- and 32-bit reads and writes of it. Every little-endian read and write of the
// code goes through these or through CByteReader, which checks the bounds first.
inline UINT64 LoadLittleEndian(const BYTE* p, size_t n)
{
    UINT64 v = 0;
    for (size_t i = n; i-- > 0;) v = (v << 8) | p[i];
    return v;
}
inline WORD LoadU16LE(const BYTE* p)
{
    return static_cast<WORD>(LoadLittleEndian(p, 2));
}
inline DWORD LoadU32LE(const BYTE* p)
{
    return static_cast<DWORD>(LoadLittleEndian(p, 4));
}
inline void StoreLittleEndian(BYTE* p, size_t n, UINT64 value)
{
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<BYTE>(value >> (8 * i));
}
inline void StoreU16LE(BYTE* p, WORD value)
{
    StoreLittleEndian(p, 2, value);
}
inline void StoreU32LE(BYTE* p, DWORD value)
{
    StoreLittleEndian(p, 4, value);
}

class CByteReader
{
public:
    explicit CByteReader(std::span<const BYTE> bytes) : m_bytes(bytes) {}

    // True when `n` bytes fit at `offset`; never sets the failure flag.
    bool Fits(UINT64 offset, UINT64 n) const { return offset <= m_bytes.size() && n <= m_bytes.size() - offset; }

    BYTE U8At(UINT64 offset) { return static_cast<BYTE>(Load(offset, 1)); }
    WORD U16At(UINT64 offset) { return static_cast<WORD>(Load(offset, 2)); }
    DWORD U32At(UINT64 offset) { return static_cast<DWORD>(Load(offset, 4)); }
    UINT64 U64At(UINT64 offset) { return Load(offset, 8); }

    // The `n` bytes at `offset`, or an empty span (and the failure flag) when they do not fit.
    std::span<const BYTE> BytesAt(UINT64 offset, UINT64 n)
    {
        if (!Fits(offset, n)) {
            m_failed = true;
            return {};
        }
        return m_bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(n));
    }

    // Cursor reads: each advances the cursor by its width, also on failure (so that the
    // cursor never moves backwards and later reads keep failing).
    BYTE ReadU8() { return static_cast<BYTE>(Next(1)); }
    WORD ReadU16() { return static_cast<WORD>(Next(2)); }
    DWORD ReadU32() { return static_cast<DWORD>(Next(4)); }
    std::span<const BYTE> ReadBytes(UINT64 n)
    {
        auto s = BytesAt(m_pos, n);
        m_pos = Failed() ? m_bytes.size() : m_pos + n;
        return s;
    }
    void Skip(UINT64 n)
    {
        if (!Fits(m_pos, n)) {
            m_failed = true;
            m_pos = m_bytes.size();
        } else {
            m_pos += n;
        }
    }
    // Moves the cursor up to the next multiple of `alignment` (a power of two) from the start.
    void AlignTo(UINT64 alignment)
    {
        const UINT64 rem = m_pos % alignment;
        if (rem != 0) Skip(alignment - rem);
    }
    void Seek(UINT64 pos)
    {
        if (pos > m_bytes.size()) {
            m_failed = true;
            m_pos = m_bytes.size();
        } else {
            m_pos = pos;
        }
    }

    UINT64 Position() const { return m_pos; }
    UINT64 Size() const { return m_bytes.size(); }
    UINT64 Remaining() const { return m_bytes.size() - m_pos; }
    bool Failed() const { return m_failed; }
    std::span<const BYTE> Bytes() const { return m_bytes; }

private:
    UINT64 Load(UINT64 offset, UINT64 n)
    {
        if (!Fits(offset, n)) {
            m_failed = true;
            return 0;
        }
        return LoadLittleEndian(m_bytes.data() + offset, static_cast<size_t>(n));
    }
    UINT64 Next(UINT64 n)
    {
        const UINT64 v = Load(m_pos, n);
        m_pos = Failed() ? m_bytes.size() : m_pos + n;
        return v;
    }

    std::span<const BYTE> m_bytes;
    UINT64 m_pos = 0;
    bool m_failed = false;
};
