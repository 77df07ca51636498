#pragma once
// CConstraintsArray: one rule set of the device description, a "*ConstraintsArray:" or
// "*ForcedConstraintsArray:" entry whose "*Constraint:" children are its rules, in order.
//
// The rules of a set form a conjunction: a rule fires only while every other rule of the set
// that has a target (and is no event rule) matches the current settings (trial options first);
// a rule whose feature the model lacks counts as holding. NORMAL rules therefore serve as the
// conditions of the others and never fire themselves. A set of exactly one whole-feature HIDE
// rule is a hide rule. The set owns its rules; the view and the accessor are borrowed from the
// handler.
//
// A set fails closed. A rule that cannot be loaded stays in the set as far as it can be read
// (CConstraint::IsUnreadable): its condition always holds, and as an acting rule it refuses every
// option of its feature when its action refuses or cannot be read. So a set whose condition is
// misspelt still refuses what it refuses (under every setting of that condition), and a set
// whose refusing rule is misspelt refuses at least what that rule would have. Only a rule that
// names no feature is left out. The reasons are kept (GetLoadProblems).
// The two reserved arguments of the operations are handed down unread. The virtual operations
// keep their declaration order.

#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CCstDMM;
class CCstFeaturesInfo;
class CCstOptionsInfo;
class CConstraint;
class CDXDAccess;
class CWhyCstInfo;

class CConstraintsArray
{
public:
    CConstraintsArray(CDXDAccess* access, CCstDMM* view);
    CConstraintsArray(const CConstraintsArray&) = delete;
    CConstraintsArray& operator=(const CConstraintsArray&) = delete;
    virtual ~CConstraintsArray();

    // A new set bound to the accessor and the view, loaded from the entry (owned by the caller).
    static std::unique_ptr<CConstraintsArray> Create(CDXDAccess* access, CCstDMM* view,
                                                     const CDxdEntryHandle& entry);

    // 1. The level of each whole-feature rule whose conditions hold, added to *features; true.
    virtual bool CollectFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features);
    // 2. The options of `feature` that its acting rules select while their conditions hold,
    // with their levels and messages, added to *options; true.
    virtual bool CollectOptionConstraints(PVOID reserved1, INT reserved2, const std::string& feature,
                                          CCstOptionsInfo* options);
    // 3. Records into *why every acting rule that fires for `feature` taking `option` while its
    // conditions hold, with the causes (the other rules' current options); true.
    virtual bool Test(PVOID reserved1, INT reserved2, const std::string& feature, const std::string& option,
                      CWhyCstInfo* why);
    // 4. A set of exactly one whole-feature HIDE rule.
    virtual bool IsFeatureHideRule();
    // 5. Loads the "*Constraint:" children of the entry, in order.
    virtual void Load(const CDxdEntryHandle& entry);
    // 6. Whether every other rule of the set with a target, but no event, matches the settings.
    virtual bool ConditionsHold(CConstraint& rule);
    // 7. The switch values captured on the view, added with the action of each rule that is no
    // event rule; true.
    virtual bool AddSwitchValues(CWhyCstInfo* why);

    const std::vector<std::unique_ptr<CConstraint>>& GetRules() const { return m_rules; }
    // The reasons of rules left out, and the notes of rules loaded with a fault.
    const std::vector<std::string>& GetLoadProblems() const { return m_problems; }
    // Adds a rule made from text (for the rules that arrive from elsewhere than an entry).
    bool AddRule(const std::string& text);

private:
    // Keeps the rule's load problem, and the rule unless it was refused and names no feature.
    void Keep(std::unique_ptr<CConstraint> rule, bool loaded);

    CDXDAccess* m_access;
    CCstDMM* m_view;
    std::vector<std::unique_ptr<CConstraint>> m_rules;
    std::vector<std::string> m_problems;
};

} // namespace Zqpf
