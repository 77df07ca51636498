#pragma once
// OpenSSL's libcrypto as the platform's cryptographic files call it (platform/crypto.cpp,
// platform/wincrypt.cpp): its functions, taken from the library when first needed
// (platform/system_library.h). PLV_CRYPTO_LIBRARY is its name as the loader knows it.

#include "platform/system_library.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#define PLV_CRYPTO_FUNCTIONS(X)                                                                                      \
    X(RAND_bytes)                                                                                                    \
    X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex) X(EVP_md5)    \
    X(EVP_MD_get_size) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_ctrl) X(EVP_aes_256_gcm)        \
    X(EVP_EncryptInit_ex) X(EVP_EncryptUpdate) X(EVP_EncryptFinal_ex) X(EVP_DecryptInit_ex) X(EVP_DecryptUpdate)     \
    X(EVP_DecryptFinal_ex)

PLV_SYSTEM_LIBRARY(CPlvCryptoLibrary, PlvCryptoLibrary, PLV_CRYPTO_LIBRARY, PLV_CRYPTO_FUNCTIONS)
