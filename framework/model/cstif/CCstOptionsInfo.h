#pragma once
// CCstOptionsInfo: the constraint levels of the options of one feature, as the constraint
// handler reports them (at most one record per option, in the order first added). A level is
// a rule action value; 5 (marked) on an option means that a rule hides it from the user, and
// the message text is the one of the rule that gave the level.
//
// Lives in the settings model's layer because the model's option checks read it; the
// constraint engine fills it. One thread at a time.

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

struct CCstOptionLevel
{
    std::string option;
    INT level = 0;
    std::string text;

    friend bool operator==(const CCstOptionLevel&, const CCstOptionLevel&) = default;
};

class CCstOptionsInfo
{
public:
    CCstOptionsInfo() = default;
    virtual ~CCstOptionsInfo() = default;

    virtual const std::list<CCstOptionLevel>& GetList() const { return m_list; }
    // A listed option takes the level and text when its level is lower; an equal or higher
    // level stays. An option not listed is appended.
    virtual void Add(const std::string& option, INT level, const std::string& text);
    // Merges the other information into this one (see CCstFeaturesInfo::Merge); a record that
    // takes the other's level takes its text too.
    virtual void Merge(const CCstOptionsInfo& other);

private:
    std::list<CCstOptionLevel> m_list;
};

} // namespace Zqpf
