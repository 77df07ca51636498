/*
 * Fills buffers with random bytes and seals or opens them with AES-256-GCM through libcrypto's
 * function table. Sealing and opening run the same sequence on a fresh context: key and nonce,
 * additional data, text, then the tag. Each call stops at the first failing step and answers
 * false.
 */
#include "platform/crypto.h"

#include "platform/crypto_library.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

// The library's cipher context, freed by the library.
struct CFreeCipher
{
    // unique_ptr skips this for a null context, so a failed allocation frees nothing.
    void operator()(EVP_CIPHER_CTX* context) const { PlvCryptoLibrary().EVP_CIPHER_CTX_free(context); }
};
using CCipher = std::unique_ptr<EVP_CIPHER_CTX, CFreeCipher>;

// The library takes lengths as int: 2147483648 would turn negative in the casts below, so callers
// refuse it first.
bool FitsInt(size_t size)
{
    return size <= static_cast<size_t>(INT_MAX);
}

} // namespace

bool PlvRandomBytes(BYTE* out, size_t size)
{
    const CPlvCryptoLibrary& lib = PlvCryptoLibrary();
    // Loading is tested before the function pointer is used. RAND_bytes can also answer -1, hence
    // the comparison with 1.
    return lib.loaded && FitsInt(size) && lib.RAND_bytes(out, static_cast<int>(size)) == 1;
}

bool PlvAesGcmSeal(const BYTE* key, const BYTE* nonce, const BYTE* aad, size_t aadSize, const BYTE* plain,
                   size_t size, BYTE* cipher, BYTE* tag)
{
    const CPlvCryptoLibrary& lib = PlvCryptoLibrary();
    if (!lib.loaded || !FitsInt(aadSize) || !FitsInt(size)) return false;
    CCipher c(lib.EVP_CIPHER_CTX_new());
    int length = 0, last = 0;
    // A null output marks input as additional data, which must precede the text. The second update
    // overwrites `length`, so the sum counts ciphertext alone: 20 bytes in give 20 + 0. The tag
    // exists only after the final step.
    return c && lib.EVP_EncryptInit_ex(c.get(), lib.EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
           lib.EVP_EncryptUpdate(c.get(), nullptr, &length, aad, static_cast<int>(aadSize)) == 1 &&
           lib.EVP_EncryptUpdate(c.get(), cipher, &length, plain, static_cast<int>(size)) == 1 &&
           lib.EVP_EncryptFinal_ex(c.get(), cipher + length, &last) == 1 &&
           static_cast<size_t>(length) + static_cast<size_t>(last) == size &&
           lib.EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kPlvGcmTagBytes), tag) == 1;
}

bool PlvAesGcmOpen(const BYTE* key, const BYTE* nonce, const BYTE* aad, size_t aadSize, const BYTE* cipher,
                   size_t size, const BYTE* tag, BYTE* plain)
{
    const CPlvCryptoLibrary& lib = PlvCryptoLibrary();
    if (!lib.loaded || !FitsInt(aadSize) || !FitsInt(size)) return false;
    BYTE expected[kPlvGcmTagBytes];
    std::memcpy(expected, tag, sizeof expected); // the library takes the tag as writable
    CCipher c(lib.EVP_CIPHER_CTX_new());
    int length = 0, last = 0;
    // The expected tag must be set before the final step, which compares it.
    const bool ok =
        c && lib.EVP_DecryptInit_ex(c.get(), lib.EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
        lib.EVP_DecryptUpdate(c.get(), nullptr, &length, aad, static_cast<int>(aadSize)) == 1 &&
        lib.EVP_DecryptUpdate(c.get(), plain, &length, cipher, static_cast<int>(size)) == 1 &&
        lib.EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(sizeof expected), expected) == 1 &&
        lib.EVP_DecryptFinal_ex(c.get(), plain + length, &last) == 1;
    // The update has already written plaintext before the tag is compared, so a failure must wipe
    // it.
    if (!ok && size != 0) explicit_bzero(plain, size);
    return ok;
}
