/*
 * Runs a capability query through stored answers and the settings model, and keeps the results for
 * later queries. Answer tries the long-term copy first, then either a recent short-term entry or
 * Compute, depending on the pass. Refresh enters from the other side and rewrites a long-term copy
 * without a query. Derived classes supply Compute, the entry names and the element sizes; the
 * shared readers and writers here use those to decide what may be stored and what may be copied to
 * the caller.
 */
#include "framework/model/devcaps/CDevCaps.h"

#include "framework/foundation/text_helpers.h"
#include "framework/model/devcaps/CDevCapsCache.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devcaps.h"
#include "platform/errors.h"

#include <cstring>
#include <vector>

namespace Zqpf {

CDevCaps::CDevCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, DWORD returnCode)
    : m_manager(manager), m_cache(cache), m_returnCode(returnCode)
{
}

CDevCaps::~CDevCaps() = default;

bool CDevCaps::Answer(WORD cap, INT32 pass, void* output, DWORD outputSize, DWORD oldValue, DWORD* result)
{
    if (!result) return false;
    // In the bound pass this call may itself compute and store the user copy, in which case the
    // steps below are not reached.
    if (TryLongTerm(cap, output, outputSize, oldValue, result, pass)) return true;
    if (UsesStoredAnswers(pass)) {
        std::u16string name;
        // The cache pointer needs no test here because UsesStoredAnswers has already required one.
        // Failing in this branch, without computing, tells the caller that this pass has no
        // answer.
        if (!GetEntryName(cap, name) || !m_cache->IsUserEntryRecent(name)) return false;
        return ReadShortTerm(cap, output, outputSize, oldValue, result);
    }
    // Reached in the bound pass, and in the unbound pass by a class without a cache.
    if (!Compute(cap, output, outputSize, oldValue, result)) return false;
    if (m_cache) (void)StoreShortTerm(cap, output, *result);
    return true;
}

bool CDevCaps::Refresh(WORD cap, INT32 target, bool onlyWhenChanged)
{
    if (onlyWhenChanged && !IsChanged(cap, target)) return true;
    DWORD result = 0;
    return ComputeAndStoreLongTerm(cap, nullptr, 0, 0, &result, target);
}

DWORD CDevCaps::GetReturnCode()
{
    return m_returnCode;
}

bool CDevCaps::ComputeAndStoreLongTerm(WORD, void*, DWORD, DWORD, DWORD*, INT32)
{
    return false;
}

bool CDevCaps::GetEntryName(WORD, std::u16string&)
{
    return false;
}

DWORD CDevCaps::GetDataSize(WORD, DWORD)
{
    // A size of 0 marks a value answer: ReadEntry then reads the value alone, and the store
    // methods refuse a non-null buffer.
    return 0;
}

bool CDevCaps::ReadShortTerm(WORD cap, void* output, DWORD outputSize, DWORD, DWORD* result)
{
    std::u16string name;
    if (!m_cache || !GetEntryName(cap, name)) return false;
    return ReadEntry(true, cap, name, output, outputSize, result);
}

bool CDevCaps::TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                           INT32 pass)
{
    const bool isPaper = cap == DC_PAPERS || cap == DC_PAPERSIZE || cap == DC_PAPERNAMES;
    // A class that keeps no long-term copies gets false from the base store, which sends Answer on
    // to Compute.
    if (!UsesStoredAnswers(pass))
        return ComputeAndStoreLongTerm(cap, output, outputSize, oldValue, result, kUserTarget);
    std::u16string name;
    if (!GetLongTermName(cap, name)) return false;
    std::u16string userKey;
    // A user with a key is served from the user copy only. When that copy is out of date there is
    // no fall back to the printer copy; Answer goes on to the short-term entry.
    if (m_cache->GetUserKey(userKey)) {
        if (!m_cache->IsUserCopyCurrent(userKey, name, isPaper)) return false;
        return ReadEntry(true, cap, name, output, outputSize, result);
    }
    if (isPaper && !m_cache->IsPrinterFormsTimeCurrent()) return false;
    return ReadEntry(false, cap, name, output, outputSize, result);
}

bool CDevCaps::StoreShortTerm(WORD cap, const void* output, DWORD count)
{
    const DWORD size = GetDataSize(cap, count);
    if (!m_cache || (output && size == 0)) return false;
    std::u16string name;
    if (!GetEntryName(cap, name)) return false;
    // Only a list class asked without a buffer goes unstamped, as just the count is known then.
    // Classes with another return code are stamped either way.
    const bool stamp = !(m_returnCode == kListReturnCode && !output);
    return m_cache->WriteUserEntry(name, output, size, count, stamp);
}

bool CDevCaps::StoreLongTerm(WORD cap, const void* output, DWORD count, INT32 target)
{
    const DWORD size = GetDataSize(cap, count);
    if (!m_cache || (output && size == 0)) return false;
    std::u16string name;
    if (!GetLongTermName(cap, name)) return false;
    if (target == kPrinterTarget) {
        // A stamp without the data would pass old data off as new to every user.
        return m_cache->WritePrinterEntry(name, output, size, count, false) &&
               m_cache->StampPrinterEntry(name);
    }
    // The user copy is also stamped only after its write succeeded. Any target other than the two
    // constants stores nothing and gives false.
    if (target == kUserTarget) {
        if (!m_cache->WriteUserEntry(name, output, size, count, false)) return false;
        m_cache->StampUserCopy(name);
        return true;
    }
    return false;
}

bool CDevCaps::IsChanged(WORD, INT32)
{
    std::string option;
    return ReadOption("CapsOtherChanged", option) && option == "On";
}

bool CDevCaps::UsesStoredAnswers(INT32 pass)
{
    return pass == kUnboundPass && m_cache != nullptr;
}

bool CDevCaps::ReadOption(const char* feature, std::string& option)
{
    const char* text = nullptr;
    // A success code with a null text still counts as unreadable. `option` is assigned only on
    // success, so callers must test the return value first.
    if (!m_manager || m_manager->GetOptionFromDevmode(nullptr, 0, feature, &text) != S_OK || !text)
        return false;
    option = text;
    return true;
}

bool CDevCaps::GetLongTermName(WORD cap, std::u16string& name)
{
    if (!GetEntryName(cap, name)) return false;
    // Short-term entries and user copies are both user entries; the suffix keeps one from
    // overwriting the other.
    name += CDevCapsCache::kLongTermSuffix;
    return true;
}

bool CDevCaps::ReadEntry(bool userSide, WORD cap, const std::u16string& name, void* output, DWORD outputSize,
                         DWORD* result)
{
    if (!m_cache) return false;
    // The size of one element, held in 64 bits so that the product with the stored count below
    // cannot wrap.
    const UINT64 element = GetDataSize(cap, 1);
    DWORD value = 0;
    if (element == 0 || !output) {
        const bool ok = userSide ? m_cache->ReadUserEntry(name, nullptr, nullptr, &value)
                                 : m_cache->ReadPrinterEntry(name, nullptr, nullptr, &value);
        if (!ok) return false;
        *result = value;
        return true;
    }
    // The entry is read into a local buffer, so the caller's output stays untouched if the check
    // below rejects it. At least one byte is allocated so that data() points to real storage.
    std::vector<BYTE> data(outputSize > 0 ? outputSize : 1);
    DWORD size = outputSize;
    const bool ok = userSide ? m_cache->ReadUserEntry(name, data.data(), &size, &value)
                             : m_cache->ReadPrinterEntry(name, data.data(), &size, &value);
    // "Data" and "Result" are written one after the other without a lock: an entry whose data
    // does not hold exactly the stored count of elements is stale.
    if (!ok || size > outputSize || static_cast<UINT64>(size) != element * value) return false;
    if (size > 0) std::memcpy(output, data.data(), size);
    *result = value;
    return true;
}

bool CDevCaps::FillNameSlots(const std::vector<std::u16string>& names, size_t slotUnits, void* output,
                             DWORD outputSize)
{
    if (slotUnits == 0 || !output) return false;
    // The total is checked before the first write, so no partial list is left behind. For 3 names
    // in slots of 64 two-byte units, the need is 384 bytes.
    const UINT64 need = static_cast<UINT64>(names.size()) * slotUnits * sizeof(WCHAR);
    if (need > outputSize) return false;
    auto* out = static_cast<BYTE*>(output);
    for (size_t i = 0; i < names.size(); ++i) {
        std::u16string name = names[i];
        if (name.size() > slotUnits - 1) (void)TruncateString(name, static_cast<int>(slotUnits - 1), true);
        // This enforces the limit whatever TruncateString returned, so the copy stays inside the
        // slot and at least one NUL ends each name.
        if (name.size() > slotUnits - 1) name.resize(slotUnits - 1);
        std::vector<WCHAR> slot(slotUnits, u'\0');
        std::copy(name.begin(), name.end(), slot.begin());
        std::memcpy(out + i * slotUnits * sizeof(WCHAR), slot.data(), slotUnits * sizeof(WCHAR));
    }
    return true;
}

} // namespace Zqpf
