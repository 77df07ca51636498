/*
 * Runs the provider and hash calls as a caller would: open a provider, create a hash, add data,
 * read the value, close both. A helper does the whole sequence and gives the digest as hex, which
 * one test compares with known vectors. The other two tests make the calls themselves, to see
 * which requests are refused with which last error, and what a hash still allows after its
 * provider is released and its value read.
 */
#include "platform/wincrypt.h"

#include "platform/errors.h"
#include "platform/handles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// Writes two lower-case digits per byte, the high four bits first, so 0xD4 gives "d4" (13, then 4)
// and 16 bytes give 32 characters.
std::string Hex(const BYTE* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The MD5 of the pieces, added one after the other, through the provider.
std::string Md5(std::initializer_list<std::string_view> pieces)
{
    HCRYPTPROV provider = 0;
    EXPECT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    HCRYPTHASH hash = 0;
    EXPECT_TRUE(CryptCreateHash(provider, CALG_MD5, 0, 0, &hash));
    for (std::string_view piece : pieces)
        EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(piece.data()),
                                  static_cast<DWORD>(piece.size()), 0));
    std::array<BYTE, 16> digest{};
    DWORD size = static_cast<DWORD>(digest.size());
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &size, 0));
    EXPECT_EQ(size, 16u);
    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    return Hex(digest.data(), size);
}

// The test vectors of the MD5 definition; the digest does not depend on how the data is split.
TEST(PlvCryptTest, HashesMd5InPieces)
{
    EXPECT_EQ(Md5({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5({"abc"}), "900150983cd24fb0d6963f7d28e17f72");
    // The empty piece in the middle is a CryptHashData call of length 0, which must succeed and
    // leave the digest as it is.
    EXPECT_EQ(Md5({"message ", "", "digest"}), "f96b697d7cb7938d525a2f31aaf161d0");
    // Eighty bytes, more than one 64-byte MD5 block, so the data crosses a block boundary.
    EXPECT_EQ(Md5({"12345678901234567890123456789012345678901234567890123456789012345678901234567890"}),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(PlvCryptTest, RefusesWhatItDoesNotOffer)
{
    struct Row
    {
        const char* name;
        DWORD type;
        DWORD flags;
        LPCWSTR container;
        DWORD error;
    };
    // Each row departs from the accepted call in one argument only, so the error can be put down
    // to that argument.
    const Row rows[] = {
        {"another provider type", 24, CRYPT_VERIFYCONTEXT, nullptr, NTE_BAD_PROV_TYPE},
        {"a key container asked for", PROV_RSA_FULL, 0, nullptr, NTE_BAD_FLAGS},
        {"a named container", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, u"keys", NTE_BAD_KEYSET},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts non-zero so that the check for 0 below proves the failed call wrote to it.
        HCRYPTPROV provider = 1;
        EXPECT_FALSE(CryptAcquireContextW(&provider, row.container, nullptr, row.type, row.flags));
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(provider, 0u);
    }

    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    HCRYPTHASH hash = 7;
    EXPECT_FALSE(CryptCreateHash(provider, 0x8004 /* SHA-1 */, 0, 0, &hash));
    EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);
    EXPECT_EQ(hash, 0u);
    // A provider handle is no hash handle, and neither is closed by CloseHandle.
    EXPECT_FALSE(CryptHashData(provider, nullptr, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(provider)));
    EXPECT_FALSE(CryptCreateHash(12345, CALG_MD5, 0, 0, &hash));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Still succeeds, so the CloseHandle above left the provider open.
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    EXPECT_FALSE(CryptReleaseContext(provider, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(PlvCryptTest, TheValueFinishesTheHashWhichOutlivesItsProvider)
{
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(provider, CALG_MD5, 0, 0, &hash));
    ASSERT_TRUE(CryptReleaseContext(provider, 0));
    ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("abc"), 3, 0));

    // The sizes, asked without a buffer and as parameters.
    DWORD size = 0;
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &size, 0));
    EXPECT_EQ(size, 16u);
    DWORD value = 0;
    // Holds 16 from the query above; it must now state the 4 bytes of value.
    size = sizeof(value);
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&value), &size, 0));
    EXPECT_EQ(value, 16u);
    std::array<BYTE, 16> digest{};
    // One byte short. The call fails but writes 16 back into size, which the next read then uses
    // as its capacity.
    size = 15;
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &size, 0));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);

    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &size, 0));
    EXPECT_EQ(Hex(digest.data(), 16), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const BYTE*>("d"), 1, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
    // Cleared so that the second read has to fill it again; otherwise the first read's bytes would
    // pass the check.
    digest.fill(0);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &size, 0));
    EXPECT_EQ(Hex(digest.data(), 16), "900150983cd24fb0d6963f7d28e17f72") << "read again, unchanged";
    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_FALSE(CryptDestroyHash(hash));
}

} // namespace
