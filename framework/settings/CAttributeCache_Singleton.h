#pragma once
// The process-wide cache of the few description attributes that the settings stores read for
// every feature when they lay out their values.
//
// Seven maps from a feature's "*Feature:" entry index to the value text of one attribute (a
// pointer into the description's own strings): "*OEMDataType:", "*Featuretype:", the keyword
// map ("*GPDKeywordMap:" and "*PPDKeywordMap:" share one map: a process serves one core),
// "*InputType:", "*Security:", "*DataType:" and "*FeatureProperty:". Other keywords are not
// cached. Keys are entry indexes alone, which holds because a process keeps one description;
// the cache remembers the description it was last handed (by its instance serial) and forgets
// every entry when handed another one (as tests do), so an index is never answered from a
// description that does not own it, even one made at a freed description's address.
//
// One instance, created on first use and destroyed at process exit; every operation runs under
// the cache's own process-wide critical section, which nothing else takes and which is never
// held while the description (which guards itself) is asked.

#include "platform/types.h"

#include <array>
#include <map>
#include <string_view>

namespace Zqpf {

class CDeviceDescription_PlugIn;

class CAttributeCache_Singleton
{
public:
    // The instance, created on the first call.
    static CAttributeCache_Singleton& GetInstance();

    // The feature's attribute `keyword`, from the cache or else from `description` (the first
    // child entry of the feature with that keyword, remembered when it is a cached keyword);
    // null when the feature has none (an absent attribute is looked up again next time) or an
    // argument is null. The cache is read and filled under its lock; the description is asked
    // between the two with the lock released (two threads may then both ask it, and the first
    // answer is kept).
    static const char* Lookup(const CDeviceDescription_PlugIn* description, DWORD featureIndex,
                              const char* keyword);

    virtual ~CAttributeCache_Singleton();
    // Files `value` under the feature in the map of `keyword`; an existing entry is kept, other
    // keywords and null values are ignored.
    virtual void Add(DWORD featureIndex, const char* keyword, const char* value);
    // The cached value, or null.
    virtual const char* Find(DWORD featureIndex, const char* keyword) const;

    // Makes `description` the one the cache answers for; another one than before empties it.
    void SetDescription(const CDeviceDescription_PlugIn* description);

private:
    CAttributeCache_Singleton() = default;
    // The map of a cached keyword, or -1.
    static int MapOf(std::string_view keyword);

    UINT64 m_description = 0; // instance serial, 0 for none
    std::array<std::map<DWORD, const char*>, 7> m_maps;

    friend void ResetAttributeCache();
};

} // namespace Zqpf
