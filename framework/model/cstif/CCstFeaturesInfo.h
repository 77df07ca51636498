#pragma once
// CCstFeaturesInfo: the constraint levels of whole features (at most one record per feature,
// in the order first added), as the constraint handler reports them for dimming and hiding
// controls. A level is a rule action value.
//
// Lives in the settings model's layer because the data-manager facade hands it through; the
// constraint engine fills it. One thread at a time.

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

struct CCstFeatureLevel
{
    std::string feature;
    INT level = 0;

    friend bool operator==(const CCstFeatureLevel&, const CCstFeatureLevel&) = default;
};

class CCstFeaturesInfo
{
public:
    CCstFeaturesInfo() = default;
    virtual ~CCstFeaturesInfo() = default;

    virtual const std::list<CCstFeatureLevel>& GetList() const { return m_list; }
    // A listed feature keeps the larger of its level and `level`; a feature not listed is
    // appended.
    virtual void Add(const std::string& feature, INT level);
    // For each record of `other` in order: a feature listed here takes the other's level when
    // that is 6 or more, keeps its own when its own is 6 or more, and takes the other's
    // otherwise. Features not listed here are appended afterwards, in the other's order. (The
    // handler merges its forced rules' levels into its normal rules' this way: a forced level
    // replaces a normal one, except that a forced level below 6 never replaces a normal one of
    // 6 or more.)
    virtual void Merge(const CCstFeaturesInfo& other);
    virtual void Clear() { m_list.clear(); }

private:
    std::list<CCstFeatureLevel> m_list;
};

} // namespace Zqpf
