#pragma once
// The device description as the framework queries it.
//
// CDeviceDescription_PlugIn is the base of every description object: it keeps the folder of the
// description's first file and the description's stamp, splits list values, and declares the
// queries, which here answer nothing (CDeviceDescription_PlugIn_bin answers them over a
// compiled image). Callers usually reach a description through CDXDAccess.
//
// Queries name entries by CDxdEntryHandle; a null parent means the top level. Keywords are
// compared byte for byte, with case; they include the leading '*' and the trailing ':'. A set
// prefix flag means an entry's keyword only has to begin with the given text. Value texts handed
// out are the description's own strings: they stay valid and unchanged for the life of the
// description and must not be freed. Queries never throw. Results: S_OK; E_FAIL for a missing
// pointer argument; E_INVALIDARG for an empty keyword and where said below. A query that finds
// nothing leaves its out handle untouched; list outputs are appended to, never cleared.
//
// The virtual operations keep their declaration order.

#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn
{
public:
    // A null-terminated list of value texts.
    using ValueList = const char* const*;

    CDeviceDescription_PlugIn();
    CDeviceDescription_PlugIn(const CDeviceDescription_PlugIn&) = delete;
    CDeviceDescription_PlugIn& operator=(const CDeviceDescription_PlugIn&) = delete;

    virtual ~CDeviceDescription_PlugIn();

    // Appends to *out a handle of every entry of `parent`'s list whose keyword is `keyword`, in
    // list order. Here: E_FAIL.
    virtual HRESULT FindEntries(const CDxdEntryHandle* parent, const char* keyword,
                                std::list<CDxdEntryHandle>* out) const;
    // Appends to *out the value of every entry of `parent`'s list whose keyword matches, in list
    // order. Here: E_FAIL.
    virtual HRESULT GetValues(const CDxdEntryHandle* parent, std::list<std::string>* out, const char* keyword,
                              bool prefix) const;
    // The values of the matching entries of `parent`'s list as a null-terminated list in *out
    // with their number in *count; the list is owned by the description and the same list is
    // handed out for the same (list, keyword, prefix flag). Here: E_FAIL.
    virtual HRESULT GetValuesCached(const CDxdEntryHandle* parent, ValueList* out, DWORD* count,
                                    const char* keyword, bool prefix) const;
    // The index of the first entry of `parent`'s block: 1 for a null parent, 0 without a block.
    // Here: 0.
    virtual DWORD GetFirstChildIndex(const CDxdEntryHandle* parent) const;
    // The first entry of `parent`'s list with `keyword` and the value `value`, into *out. Here:
    // E_FAIL.
    virtual HRESULT FindEntryByValue(const CDxdEntryHandle* parent, CDxdEntryHandle* out, const char* keyword,
                                     const char* value) const;
    // The n-th (from 0) entry of `parent`'s list with `keyword`, into *out. Here: E_FAIL.
    virtual HRESULT FindEntry(const CDxdEntryHandle* parent, CDxdEntryHandle* out, const char* keyword,
                              DWORD n) const;
    // The value text of entry `index`. Here: null.
    virtual const char* GetValueByIndex(DWORD index) const;
    // The value text of `entry`. Here: null.
    virtual const char* GetEntryValue(const CDxdEntryHandle* entry) const;
    // The value text of `entry` and its length with the NUL. Here: E_FAIL.
    virtual HRESULT GetValueAndLength(const CDxdEntryHandle* entry, const char** value, DWORD* length) const;
    // The value text and length (with the NUL) of the n-th entry of `parent`'s list with
    // `keyword`. Here: E_FAIL.
    virtual HRESULT GetNthValue(const CDxdEntryHandle* parent, const char** value, DWORD* length,
                                const char* keyword, DWORD n) const;
    // Splits a list value at "(", "," and ")" and appends the pieces to *out: from the start,
    // while the position lies inside the text, spaces and line feeds are skipped; the piece runs
    // from there to the next delimiter (or the end); a piece holding anything besides spaces and
    // line feeds is appended without its trailing spaces and line feeds, else the delimiter
    // itself is appended; the position moves past the delimiter. So "LIST(A, B)" gives "LIST",
    // "A", "B" and "A,,B" gives "A", ",", "B". False, with nothing appended, when `text` or `out`
    // is null; else true.
    virtual bool SplitList(const char* text, std::list<std::string>* out) const;
    virtual void SetStamp(DWORD stamp);
    // The stamp given by SetStamp, 0 before.
    virtual DWORD GetStamp() const;
    // Keeps the folder of `path`: the path up to and including its last backslash. A path
    // without a backslash (or null) leaves the folder unchanged.
    virtual void SetDescriptionFolder(LPCWSTR path);
    // The folder kept by SetDescriptionFolder, empty before.
    virtual std::u16string GetDescriptionFolder() const;

    // A number that no other description object of the process has had or will have, so
    // process-wide caches keyed by entry index can tell two descriptions apart even when one is
    // made at the address of another that was freed.
    UINT64 GetInstanceSerial() const { return m_serial; }

private:
    std::u16string m_folder;
    DWORD m_stamp = 0;
    UINT64 m_serial;
};

} // namespace Zqpf
