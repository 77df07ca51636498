/*
 * Keeps a set of rules in load order and decides which of them take effect. A rule acts only while
 * the other rules of the set, taken as conditions, match the current settings; the queries for
 * features, for options and for a single option all share that check. Rules come from a
 * description entry or from text, and both ways end in the same step, which stores the rule and
 * its load problem. Testing an option also passes causes, solutions and captured switch values to
 * the caller's result.
 */
#include "framework/constraints/CConstraintsArray.h"

#include "framework/constraints/CConstraint.h"
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/CTarget.h"
#include "framework/description/CDXDAccess.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// A rule that takes part as a condition: it has a target and is no event rule.
bool IsCondition(const CConstraint& rule)
{
    // A whole-feature rule has kind 0 and names no option to compare with a setting, so it never
    // holds back the others.
    return rule.GetTargetKind() != 0 && rule.GetTargetKind() != CTarget::kEvent;
}

} // namespace

CConstraintsArray::CConstraintsArray(CDXDAccess* access, CCstDMM* view) : m_access(access), m_view(view) {}

// Deletes the rules, which needs the full CConstraint type included above. The access object and
// the view are not owned.
CConstraintsArray::~CConstraintsArray() = default;

std::unique_ptr<CConstraintsArray> CConstraintsArray::Create(CDXDAccess* access, CCstDMM* view,
                                                             const CDxdEntryHandle& entry)
{
    auto set = std::make_unique<CConstraintsArray>(access, view);
    set->Load(entry);
    return set;
}

void CConstraintsArray::Load(const CDxdEntryHandle& entry)
{
    if (!m_access) return;
    std::vector<CDxdEntryHandle> rules;
    m_access->FindEntries(&entry, "*Constraint:", rules);
    for (const CDxdEntryHandle& ruleEntry : rules) {
        auto rule = std::make_unique<CConstraint>(m_view, m_access);
        const bool loaded = rule->Load(ruleEntry);
        Keep(std::move(rule), loaded);
    }
}

// False means the rule could not be read, not that it was dropped: it stays in the set if it names
// a feature.
bool CConstraintsArray::AddRule(const std::string& text)
{
    auto rule = std::make_unique<CConstraint>(m_view, m_access);
    const bool loaded = rule->LoadText(text);
    Keep(std::move(rule), loaded);
    return loaded;
}

void CConstraintsArray::Keep(std::unique_ptr<CConstraint> rule, bool loaded)
{
    // A rule that loaded can have a problem too, such as an unknown action, so this does not
    // depend on the result.
    if (!rule->GetLoadProblem().empty()) m_problems.push_back(rule->GetLoadProblem());
    // A refused rule stays as far as it was read, unless it names nothing to act on.
    if (loaded || !rule->GetFeature().empty()) m_rules.push_back(std::move(rule));
}

// True when no condition fails, hence also for a set of one rule.
bool CConstraintsArray::ConditionsHold(CConstraint& rule)
{
    for (const auto& condition : m_rules) {
        if (condition.get() == &rule || !IsCondition(*condition)) continue;
        // What an unreadable rule asks of the settings is not known: it holds, so that the
        // set's refusals stay in force whatever that setting is.
        if (condition->IsUnreadable()) continue;
        const std::string& feature = condition->GetFeature();
        if (condition->GetTargetKind() == CTarget::kString) {
            std::u16string value;
            // A feature that exists but yields no value fails the condition, while one unknown to
            // the model is skipped.
            if (!m_view || m_view->GetOptionW(feature, value) != S_OK) {
                if (m_view && m_view->HasFeature(feature)) return false;
                continue; // a feature the model lacks is no condition
            }
            if (!condition->MatchesText(feature, value)) return false;
        } else {
            std::string option;
            if (!m_view || m_view->GetOption(feature, option) != S_OK) {
                if (m_view && m_view->HasFeature(feature)) return false;
                continue;
            }
            if (!condition->Matches(feature, option)) return false;
        }
    }
    return true;
}

bool CConstraintsArray::CollectFeatureConstraints(PVOID, INT, CCstFeaturesInfo* features)
{
    if (!features) return true;
    for (const auto& rule : m_rules)
        if (rule->GetTargetKind() == 0 && ConditionsHold(*rule))
            features->Add(rule->GetFeature(), rule->GetAction());
    return true;
}

bool CConstraintsArray::CollectOptionConstraints(PVOID, INT, const std::string& feature,
                                                 CCstOptionsInfo* options)
{
    for (const auto& rule : m_rules) {
        // NORMAL rules serve purely as conditions and list nothing.
        if (rule->GetAction() == kCstNormal || !IsCondition(*rule) || rule->GetFeature() != feature) continue;
        if (ConditionsHold(*rule)) rule->CollectOptions(options);
    }
    return true;
}

bool CConstraintsArray::Test(PVOID, INT, const std::string& feature, const std::string& option,
                             CWhyCstInfo* why)
{
    CMacroSwitchMap* capture = m_view ? m_view->GetSwitchCapture() : nullptr;
    for (const auto& rule : m_rules) {
        // Cleared for each rule, so that values looked up for an earlier rule are not credited to
        // this one.
        if (capture) capture->Clear();
        if (rule->GetAction() == kCstNormal || !rule->Matches(feature, option) || !ConditionsHold(*rule))
            continue;
        // When a rule fires, its companions are the reason, so they add their causes, while the
        // rule itself records action, solutions and text.
        for (const auto& other : m_rules)
            if (other != rule && IsCondition(*other)) other->AddCause(why);
        rule->Record(why);
        if (capture) AddSwitchValues(why);
    }
    return true;
}

bool CConstraintsArray::IsFeatureHideRule()
{
    // The size test comes first, so front() is not called on an empty set.
    return m_rules.size() == 1 && m_rules.front()->GetAction() == kCstHide &&
           m_rules.front()->GetTargetKind() == 0;
}

bool CConstraintsArray::AddSwitchValues(CWhyCstInfo* why)
{
    // Unlike the conditions, whole-feature rules are included here; event rules alone stay out.
    for (const auto& rule : m_rules)
        if (rule->GetTargetKind() != CTarget::kEvent) rule->AddSwitchValues(why);
    return true;
}

} // namespace Zqpf
