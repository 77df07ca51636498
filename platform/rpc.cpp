/*
 * Creates random UUIDs and converts them to and from text. Both directions go through one 16-byte
 * array in text order: creation fills it with random bytes and sets the fixed bits there,
 * formatting prints it, and parsing rebuilds it before the structure is assembled. The output
 * arguments are written only once a call can no longer fail, and strings handed out come from
 * new[], so they must come back through the matching free function.
 */
#include "platform/rpc.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Fills `out` from the kernel's random source; false when it cannot.
bool RandomBytes(BYTE* out, size_t n)
{
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes behind what has already arrived. A result of zero counts as failure, which keeps the
    // loop from spinning.
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::getrandom(out + done, n - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The value of a digit in either case, or -1, so callers test the sign before combining two
// digits.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Excludes the terminator; buffers need one element more.
constexpr size_t kTextLength = 36;
// Where the hexadecimal pairs of the 16 bytes in text order start; dashes lie between.
constexpr int kPairAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// The 16 bytes in text order (Data1, Data2, Data3 big-endian as numbers, then Data4).
void ToTextOrder(const UUID& u, BYTE b[16])
{
    // Shifts take the bytes from the number's value, so the result does not depend on the host's
    // byte order: 0x12345678 gives 12, 34, 56, 78.
    b[0] = static_cast<BYTE>(u.Data1 >> 24);
    b[1] = static_cast<BYTE>(u.Data1 >> 16);
    b[2] = static_cast<BYTE>(u.Data1 >> 8);
    b[3] = static_cast<BYTE>(u.Data1);
    b[4] = static_cast<BYTE>(u.Data2 >> 8);
    b[5] = static_cast<BYTE>(u.Data2);
    b[6] = static_cast<BYTE>(u.Data3 >> 8);
    b[7] = static_cast<BYTE>(u.Data3);
    std::memcpy(b + 8, u.Data4, 8);
}

UUID FromTextOrder(const BYTE b[16])
{
    UUID u;
    // Widening to DWORD comes before the shift, because a byte of 0x80 or more shifted by 24 as an
    // int would reach the sign bit.
    u.Data1 = (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | b[3];
    u.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    u.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    std::memcpy(u.Data4, b + 8, 8);
    return u;
}

} // namespace

RPC_STATUS UuidCreate(UUID* uuid)
{
    if (!uuid) return static_cast<RPC_STATUS>(ERROR_INVALID_PARAMETER);
    BYTE b[16];
    if (!RandomBytes(b, sizeof b)) return static_cast<RPC_STATUS>(RPC_S_UUID_NO_ADDRESS);
    // Byte 6 is the high byte of Data3, so its upper four bits are the first digit of the third
    // group: 0xA7 becomes 0x47.
    b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);  // variant 1 (RFC 4122)
    *uuid = FromTextOrder(b);
    return static_cast<RPC_STATUS>(RPC_S_OK);
}

RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text)
{
    if (!uuid || !text) return static_cast<RPC_STATUS>(ERROR_INVALID_PARAMETER);
    WCHAR* s = new (std::nothrow) WCHAR[kTextLength + 1];
    if (!s) return static_cast<RPC_STATUS>(RPC_S_OUT_OF_MEMORY);
    static const char kHex[] = "0123456789abcdef";
    BYTE b[16];
    ToTextOrder(*uuid, b);
    // Dashes go everywhere first; the pairs then overwrite all positions except 8, 13, 18 and 23.
    for (size_t i = 0; i < kTextLength; ++i) s[i] = u'-';
    for (int i = 0; i < 16; ++i) {
        s[kPairAt[i]] = static_cast<WCHAR>(kHex[b[i] >> 4]);
        s[kPairAt[i] + 1] = static_cast<WCHAR>(kHex[b[i] & 0xF]);
    }
    s[kTextLength] = 0;
    *text = s;
    return static_cast<RPC_STATUS>(RPC_S_OK);
}

RPC_STATUS UuidFromStringW(RPC_WSTR text, UUID* uuid)
{
    if (!uuid) return static_cast<RPC_STATUS>(ERROR_INVALID_PARAMETER);
    if (!text) {
        *uuid = UUID{};
        return static_cast<RPC_STATUS>(RPC_S_OK);
    }
    // Counting stops at 37, so an overlong string is rejected without being read to its end.
    size_t length = 0;
    while (length <= kTextLength && text[length] != 0) ++length;
    if (length != kTextLength) return static_cast<RPC_STATUS>(RPC_S_INVALID_STRING_UUID);
    static constexpr size_t kDashAt[] = {8, 13, 18, 23};
    for (size_t dash : kDashAt)
        if (text[dash] != u'-') return static_cast<RPC_STATUS>(RPC_S_INVALID_STRING_UUID);
    BYTE b[16];
    for (int i = 0; i < 16; ++i) {
        const int hi = HexDigit(text[kPairAt[i]]), lo = HexDigit(text[kPairAt[i] + 1]);
        if (hi < 0 || lo < 0) return static_cast<RPC_STATUS>(RPC_S_INVALID_STRING_UUID);
        b[i] = static_cast<BYTE>((hi << 4) | lo);
    }
    *uuid = FromTextOrder(b);
    return static_cast<RPC_STATUS>(RPC_S_OK);
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* text)
{
    if (!text) return static_cast<RPC_STATUS>(ERROR_INVALID_PARAMETER);
    // delete[] accepts null, so freeing the same variable twice does nothing the second time.
    delete[] *text;
    *text = nullptr;
    return static_cast<RPC_STATUS>(RPC_S_OK);
}
