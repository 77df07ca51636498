#pragma once
// Automation types that COM interfaces pass: BSTR texts, VARIANT values, and the COM task
// allocator that hands blocks across interface boundaries.
//
// A BSTR is a UTF-16 text with its length in bytes in the 32-bit word just before its first
// character and a NUL after its last; the pointer handed out points at the first character, so
// a BSTR can be read as a NUL-terminated text. A null BSTR is the empty text. Every BSTR of this
// layer and every task-allocator block comes from the C library's heap, so a block allocated in
// one module of the process may be freed by another (each shared object of the project carries
// its own copy of this layer).
//
// A VARIANT holds one value and its type tag; only the types the driver's interfaces pass are
// known here (VT_EMPTY, VT_NULL, VT_I4, VT_BOOL, VT_BSTR, VT_UNKNOWN). VariantClear frees what
// the value owns (the BSTR, the interface reference) and leaves VT_EMPTY.

#include "platform/errors.h"
#include "platform/types.h"
#include "platform/unknwn.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

using VARIANT_BOOL = SHORT;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

using VARTYPE = USHORT;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UNKNOWN = 13;

inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);

struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        LONGLONG llVal;
    };
};
static_assert(sizeof(VARIANT) == 16);
using VARIANTARG = VARIANT;

// A new BSTR holding the NUL-terminated `text` (null: the empty text); null when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of `length` characters copied from `text`, or left zero-filled when `text` is null;
// null when memory runs out or the length in bytes does not fit the 32-bit prefix.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a BSTR of this layer; null does nothing.
void SysFreeString(BSTR text);
// The BSTR's length in characters (0 for null); SysStringByteLen the same in bytes.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// A block of `bytes` bytes from the task allocator (at least 1), null when memory runs out.
LPVOID CoTaskMemAlloc(SIZE_T bytes);
// Frees a block of the task allocator; null does nothing.
void CoTaskMemFree(LPVOID block);

void VariantInit(VARIANTARG* value);
// Frees what the value owns and sets it to VT_EMPTY: S_OK; DISP_E_BADVARTYPE, the value left as
// it is, for a type this layer does not know.
HRESULT VariantClear(VARIANTARG* value);

// Owner of one BSTR: frees it with SysFreeString.
class CBstr
{
public:
    CBstr() = default;
    explicit CBstr(BSTR text) : m_text(text) {}
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    ~CBstr() { SysFreeString(m_text); }

    BSTR Get() const { return m_text; }
    // The address to receive a new BSTR into, after freeing the one held.
    BSTR* Receive()
    {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    BSTR Release()
    {
        BSTR text = m_text;
        m_text = nullptr;
        return text;
    }

private:
    BSTR m_text = nullptr;
};
