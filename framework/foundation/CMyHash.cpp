/*
 * Folds data into a 32-bit number byte by byte; words, double words and texts are split into bytes
 * first, so the same bytes in the same order give the same value whichever method adds them.
 */
#include "framework/foundation/CMyHash.h"

namespace Zqpf {

namespace {
constexpr DWORD kMultiplier = 137;
} // namespace

DWORD CMyHash::GetValue() const
{
    return m_dwValue;
}

void CMyHash::AddByte(BYTE value)
{
    // Unsigned arithmetic wraps modulo 2^32, which is the hash's definition.
    m_dwValue = m_dwValue * kMultiplier + value;
}

void CMyHash::AddWord(WORD value)
{
    // The order changes the result: on a new hash 0x0102 adds 2 and then 1, giving 2 * 137 + 1 =
    // 275.
    AddByte(LOBYTE(value));
    AddByte(HIBYTE(value));
}

void CMyHash::AddDword(DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8) AddByte(static_cast<BYTE>((value >> shift) & 0xFF));
}

void CMyHash::AddString(LPCWSTR text)
{
    if (!text) return;
    for (; *text != u'\0'; ++text) AddWord(static_cast<WORD>(*text));
}

} // namespace Zqpf
