/*
 * Builds and frees length-prefixed texts, task blocks and variants on the C heap. A text pointer
 * points past its prefix, so freeing and measuring step back to the start of the block first.
 */
#include "platform/oleauto.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The 32-bit byte length sits just before the first character.
constexpr size_t kPrefix = sizeof(DWORD);

DWORD* Prefix(BSTR text)
{
    return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(text) - kPrefix);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    const UINT64 bytes = UINT64(length) * sizeof(OLECHAR);
    // Keeps prefix, text and NUL together within 32 bits: 0x7FFFFFFC characters pass, one more is
    // refused.
    if (bytes > std::numeric_limits<DWORD>::max() - kPrefix - sizeof(OLECHAR)) return nullptr;
    // For "ab" this is 4 bytes of prefix, 4 of text and 2 of NUL, 10 in all.
    BYTE* block = static_cast<BYTE*>(std::malloc(kPrefix + size_t(bytes) + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const DWORD byteLength = DWORD(bytes);
    std::memcpy(block, &byteLength, kPrefix);
    BSTR out = reinterpret_cast<BSTR>(block + kPrefix);
    if (text)
        std::memcpy(out, text, size_t(bytes));
    else
        std::memset(out, 0, size_t(bytes));
    out[length] = u'\0';
    return out;
}

BSTR SysAllocString(const OLECHAR* text)
{
    UINT length = 0;
    if (text)
        while (text[length]) ++length;
    return SysAllocStringLen(text ? text : u"", length);
}

void SysFreeString(BSTR text)
{
    if (text) std::free(Prefix(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text) return 0;
    DWORD bytes = 0;
    std::memcpy(&bytes, Prefix(text), kPrefix);
    return bytes;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

LPVOID CoTaskMemAlloc(SIZE_T bytes)
{
    // malloc(0) may return null, which a caller would take for exhausted memory.
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(LPVOID block)
{
    std::free(block);
}

void VariantInit(VARIANTARG* value)
{
    if (!value) return;
    std::memset(value, 0, sizeof(*value));
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* value)
{
    if (!value) return E_INVALIDARG;
    switch (value->vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I4:
    case VT_BOOL:
        break;
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_UNKNOWN:
        if (value->punkVal) value->punkVal->Release();
        break;
    default:
        // Returns before the reset below, so an unknown type keeps its tag and contents.
        return DISP_E_BADVARTYPE;
    }
    VariantInit(value);
    return S_OK;
}
