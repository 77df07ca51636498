/*
 * Answers description queries by walking runs of entries in one image. A parent handle is first
 * turned into the index where its list starts, the walk tests entries from there, and the handles
 * it yields can be passed back in to read a value or go a level deeper. Value lists and the
 * feature index are built on first need inside const methods, under m_lock. Some methods call
 * others while holding that lock, so it has to be one that the same thread can enter again.
 */
#include "framework/description/CDeviceDescription_PlugIn_bin.h"

#include "platform/errors.h"
#include "platform/sync.h"

#include <cstring>
#include <utility>

namespace Zqpf {

namespace {

constexpr std::string_view kFeatureKeyword = "*Feature:";

// The list handed out when nothing matches.
const char* const kEmptyList[1] = {nullptr};

} // namespace

CDeviceDescription_PlugIn_bin::CDeviceDescription_PlugIn_bin(CDxdImage image) : m_image(std::move(image)) {}

CDeviceDescription_PlugIn_bin::~CDeviceDescription_PlugIn_bin() = default;

// Turns a parent into a start index, where 0 means no list and has to be tested before walking. It
// reads only the image, so it needs no lock.
DWORD CDeviceDescription_PlugIn_bin::ListStart(const CDxdEntryHandle* parent) const
{
    if (!parent) return 1;
    if (parent->index == 0) return 0;
    return m_image.GetEntry(parent->index).block;
}

bool CDeviceDescription_PlugIn_bin::KeywordMatches(DWORD entry, std::string_view keyword, bool prefix) const
{
    const std::string_view k = m_image.GetStringView(m_image.GetEntry(entry).keyword);
    // substr clamps to the length of k, so an entry keyword shorter than the given text compares
    // unequal instead of being read past its end. With the prefix flag "*Page" matches
    // "*PageSize:", without it only "*Page" does.
    return prefix ? k.substr(0, keyword.size()) == keyword : k == keyword;
}

// Every walk below: from the list's start, entry by entry, until the entry after the current
// one is a list end (an empty list's start is one already). The image reads entries beyond its
// table as list ends, so no walk can leave it.

HRESULT CDeviceDescription_PlugIn_bin::FindEntries(const CDxdEntryHandle* parent, const char* keyword,
                                                   std::list<CDxdEntryHandle>* out) const
{
    if (!keyword || !out) return E_FAIL;
    if (!*keyword) return E_INVALIDARG;
    const std::string_view k(keyword);
    const WORD hash = CDxdImage::HashString(k);
    CCriticalSection2Guard lock(m_lock);
    const DWORD start = ListStart(parent);
    // A parent without a list counts as a list with no matches here, whereas FindEntry reports
    // E_INVALIDARG for it.
    if (start == 0) return S_OK;
    for (DWORD i = start; !m_image.IsListEnd(i); ++i) {
        const CDxdImage::CEntry& e = m_image.GetEntry(i);
        if (e.keywordHash == hash && m_image.GetStringView(e.keyword) == k) out->push_back({0, i});
    }
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn_bin::GetValues(const CDxdEntryHandle* parent, std::list<std::string>* out,
                                                 const char* keyword, bool prefix) const
{
    if (!keyword || !out) return E_FAIL;
    if (!*keyword) return E_INVALIDARG;
    const std::string_view k(keyword);
    CCriticalSection2Guard lock(m_lock);
    const DWORD start = ListStart(parent);
    if (start == 0) return S_OK;
    for (DWORD i = start; !m_image.IsListEnd(i); ++i) {
        // The text is copied into a string of the caller's, so the result does not depend on the
        // life of the description.
        if (KeywordMatches(i, k, prefix)) out->emplace_back(m_image.GetValueView(i));
    }
    return S_OK;
}

DWORD CDeviceDescription_PlugIn_bin::FindValues(const CDxdEntryHandle* parent,
                                                std::unique_ptr<const char*[]>* out, const char* keyword,
                                                bool prefix) const
{
    if (!keyword) return 0;
    const std::string_view k(keyword);
    CCriticalSection2Guard lock(m_lock);
    const DWORD start = ListStart(parent);
    if (start == 0) return 0;
    DWORD count = 0;
    // The first pass only counts, so that the array can be allocated at its exact size.
    for (DWORD i = start; !m_image.IsListEnd(i); ++i) {
        if (KeywordMatches(i, k, prefix)) ++count;
    }
    // A null out turns the call into a pure count.
    if (count == 0 || !out) return count;
    // One slot more than the matches holds the terminating null: 3 matches take 4 slots, with
    // values[3] null. The slots point at the image's own strings, so the caller owns the array but
    // not the texts.
    auto values = std::make_unique<const char*[]>(count + 1);
    DWORD n = 0;
    for (DWORD i = start; !m_image.IsListEnd(i); ++i) {
        if (KeywordMatches(i, k, prefix)) values[n++] = m_image.GetValue(i);
    }
    values[n] = nullptr;
    *out = std::move(values);
    return count;
}

HRESULT CDeviceDescription_PlugIn_bin::GetValuesCached(const CDxdEntryHandle* parent, ValueList* out,
                                                       DWORD* count, const char* keyword, bool prefix) const
{
    if (!keyword || !out || !count) return E_FAIL;
    // Held from the lookup to the insertion, so two threads asking for the same list cannot both
    // build it. FindValues enters the lock again below.
    CCriticalSection2Guard lock(m_lock);
    const DWORD start = ListStart(parent);
    if (start != 0) {
        // The list's first entry, the flag, then the keyword: the digits end at the first '%'
        // and the flag is one of two fixed words, so every keyword, whatever its bytes, has a
        // key of its own.
        std::string key = std::to_string(start);
        // The key uses the start index, not the parent's, so parents that share a block share the
        // cached list. A null parent with the exact keyword "*PageSize:" gives
        // "1%%false%%*PageSize:".
        key += prefix ? "%%true%%" : "%%false%%";
        key += keyword;
        const auto found = m_valueLists.find(key);
        if (found != m_valueLists.end()) {
            *out = found->second.values.get();
            *count = found->second.count;
            return S_OK;
        }
        CCachedList list;
        list.count = FindValues(parent, &list.values, keyword, prefix);
        // Only lists with matches are stored. A query that finds nothing walks the list again each
        // time and gets the shared empty list, so such keywords do not make the map grow.
        if (list.count != 0) {
            // Moving the list hands over the array without relocating it, and entries are not
            // removed while the description lives. The pointer given out therefore stays valid
            // when later queries add more lists.
            const auto added = m_valueLists.emplace(std::move(key), std::move(list)).first;
            *out = added->second.values.get();
            *count = added->second.count;
            return S_OK;
        }
    }
    *out = kEmptyList;
    *count = 0;
    return S_OK;
}

DWORD CDeviceDescription_PlugIn_bin::GetFirstChildIndex(const CDxdEntryHandle* parent) const
{
    // For an empty block this is the index of its list end, so a caller has to test the entry
    // before using it. GetFirstChild makes that test itself.
    return ListStart(parent);
}

HRESULT CDeviceDescription_PlugIn_bin::FindEntryByValue(const CDxdEntryHandle* parent, CDxdEntryHandle* out,
                                                        const char* keyword, const char* value) const
{
    if (!out || !keyword || !value) return E_FAIL;
    if (!*keyword) return E_INVALIDARG;
    const std::string_view k(keyword);
    const std::string_view v(value);
    CCriticalSection2Guard lock(m_lock);
    if (k == kFeatureKeyword) {
        // Features are found at the top level whatever the parent.
        if (!m_featuresBuilt) {
            const WORD hash = CDxdImage::HashString(kFeatureKeyword);
            // Starts at 1, the top-level list, because the index serves lookups under every
            // parent.
            for (DWORD i = 1; !m_image.IsListEnd(i); ++i) {
                const CDxdImage::CEntry& e = m_image.GetEntry(i);
                if (e.keywordHash == hash && m_image.GetStringView(e.keyword) == kFeatureKeyword)
                    m_features.emplace(m_image.GetStringView(e.value), i); // the first of a name wins
            }
            // A flag of its own, not a test for an empty map, lets a description without features
            // be walked once and not on every lookup.
            m_featuresBuilt = true;
        }
        // v views the caller's text and is used only for the search; the keys stored in the map
        // view the image's strings, which last as long as the map.
        const auto found = m_features.find(v);
        if (found == m_features.end()) return E_FAIL;
        *out = {0, found->second};
        return S_OK;
    }
    const DWORD start = ListStart(parent);
    if (start == 0) return E_INVALIDARG;
    const WORD keywordHash = CDxdImage::HashString(k);
    const WORD valueHash = CDxdImage::HashString(v);
    for (DWORD i = start; !m_image.IsListEnd(i); ++i) {
        const CDxdImage::CEntry& e = m_image.GetEntry(i);
        // Both hashes have to agree before a text is read. Different texts can share a 16-bit
        // hash, so the text comparisons still decide.
        if (e.valueHash == valueHash && e.keywordHash == keywordHash && m_image.GetStringView(e.value) == v &&
            m_image.GetStringView(e.keyword) == k) {
            *out = {0, i};
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT CDeviceDescription_PlugIn_bin::FindEntry(const CDxdEntryHandle* parent, CDxdEntryHandle* out,
                                                 const char* keyword, DWORD n) const
{
    if (!out || !keyword) return E_FAIL;
    if (!*keyword) return E_INVALIDARG;
    const std::string_view k(keyword);
    const WORD hash = CDxdImage::HashString(k);
    CCriticalSection2Guard lock(m_lock);
    const DWORD start = ListStart(parent);
    if (start == 0) return E_INVALIDARG;
    DWORD seen = 0;
    for (DWORD i = start; !m_image.IsListEnd(i); ++i) {
        const CDxdImage::CEntry& e = m_image.GetEntry(i);
        // seen++ stands last in the chain, so it runs only for entries whose keyword matches. With
        // keywords A, B, A and n = 1, the first A raises seen to 1, B leaves it alone, and the
        // second A is returned.
        if (e.keywordHash == hash && m_image.GetStringView(e.keyword) == k && seen++ == n) {
            *out = {0, i};
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

const char* CDeviceDescription_PlugIn_bin::GetValueByIndex(DWORD index) const
{
    // Leaves index 0 and indexes beyond the table to the image, so these give an empty text where
    // GetEntryValue gives null.
    return m_image.GetValue(index);
}

const char* CDeviceDescription_PlugIn_bin::GetEntryValue(const CDxdEntryHandle* entry) const
{
    // Entry 0 is included in the count, so with a count of 5 the valid indexes are 1 to 4.
    if (!entry || entry->index == 0 || entry->index >= m_image.GetEntryCount()) return nullptr;
    return m_image.GetValue(entry->index);
}

HRESULT CDeviceDescription_PlugIn_bin::GetValueAndLength(const CDxdEntryHandle* entry, const char** value,
                                                         DWORD* length) const
{
    if (!entry || !value) return E_FAIL;
    CCriticalSection2Guard lock(m_lock);
    // Tested before anything is written, which keeps both outputs untouched on failure.
    if (entry->index == 0 || entry->index >= m_image.GetEntryCount()) return E_INVALIDARG;
    const DWORD string = m_image.GetEntry(entry->index).value;
    *value = m_image.GetString(string);
    // The added 1 is the NUL, so "abc" reports 4.
    if (length) *length = m_image.GetStringLength(string) + 1;
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn_bin::GetNthValue(const CDxdEntryHandle* parent, const char** value,
                                                   DWORD* length, const char* keyword, DWORD n) const
{
    if (!value || !keyword || !*keyword) return E_INVALIDARG;
    CCriticalSection2Guard lock(m_lock);
    CDxdEntryHandle found;
    // The arguments were checked above, so a failure here means that the parent has no list or too
    // few matches. On success the index comes from a walk inside the table, so the call below
    // accepts it.
    const HRESULT hr = FindEntry(parent, &found, keyword, n);
    if (hr != S_OK) return hr;
    return GetValueAndLength(&found, value, length);
}

bool CDeviceDescription_PlugIn_bin::GetTopLevel(CDxdEntryHandle* out) const
{
    // Gives index 1 without looking at the entry, so the handle may name a list end when the top
    // level is empty.
    if (out) *out = {0, 1};
    return true;
}

bool CDeviceDescription_PlugIn_bin::GetFirstChild(const CDxdEntryHandle* parent, CDxdEntryHandle* out) const
{
    if (!out) return false;
    if (!parent) return GetTopLevel(out);
    const DWORD start = ListStart(parent);
    // The second test turns an empty block into false, so a true result for a non-null parent
    // names a real entry.
    if (start == 0 || m_image.IsListEnd(start)) return false;
    *out = {0, start};
    return true;
}

} // namespace Zqpf
