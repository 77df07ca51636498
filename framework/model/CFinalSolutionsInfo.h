#pragma once
// CFinalSolutionsInfo: the result of a constraint-checked change, every (feature, option) pair
// that setting one feature brings about once all the rules that fire have been followed.
//
// At most one pair per feature, in the order the features were first set; a later pair of the
// same feature replaces the option in place. The flags are set by the pass over settings an
// administrator locked: a locked setting blocked the change and a warning is due; the blocked
// setting is an installable option; the pairs were replaced by a fallback that is to be
// written although the change failed (this one is a plain member: the pass and the actions
// that write the result read and set it directly). The caller creates the record empty, hands
// it to the handler, reads it and destroys it. Used on one thread.
//
// The record lives with the settings model because the model's own transfers create and read
// it as well as the constraint engine above it.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class CFinalSolutionsInfo
{
public:
    struct CSolution
    {
        std::string feature;
        std::string option;
        INT reserved = 0; // always 0

        friend bool operator==(const CSolution&, const CSolution&) = default;
    };

    CFinalSolutionsInfo();
    virtual ~CFinalSolutionsInfo();

    virtual const std::vector<CSolution>& GetSolutions() const;
    // True when a pair has both this feature and this option.
    virtual bool Contains(const std::string& feature, const std::string& option) const;
    // Replaces the option of the feature's pair, keeping its place; else appends a pair.
    virtual void SetSolution(const std::string& feature, const std::string& option);
    // Removes every pair; the flags stay.
    virtual void Clear();
    virtual void SetWarning(bool warning);
    virtual bool GetWarning() const;
    virtual bool GetInstallableWarning() const;
    virtual void SetInstallableWarning(bool warning);

    // The pairs are a fallback to be written although the change failed.
    bool replacement = false;

private:
    std::vector<CSolution> m_solutions;
    bool m_warning = false;
    bool m_installableWarning = false;
};

} // namespace Zqpf
