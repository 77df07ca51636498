/*
 * Keeps feature levels in a vector and finds a record by linear search on the exact name. Add and
 * Merge both look a name up before they append, which keeps one record per feature. They settle a
 * clash differently: Add takes the higher level, while Merge lets the other list win except where
 * that would weaken a refusal.
 */
#include "framework/model/CCstFeaturesInfo.h"

#include "framework/model/cst_levels.h"

#include <algorithm>

namespace Zqpf {

CCstFeaturesInfo::CCstFeaturesInfo() = default;

CCstFeaturesInfo::~CCstFeaturesInfo() = default;

const std::vector<CCstFeaturesInfo::CFeatureLevel>& CCstFeaturesInfo::GetList() const
{
    return m_list;
}

void CCstFeaturesInfo::Add(const std::string& feature, INT level)
{
    for (CFeatureLevel& record : m_list) {
        if (record.feature != feature) continue;
        record.level = std::max(record.level, level);
        return;
    }
    m_list.push_back({feature, level});
}

void CCstFeaturesInfo::Merge(const CCstFeaturesInfo& other)
{
    // `other` holds a feature at most once, so `added` needs no duplicate check of its own.
    std::vector<CFeatureLevel> added;
    for (const CFeatureLevel& theirs : other.m_list) {
        const auto mine = std::find_if(m_list.begin(), m_list.end(),
                                       [&](const CFeatureLevel& r) { return r.feature == theirs.feature; });
        if (mine == m_list.end()) {
            added.push_back(theirs);
        } else if (theirs.level >= kCstLevelRefusing || mine->level < kCstLevelRefusing) {
            // With the refusing limit at 6, 9 merged with 1 stays 9, but 10 merged with 7 becomes
            // 7 and 4 merged with 2 becomes 2.
            mine->level = theirs.level;
        }
    }
    m_list.insert(m_list.end(), added.begin(), added.end());
}

void CCstFeaturesInfo::Clear()
{
    m_list.clear();
}

INT CCstFeaturesInfo::GetLevel(const std::string& feature) const
{
    const auto found = std::find_if(m_list.begin(), m_list.end(),
                                    [&](const CFeatureLevel& r) { return r.feature == feature; });
    // A feature listed with level 0 gives the same answer as one not listed.
    return found == m_list.end() ? 0 : found->level;
}

} // namespace Zqpf
