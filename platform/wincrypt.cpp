/*
 * Offers MD5 hashing through the Windows CryptoAPI calls, with the work done by a crypto library
 * reached through a table of function pointers. A caller acquires a provider, creates a hash with
 * it, adds data in as many pieces as it likes, reads the value and destroys both handles. Reading
 * the value closes the hash to further data, and its lock guards that change of state. The
 * procedures are also registered under a module name at program start, for callers that look them
 * up by name.
 */
#include "platform/wincrypt.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/crypto_library.h"
#include "platform/module.h"


#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Has no state: the handle only shows that a context was acquired.
class CProvider : public CPlvHandleObject
{
public:
    CProvider() : CPlvHandleObject(PlvHandleKind::CryptProvider) {}
};

struct CFreeDigest
{
    // unique_ptr calls this only for a non-null context, which exists only after the library gave
    // one out.
    void operator()(EVP_MD_CTX* context) const { PlvCryptoLibrary().EVP_MD_CTX_free(context); }
};

class CHash : public CPlvHandleObject
{
public:
    CHash() : CPlvHandleObject(PlvHandleKind::CryptHash) {}

    // Held while context, finished and value are used, so that adding data and reading the value
    // on two threads cannot overlap.
    std::mutex lock;
    std::unique_ptr<EVP_MD_CTX, CFreeDigest> context;
    // Once true, value holds the digest and context takes no more data.
    bool finished = false;
    std::array<BYTE, EVP_MAX_MD_SIZE> value{};
    unsigned int valueSize = 0;
};

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

CHash* FindHash(HCRYPTHASH hash)
{
    // The cast relies on the kind: CHash is the class that registers under CryptHash. On null the
    // callers return FALSE without setting an error of their own.
    return static_cast<CHash*>(PlvLookupHandle(reinterpret_cast<HANDLE>(hash), PlvHandleKind::CryptHash));
}

BOOL AnswerDword(DWORD value, BYTE* data, DWORD* length)
{
    // A null buffer asks for the size and succeeds; a short one also gets the size, but fails.
    if (!data) {
        *length = sizeof(DWORD);
        return TRUE;
    }
    if (*length < sizeof(DWORD)) {
        *length = sizeof(DWORD);
        return Fail(ERROR_MORE_DATA);
    }
    // Copied as bytes because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(data, &value, sizeof(value));
    *length = sizeof(DWORD);
    return TRUE;
}

} // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* handle, LPCWSTR container, LPCWSTR provider, DWORD type, DWORD flags)
{
    // Without a place for the handle nothing can be answered; with one, it is zeroed first, so
    // that a failed call leaves no stale handle behind.
    if (!handle) return Fail(ERROR_INVALID_PARAMETER);
    *handle = 0;
    if (type != PROV_RSA_FULL) return Fail(NTE_BAD_PROV_TYPE);
    if (flags != CRYPT_VERIFYCONTEXT) return Fail(NTE_BAD_FLAGS);
    // Null and empty names both ask for the default; there are no named containers or providers to
    // open.
    if ((container && *container) || (provider && *provider)) return Fail(NTE_BAD_KEYSET);
    *handle = reinterpret_cast<HCRYPTPROV>(PlvRegisterHandle(std::make_unique<CProvider>()));
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV handle, DWORD flags)
{
    if (flags != 0) return Fail(NTE_BAD_FLAGS);
    return PlvCloseHandleOfKind(reinterpret_cast<HANDLE>(handle), PlvHandleKind::CryptProvider);
}

BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash)
{
    if (!hash) return Fail(ERROR_INVALID_PARAMETER);
    *hash = 0;
    // The provider is only checked here; the hash keeps nothing of it.
    if (!PlvLookupHandle(reinterpret_cast<HANDLE>(provider), PlvHandleKind::CryptProvider)) return FALSE;
    if (flags != 0) return Fail(NTE_BAD_FLAGS);
    if (key != 0 || algorithm != CALG_MD5) return Fail(NTE_BAD_ALGID);
    const CPlvCryptoLibrary& lib = PlvCryptoLibrary();
    if (!lib.loaded) return Fail(NTE_PROVIDER_DLL_FAIL);
    // Registered only once the digest is ready. On an earlier return the unique_ptr frees the
    // object and its context, and the caller's handle stays 0.
    auto object = std::make_unique<CHash>();
    object->context.reset(lib.EVP_MD_CTX_new());
    if (!object->context || lib.EVP_DigestInit_ex(object->context.get(), lib.EVP_md5(), nullptr) != 1)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    *hash = reinterpret_cast<HCRYPTHASH>(PlvRegisterHandle(std::move(object)));
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags)
{
    CHash* object = FindHash(hash);
    if (!object) return FALSE;
    if (flags != 0) return Fail(NTE_BAD_FLAGS);
    // A null pointer with length 0 is accepted and adds nothing.
    if (!data && length != 0) return Fail(ERROR_INVALID_PARAMETER);
    const std::lock_guard guard(object->lock);
    if (object->finished) return Fail(NTE_BAD_HASH_STATE);
    if (length != 0 && PlvCryptoLibrary().EVP_DigestUpdate(object->context.get(), data, length) != 1)
        return Fail(NTE_BAD_HASH_STATE);
    return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* length, DWORD flags)
{
    CHash* object = FindHash(hash);
    if (!object) return FALSE;
    if (flags != 0) return Fail(NTE_BAD_FLAGS);
    if (!length) return Fail(ERROR_INVALID_PARAMETER);
    // A hash exists only when the library was loaded.
    const CPlvCryptoLibrary& lib = PlvCryptoLibrary();
    // Asked of the library rather than written down; for MD5 it is 16.
    const DWORD digestSize = static_cast<DWORD>(lib.EVP_MD_get_size(lib.EVP_md5()));
    switch (param) {
    case HP_ALGID:
        return AnswerDword(CALG_MD5, data, length);
    case HP_HASHSIZE:
        return AnswerDword(digestSize, data, length);
    case HP_HASHVAL:
        break;
    default:
        return Fail(NTE_BAD_TYPE);
    }
    // A size query or a short buffer returns before the digest is finished, so more data may still
    // be added afterwards.
    if (!data) {
        *length = digestSize;
        return TRUE;
    }
    if (*length < digestSize) {
        *length = digestSize;
        return Fail(ERROR_MORE_DATA);
    }
    const std::lock_guard guard(object->lock);
    // A digest context can be finalized only once, so the first read stores the value and later
    // reads copy it again.
    if (!object->finished) {
        if (lib.EVP_DigestFinal_ex(object->context.get(), object->value.data(), &object->valueSize) != 1)
            return Fail(NTE_BAD_HASH_STATE);
        object->finished = true;
    }
    std::memcpy(data, object->value.data(), object->valueSize);
    *length = object->valueSize;
    return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH hash)
{
    return PlvCloseHandleOfKind(reinterpret_cast<HANDLE>(hash), PlvHandleKind::CryptHash);
}

// ---- the module -----------------------------------------------------------------------------

namespace {

template <typename F> FARPROC Proc(F* f)
{
    // A caller must convert the pointer back to the procedure's real type before calling it.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

void RegisterCryptBuiltins()
{
    const std::u16string_view m = u"advapi32.dll";
    PlvRegisterBuiltinProc(m, "CryptAcquireContextW", Proc(&CryptAcquireContextW));
    PlvRegisterBuiltinProc(m, "CryptReleaseContext", Proc(&CryptReleaseContext));
    PlvRegisterBuiltinProc(m, "CryptCreateHash", Proc(&CryptCreateHash));
    PlvRegisterBuiltinProc(m, "CryptHashData", Proc(&CryptHashData));
    PlvRegisterBuiltinProc(m, "CryptGetHashParam", Proc(&CryptGetHashParam));
    PlvRegisterBuiltinProc(m, "CryptDestroyHash", Proc(&CryptDestroyHash));
}

} // namespace

// Callers that bind the provider by name find these procedures in "advapi32.dll"; the linker
// keeps this object in every program through the platform's link options.
extern "C" {
// The extern declaration gives the constant external linkage, which a const at namespace scope
// would otherwise lack, so that the linker can refer to it by name. Its initializer runs the
// registration before it yields true.
extern const bool PlvCryptBuiltins;
const bool PlvCryptBuiltins = (RegisterCryptBuiltins(), true);
}
