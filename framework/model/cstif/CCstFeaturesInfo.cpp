/*
 * Keeps one level per feature by searching the list before each insertion. Add compares levels by
 * size, while Merge lets the incoming level win unless only the present one is strong, so a merge
 * can lower a level.
 */
#include "framework/model/cstif/CCstFeaturesInfo.h"

#include <algorithm>

namespace Zqpf {

namespace {

// The level at which a merged level decides over the one it meets (see Merge).
constexpr INT kStrongLevel = 6;

} // namespace

void CCstFeaturesInfo::Add(const std::string& feature, INT level)
{
    const auto found = std::find_if(m_list.begin(), m_list.end(), [&](const CCstFeatureLevel& record) {
        return record.feature == feature;
    });
    if (found != m_list.end()) {
        found->level = std::max(found->level, level);
    } else {
        m_list.push_back({feature, level});
    }
}

void CCstFeaturesInfo::Merge(const CCstFeaturesInfo& other)
{
    // New records wait here, so each incoming record is matched only against features listed
    // before the merge.
    std::list<CCstFeatureLevel> added;
    for (const CCstFeatureLevel& record : other.GetList()) {
        const auto found = std::find_if(m_list.begin(), m_list.end(), [&](const CCstFeatureLevel& mine) {
            return mine.feature == record.feature;
        });
        if (found == m_list.end()) {
            added.push_back(record);
        } else if (record.level >= kStrongLevel || found->level < kStrongLevel) {
            // Own 10 meeting 7 becomes 7, and own 2 meeting 1 becomes 1, but own 9 meeting 1 stays
            // 9.
            found->level = record.level;
        }
    }
    m_list.splice(m_list.end(), added);
}

} // namespace Zqpf
