#pragma once
// The device description over its compiled image.
//
// CDeviceDescription_PlugIn_bin owns one CDxdImage and answers every query of the framework
// from it, for the life of the process. It keeps two caches that only grow: the value lists of
// GetValuesCached per (list, keyword, prefix flag), and the index of the top-level features by
// name, so that repeated list queries cost one map lookup and feature lookups are constant-time.
//
// The list of a parent: for a null parent the top-level list (from entry 1); for a handle with
// index 0 none; else the list that the parent entry's block field points at (0: none). A list
// whose first entry is a list end is empty; a list runs from its first entry to the entry before
// the next list end.
//
// Lookups by keyword (FindEntries, FindEntry, FindEntryByValue) compare the 16-bit hashes of the
// image first and the texts only when the hashes agree; the image guarantees that stored hashes
// match their strings.
//
// Threads: the lookups that walk lists or fill the caches hold the object's critical section
// (FindEntries, GetValues, GetValuesCached, FindValues, FindEntryByValue, FindEntry,
// GetValueAndLength, GetNthValue); GetValueByIndex, GetEntryValue, GetFirstChildIndex,
// GetTopLevel and GetFirstChild read the immutable image without it. Any number of threads may
// query at once.

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CDxdImage.h"
#include "framework/foundation/CCriticalSection2.h"

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace Zqpf {

class CDeviceDescription_PlugIn_bin : public CDeviceDescription_PlugIn
{
public:
    // Takes over `image`.
    explicit CDeviceDescription_PlugIn_bin(CDxdImage image);
    // Frees the value lists, the feature index and the image.
    ~CDeviceDescription_PlugIn_bin() override;

    // S_OK, also when nothing matches.
    HRESULT FindEntries(const CDxdEntryHandle* parent, const char* keyword,
                        std::list<CDxdEntryHandle>* out) const override;
    // Compares the texts only (no hashes). S_OK, also when nothing matches.
    HRESULT GetValues(const CDxdEntryHandle* parent, std::list<std::string>* out, const char* keyword,
                      bool prefix) const override;
    // E_FAIL when `keyword`, `out` or `count` is null. Else S_OK: the cached list of the
    // (list, keyword, prefix flag), built by FindValues on first need; when nothing matches, or
    // the parent has no list, an empty list (holding only the terminating null) and count 0. The
    // empty keyword is not refused: with the prefix flag it matches every entry.
    HRESULT GetValuesCached(const CDxdEntryHandle* parent, ValueList* out, DWORD* count, const char* keyword,
                            bool prefix) const override;
    DWORD GetFirstChildIndex(const CDxdEntryHandle* parent) const override;
    // E_FAIL when `out`, `keyword` or `value` is null; E_INVALIDARG for an empty keyword.
    // "*Feature:" is looked up among the top-level features whatever the parent (the first
    // feature of a name wins): S_OK, or E_FAIL when there is no such feature. Any other keyword:
    // the first entry of the list with both texts equal: S_OK, or E_INVALIDARG.
    HRESULT FindEntryByValue(const CDxdEntryHandle* parent, CDxdEntryHandle* out, const char* keyword,
                             const char* value) const override;
    // E_FAIL when `out` or `keyword` is null; E_INVALIDARG for an empty keyword or when the list
    // holds fewer than n + 1 such entries.
    HRESULT FindEntry(const CDxdEntryHandle* parent, CDxdEntryHandle* out, const char* keyword,
                      DWORD n) const override;
    // The value of entry `index`: never null; the empty text for entry 0, list ends and indexes
    // beyond the table.
    const char* GetValueByIndex(DWORD index) const override;
    // The value of `entry`; null when `entry` is null, has index 0 or lies beyond the table.
    const char* GetEntryValue(const CDxdEntryHandle* entry) const override;
    // S_OK with the value and its length plus one (the bytes with the NUL) in *length (which
    // may be null); E_FAIL when `entry` or `value` is null; E_INVALIDARG, outputs untouched, for
    // index 0 or an index beyond the table.
    HRESULT GetValueAndLength(const CDxdEntryHandle* entry, const char** value, DWORD* length) const override;
    // E_INVALIDARG when `value` or `keyword` is null or the keyword is empty; else FindEntry and
    // GetValueAndLength, with FindEntry's result (outputs untouched when it fails).
    HRESULT GetNthValue(const CDxdEntryHandle* parent, const char** value, DWORD* length, const char* keyword,
                        DWORD n) const override;

    // Operations of the compiled description.
    //
    // The number of entries of `parent`'s list whose keyword matches; when it is not 0 and `out`
    // is not null, *out gets a new null-terminated list of their values in list order (owned by
    // the caller). 0, *out untouched, when `keyword` is null.
    virtual DWORD FindValues(const CDxdEntryHandle* parent, std::unique_ptr<const char*[]>* out,
                             const char* keyword, bool prefix) const;
    // The handle of the top-level list's first entry (index 1); always true.
    virtual bool GetTopLevel(CDxdEntryHandle* out) const;
    // The first entry of `parent`'s block into *out (the top level for a null parent, as
    // GetTopLevel). False, *out untouched, when `out` is null or the parent has index 0, no
    // block or an empty block.
    virtual bool GetFirstChild(const CDxdEntryHandle* parent, CDxdEntryHandle* out) const;

    // The image, for readers that walk it themselves (through its accessors).
    const CDxdImage& GetImage() const { return m_image; }

private:
    struct CCachedList
    {
        std::unique_ptr<const char*[]> values;
        DWORD count = 0;
    };

    // The first entry of `parent`'s list, 0 for none.
    DWORD ListStart(const CDxdEntryHandle* parent) const;
    bool KeywordMatches(DWORD entry, std::string_view keyword, bool prefix) const;

    CDxdImage m_image;
    mutable std::map<std::string, CCachedList> m_valueLists;
    mutable std::unordered_map<std::string_view, DWORD> m_features; // views into the image
    mutable bool m_featuresBuilt = false;
    mutable CCriticalSection2 m_lock;
};

} // namespace Zqpf
