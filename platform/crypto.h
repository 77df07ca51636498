#pragma once
// Random bytes and authenticated encryption for the system's own secrets (the renderer's sealed
// job-owner passwords), computed by OpenSSL's libcrypto. This file and the cryptographic
// provider (platform/wincrypt.cpp) are the places that call the library; it is loaded when
// one of them is first used (platform/system_library.h), so a process that never seals or
// hashes anything does not pay for it.
//
// Every call answers false when the library cannot be loaded or the operation fails; no
// output is then valid.

#include "platform/types.h"

#include <cstddef>

inline constexpr size_t kPlvAesKeyBytes = 32; // AES-256
inline constexpr size_t kPlvGcmNonceBytes = 12;
inline constexpr size_t kPlvGcmTagBytes = 16;

// `size` bytes from the library's cryptographically secure generator.
bool PlvRandomBytes(BYTE* out, size_t size);

// Encrypts `size` bytes of `plain` into `cipher` (as long) with AES-256 in GCM under `key`
// (kPlvAesKeyBytes) and `nonce` (kPlvGcmNonceBytes; never twice for one key), authenticating
// `aadSize` bytes of `aad` along with them; the tag (kPlvGcmTagBytes) into `tag`.
bool PlvAesGcmSeal(const BYTE* key, const BYTE* nonce, const BYTE* aad, size_t aadSize, const BYTE* plain,
                   size_t size, BYTE* cipher, BYTE* tag);

// The reverse: false, with `plain` cleared, when the tag does not match the key, the nonce,
// `aad` and `cipher`.
bool PlvAesGcmOpen(const BYTE* key, const BYTE* nonce, const BYTE* aad, size_t aadSize, const BYTE* cipher,
                   size_t size, const BYTE* tag, BYTE* plain);
