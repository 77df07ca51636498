#pragma once
// CCstFeaturesInfo: the constraint levels of whole features, as the controls show them
// (dimmed, hidden, marked).
//
// At most one record per feature, in the order the features were first added. A level is an
// action value of the constraint rules (see ICstHandler.h). The caller creates the record
// empty and has the constraint handler fill it (ICstHandler::GetFeatureConstraints); the
// handler also keeps two of its own. Used on one thread.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class CCstFeaturesInfo
{
public:
    struct CFeatureLevel
    {
        std::string feature;
        INT level = 0;

        friend bool operator==(const CFeatureLevel&, const CFeatureLevel&) = default;
    };

    CCstFeaturesInfo();
    virtual ~CCstFeaturesInfo();

    virtual const std::vector<CFeatureLevel>& GetList() const;
    // A listed feature keeps the higher of its level and this one; another is appended.
    virtual void Add(const std::string& feature, INT level);
    // As CCstOptionsInfo::Merge: the other level replaces this one unless it is below 6 while
    // this one is 6 or more; features only `other` lists are appended afterwards, in its order.
    virtual void Merge(const CCstFeaturesInfo& other);
    // Removes every record.
    virtual void Clear();

    // The level of `feature`; 0 when it is not listed.
    INT GetLevel(const std::string& feature) const;

private:
    std::vector<CFeatureLevel> m_list;
};

} // namespace Zqpf
