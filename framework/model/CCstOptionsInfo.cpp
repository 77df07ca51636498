/*
 * Collects option levels with their message texts, one record per option, found by linear search.
 * Add serves rules of equal standing and keeps the strongest; Merge lays a second list over this
 * one. In both, level and text change together, so a shown message belongs to the rule that set
 * the level.
 */
#include "framework/model/CCstOptionsInfo.h"

#include "framework/model/cst_levels.h"

#include <algorithm>

namespace Zqpf {

CCstOptionsInfo::CCstOptionsInfo() = default;

CCstOptionsInfo::~CCstOptionsInfo() = default;

const std::vector<CCstOptionsInfo::COption>& CCstOptionsInfo::GetList() const
{
    return m_list;
}

void CCstOptionsInfo::Add(const std::string& option, INT level, const std::string& text)
{
    for (COption& record : m_list) {
        if (record.option != option) continue;
        // The strict comparison lets the first of two equal levels keep its text.
        if (record.level < level) {
            record.level = level;
            record.text = text;
        }
        return;
    }
    m_list.push_back({option, level, text});
}

void CCstOptionsInfo::Merge(const CCstOptionsInfo& other)
{
    std::vector<COption> added;
    for (const COption& theirs : other.m_list) {
        const auto mine = std::find_if(m_list.begin(), m_list.end(),
                                       [&](const COption& r) { return r.option == theirs.option; });
        if (mine == m_list.end()) {
            added.push_back(theirs);
        } else if (theirs.level >= kCstLevelRefusing || mine->level < kCstLevelRefusing) {
            // Replacement can lower a level: 10 merged with 7 becomes 7, with the text that came
            // with the 7.
            mine->level = theirs.level;
            mine->text = theirs.text;
        }
    }
    m_list.insert(m_list.end(), added.begin(), added.end());
}

} // namespace Zqpf
