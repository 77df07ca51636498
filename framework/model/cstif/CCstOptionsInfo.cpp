/*
 * Collects option levels together with the text that explains each one. Both Add and Merge look
 * the option up first, and whenever they replace a level they replace its text in the same step,
 * so the two stay paired.
 */
#include "framework/model/cstif/CCstOptionsInfo.h"

#include <algorithm>

namespace Zqpf {

namespace {

// The level at which a merged level decides over the one it meets (see Merge).
constexpr INT kStrongLevel = 6;

} // namespace

void CCstOptionsInfo::Add(const std::string& option, INT level, const std::string& text)
{
    const auto found = std::find_if(m_list.begin(), m_list.end(),
                                    [&](const CCstOptionLevel& record) { return record.option == option; });
    if (found == m_list.end()) {
        m_list.push_back({option, level, text});
    } else if (found->level < level) {
        // Reached only for a strictly higher level, so among equal levels the first text stays.
        found->level = level;
        found->text = text;
    }
}

void CCstOptionsInfo::Merge(const CCstOptionsInfo& other)
{
    std::list<CCstOptionLevel> added;
    for (const CCstOptionLevel& record : other.GetList()) {
        const auto found = std::find_if(m_list.begin(), m_list.end(), [&](const CCstOptionLevel& mine) {
            return mine.option == record.option;
        });
        if (found == m_list.end()) {
            added.push_back(record);
        } else if (record.level >= kStrongLevel || found->level < kStrongLevel) {
            found->level = record.level;
            // The text follows the level even when the level drops: 10 with "T4" meeting 7 with
            // "F1" ends as 7 with "F1".
            found->text = record.text;
        }
    }
    m_list.splice(m_list.end(), added);
}

} // namespace Zqpf
