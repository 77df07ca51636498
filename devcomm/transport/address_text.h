#pragma once
// The address text forms that the transport writes and reads, as pure functions.
//
// Address texts come from callers and from devices: every reader here works on the given
// NUL-terminated text only, never reads past its terminator, and refuses (with false or -2)
// anything that is not exactly its form.

#include "platform/types.h"

class CPmcText;

// The 32-bit IPv4 value form: "%d.%d.%d.%d" into (a << 24) + (b << 16) + (c << 8) + d, no range
// check (each part is taken modulo 2^32 in its place). Parts are optionally signed decimal
// numbers; reading stops at the first part that is missing or not a number, and missing parts
// count as 0. A null text gives 0.
UINT32 pmc_parse_ipv4_value(const char* text);

// Writes "%d.%d.%d.%d" of the value's bytes, most significant first, into `buffer` (at least
// kPmcIpv4ValueTextSize bytes) and answers `buffer`.
inline constexpr size_t kPmcIpv4ValueTextSize = 16;
char* pmc_format_ipv4_value(char* buffer, UINT32 value);

// The value with its four bytes reversed (network order to host order and back).
constexpr UINT32 pmc_swap_uint32(UINT32 value)
{
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// An IPv6 text into 16 bytes in network order: 0, or -2 for a null text or a text that is not
// eight groups once its one "::" is expanded. The "::" is filled with the zero groups the
// colon count (counting at most 8) says are missing: at the start 9 - count of them, elsewhere
// 8 - count (8 colons make it a single ':'); the expanded text must fit in 43 characters, and
// a text without "::" is read in its first 43. Each group is hex digits of at most 16 bits;
// after the eighth group nothing may follow but a '%' and a scope, which is ignored. A text
// that ends in "::" (other than at the start), or "::" alone, expands to seven groups and is
// refused; so is an IPv4 tail (::ffff:1.2.3.4).
int pmc_parse_ipv6_text(const char* text, BYTE (&out)[16]);

// The IPv4 text of the Winsock 1.1 service: exactly four decimal numbers joined by '.', each
// at most 255 (leading zeros allowed), and nothing after them. True with the four bytes.
bool pmc_parse_ipv4_text(const char* text, BYTE (&out)[4]);

// The canonical IPv4 text: exactly four decimal numbers joined by '.', each at most 255 and
// without leading zeros ("0" itself apart), and nothing after them. Every numeric parser reads
// such a text as those four bytes and every numeric formatter writes those bytes back as the
// same text, so the protocol-independent service answers it without asking the resolver.
bool pmc_is_canonical_ipv4_text(const char* text);

// The IPX text "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x": exactly 21 characters, eight hex
// digits of the network number, ':', twelve hex digits of the node. True with the bytes.
inline constexpr size_t kPmcIpxTextLength = 21;
bool pmc_parse_ipx_text(const char* text, BYTE (&network)[4], BYTE (&node)[6]);
// Writes the lower-case IPX text and its NUL into `buffer` (at least 22 bytes).
void pmc_format_ipx_text(char* buffer, const BYTE (&network)[4], const BYTE (&node)[6]);

// The MAC text "%02X-%02X-%02X-%02X-%02X-%02X" and its NUL into `buffer` (at least 18 bytes).
inline constexpr size_t kPmcMacTextSize = 18;
void pmc_format_mac_text(char* buffer, const BYTE* mac);

// The IPv6 long form: eight groups of four lower-case hex digits joined by ':', followed by
// '%' and the scope id when that is not 0. Replaces the content of `out`.
void pmc_format_ipv6_long_text(CPmcText* out, const BYTE (&address)[16], ULONG scopeId);

// The any-address texts of the protocols (the local address of an unbound socket).
inline constexpr const char* kPmcAnyIPv4 = "0.0.0.0";
inline constexpr const char* kPmcAnyIPX = "00000000:000000000000";
inline constexpr const char* kPmcAnyIPv6 = "0000:0000:0000:0000:0000:0000:0000:0000";
