#pragma once
// The cryptographic provider: hashes through the system's provider interface, computed by
// OpenSSL.
//
// Only what callers of this system ask for is offered: the full RSA provider type opened as a
// verify context (no key containers are kept), and MD5 hashes. A provider handle and a hash
// handle are handles of the platform's handle table (platform/handles.h), so a stale or foreign
// value fails with ERROR_INVALID_HANDLE instead of being used; each is closed by its own call
// (CryptReleaseContext, CryptDestroyHash), never by CloseHandle. A hash may outlive the
// provider it was made from, as on the system. Handles may be used from any thread, one call at
// a time per hash.
//
// Failures answer FALSE and set the last error: NTE_BAD_PROV_TYPE for another provider type,
// NTE_BAD_FLAGS for flags other than CRYPT_VERIFYCONTEXT (and for any flags of the hash calls),
// NTE_BAD_KEYSET for a named key container or provider, NTE_BAD_ALGID for another algorithm,
// NTE_BAD_HASH_STATE for data added after the value was read, NTE_PROVIDER_DLL_FAIL for a hash
// when the cryptographic library cannot be loaded, ERROR_MORE_DATA (with the size
// needed) for a value buffer that is too small, ERROR_INVALID_PARAMETER for a missing argument.

#include "platform/types.h"

using HCRYPTPROV = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using ALG_ID = unsigned int;

inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;
inline constexpr ALG_ID CALG_MD5 = 0x00008003;
// CryptGetHashParam parameters.
inline constexpr DWORD HP_ALGID = 0x0001;
inline constexpr DWORD HP_HASHVAL = 0x0002;
inline constexpr DWORD HP_HASHSIZE = 0x0004;

inline constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000C;
inline constexpr DWORD NTE_BAD_ALGID = 0x80090008;
inline constexpr DWORD NTE_BAD_FLAGS = 0x80090009;
inline constexpr DWORD NTE_BAD_TYPE = 0x8009000A;
inline constexpr DWORD NTE_BAD_PROV_TYPE = 0x80090014;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
inline constexpr DWORD NTE_PROVIDER_DLL_FAIL = 0x8009001D;

// Opens a provider: `container` and `provider` must be null, the type PROV_RSA_FULL and the
// flags CRYPT_VERIFYCONTEXT. *provider is 0 on failure.
BOOL CryptAcquireContextW(HCRYPTPROV* handle, LPCWSTR container, LPCWSTR provider, DWORD type, DWORD flags);
// Closes a provider (flags must be 0); hashes made from it stay usable.
BOOL CryptReleaseContext(HCRYPTPROV handle, DWORD flags);

// A new hash of `algorithm` (CALG_MD5); `key` must be 0, as must the flags. *hash is 0 on
// failure.
BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
// Adds `length` bytes (null data only with length 0).
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags);
// HP_HASHVAL: the digest (reading it finishes the hash; it can be read again); HP_HASHSIZE: its
// size as a DWORD; HP_ALGID: the algorithm as a DWORD. With a null `data` *length receives the
// size needed and the call succeeds.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* length, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);
