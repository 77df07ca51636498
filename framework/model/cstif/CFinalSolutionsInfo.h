#pragma once
// CFinalSolutionsInfo: the settings that a change results in once every constraint rule that
// fires has been followed: (feature, option) pairs, at most one per feature, in the order the
// features were first added. The caller creates the record empty, hands it to a change of the
// constraint handler (or fills it itself) and writes the pairs into the model.
//
// Beside the pairs it carries what the locked-settings pass of the engine found: a warning is
// due (a setting the administrator locked blocked the change), the blocked setting is an
// installable option, and `replacement`: the pairs are a fallback to be written although the
// change failed (read and written directly by the engine's pass and actions).
//
// Lives in the settings model's layer because the model's print preparation and option checks
// create and read it; the constraint engine fills it. One thread at a time.

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

struct CSolution
{
    std::string feature;
    std::string option;
    INT reserved = 0; // always 0

    friend bool operator==(const CSolution&, const CSolution&) = default;
};

class CFinalSolutionsInfo
{
public:
    CFinalSolutionsInfo() = default;
    virtual ~CFinalSolutionsInfo() = default;

    virtual const std::list<CSolution>& GetSolutions() const { return m_solutions; }
    // True when a pair holds both the feature and the option.
    virtual bool Contains(const std::string& feature, const std::string& option) const;
    // Replaces the option of the feature's pair in place, else appends a pair.
    virtual void SetSolution(const std::string& feature, const std::string& option);
    // Removes every pair (the flags stay).
    virtual void Clear() { m_solutions.clear(); }
    virtual void SetWarning(bool warning) { m_warning = warning; }
    virtual bool GetWarning() const { return m_warning; }
    virtual bool GetInstallableWarning() const { return m_installableWarning; }
    virtual void SetInstallableWarning(bool warning) { m_installableWarning = warning; }

    bool replacement = false;

private:
    std::list<CSolution> m_solutions;
    bool m_warning = false;
    bool m_installableWarning = false;
};

} // namespace Zqpf
