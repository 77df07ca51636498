/*
 * Answers feature attribute lookups from one map per cached keyword and turns to the device
 * description on a miss. Lookup drives the rest: it points the cache at the description, tries
 * Find, asks the description unlocked, and files the answer through Add if the cache still belongs
 * to that description. The maps hold borrowed text pointers, so the stored serial decides whether
 * their entries may be used.
 */
#include "framework/settings/CAttributeCache_Singleton.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/CCriticalSection2.h"

#include "platform/errors.h"
#include "platform/reset.h"

#include <memory>

namespace Zqpf {

namespace {

// Must admit a thread that already owns it: Lookup holds it while GetInstance, SetDescription and
// Find each take it again.
CCriticalSection2 g_lock;
std::unique_ptr<CAttributeCache_Singleton> g_instance;

} // namespace

void ResetAttributeCache()
{
    CCriticalSection2Guard hold(g_lock);
    if (!g_instance) return;
    g_instance->m_description = 0;
    for (auto& map : g_instance->m_maps) map.clear();
}

namespace {
// The comma expression registers the hook during static initialisation and then yields true as the
// constant's value.
const bool kRegistered = (PlvAddResetHook(&ResetAttributeCache), true);
} // namespace

CAttributeCache_Singleton& CAttributeCache_Singleton::GetInstance()
{
    CCriticalSection2Guard hold(g_lock);
    if (!g_instance) g_instance.reset(new CAttributeCache_Singleton());
    return *g_instance;
}

const char* CAttributeCache_Singleton::Lookup(const CDeviceDescription_PlugIn* description,
                                              DWORD featureIndex, const char* keyword)
{
    if (!description || !keyword) return nullptr;
    {
        CCriticalSection2Guard hold(g_lock);
        CAttributeCache_Singleton& cache = GetInstance();
        cache.SetDescription(description);
        // The text belongs to the description, not to the map, so the pointer outlives both the
        // lock and a later clearing of the cache.
        if (const char* cached = cache.Find(featureIndex, keyword)) return cached;
    }
    // The description takes its own lock: it is asked with the cache's lock released, so that
    // neither lock is ever held while the other is taken.
    const CDxdEntryHandle feature{0, featureIndex};
    const char* value = nullptr;
    if (description->GetNthValue(&feature, &value, nullptr, keyword, 0) != S_OK || !value) return nullptr;
    CCriticalSection2Guard hold(g_lock);
    CAttributeCache_Singleton& cache = GetInstance();
    // Another description may have been handed to the cache meanwhile (tests make several);
    // the value is kept only for the one it came from.
    if (cache.m_description == description->GetInstanceSerial()) cache.Add(featureIndex, keyword, value);
    return value;
}

CAttributeCache_Singleton::~CAttributeCache_Singleton() = default;

// Keywords match exactly, colon included: "*DataType:" gives 5, "*DataType" gives -1. A result
// must stay below the size of m_maps, since Add and Find index with it after ruling out only
// negatives.
int CAttributeCache_Singleton::MapOf(std::string_view keyword)
{
    if (keyword == "*OEMDataType:") return 0;
    if (keyword == "*Featuretype:") return 1;
    if (keyword == "*GPDKeywordMap:" || keyword == "*PPDKeywordMap:") return 2;
    if (keyword == "*InputType:") return 3;
    if (keyword == "*Security:") return 4;
    if (keyword == "*DataType:") return 5;
    if (keyword == "*FeatureProperty:") return 6;
    return -1;
}

void CAttributeCache_Singleton::Add(DWORD featureIndex, const char* keyword, const char* value)
{
    if (!keyword || !value) return;
    CCriticalSection2Guard hold(g_lock);
    const int map = MapOf(keyword);
    if (map >= 0) m_maps[static_cast<size_t>(map)].emplace(featureIndex, value);
}

const char* CAttributeCache_Singleton::Find(DWORD featureIndex, const char* keyword) const
{
    if (!keyword) return nullptr;
    CCriticalSection2Guard hold(g_lock);
    const int map = MapOf(keyword);
    if (map < 0) return nullptr;
    const auto& values = m_maps[static_cast<size_t>(map)];
    const auto found = values.find(featureIndex);
    return found == values.end() ? nullptr : found->second;
}

void CAttributeCache_Singleton::SetDescription(const CDeviceDescription_PlugIn* description)
{
    CCriticalSection2Guard hold(g_lock);
    const UINT64 serial = description ? description->GetInstanceSerial() : 0;
    // The same serial again keeps the entries, which lets Lookup call this every time.
    if (serial == m_description) return;
    m_description = serial;
    for (auto& map : m_maps) map.clear();
}

} // namespace Zqpf
