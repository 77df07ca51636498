/*
 * Loads the constraint rule sets of a device description and answers what they hide, restrict or
 * change. Each question runs over the normal and forced lists, whose sets read the settings
 * through one shared trial view. Checks put an option into that view for the length of a test;
 * changes leave accepted options there, so that later rules see them, and then copy them out as
 * solutions. Since the overlay is shared state, the entry points that end a question clear it.
 * Initialize must run before anything that needs the view or the rule sets.
 */
#include "framework/constraints/CCstHandler.h"

#include "framework/constraints/CConstraintActions.h"
#include "framework/constraints/CConstraintsArray.h"
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/constraint_engine.h"
#include "framework/description/CDXDAccess.h"
#include "framework/foundation/CLog.h"
#include "framework/model/cstif/CConstraintAction.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"

#include "platform/errors.h"

namespace Zqpf {

std::unique_ptr<CCstHandler> CCstHandler::CreateInstance(CDeviceDescription_PlugIn* description,
                                                         IDeviceModelMgr* manager)
{
    auto handler = std::make_unique<CCstHandler>(description);
    // The constructor leaves the view and the accessor null, so a handler made without this
    // factory needs this call before use.
    handler->Initialize(manager);
    return handler;
}

CCstHandler::CCstHandler(CDeviceDescription_PlugIn* description)
    : m_description(description), m_featureConstraints(std::make_unique<CCstFeaturesInfo>()),
      m_hiddenFeatures(std::make_unique<CCstFeaturesInfo>())
{
}

// The rule sets go first: they borrow the view and the accessor.
CCstHandler::~CCstHandler()
{
    m_normal.clear();
    m_hide.clear();
    m_forced.clear();
}

void CCstHandler::Initialize(IDeviceModelMgr* manager)
{
    // Both objects must exist before the sets load, because each set receives their raw pointers.
    // Call this once per handler: a second call would replace them while the sets already loaded
    // still point to the old ones.
    m_access = std::make_unique<CDXDAccess>(m_description);
    m_view = std::make_unique<CCstDMM>(manager);
    LoadConstraintsArray();
    LoadForcedConstraintsArray();
    // A rule the description gets wrong changes what its set allows: say so where a
    // description's author looks (the trace is silent unless it is switched on).
    const std::vector<std::string> problems = GetLoadProblems();
    if (problems.empty()) return;
    CLog log;
    for (const std::string& problem : problems) log << "Constraint rule: " << problem << '\n';
    log << std::flush;
}

void CCstHandler::LoadSets(const char* keyword, std::vector<std::unique_ptr<CConstraintsArray>>& list)
{
    std::vector<CDxdEntryHandle> entries;
    m_access->FindEntries(nullptr, keyword, entries);
    for (const CDxdEntryHandle& entry : entries)
        list.push_back(CConstraintsArray::Create(m_access.get(), m_view.get(), entry));
}

void CCstHandler::LoadConstraintsArray()
{
    LoadSets("*ConstraintsArray:", m_normal);
}

void CCstHandler::LoadForcedConstraintsArray()
{
    LoadSets("*ForcedConstraintsArray:", m_forced);
}

void CCstHandler::LoadConstraintsArrayEx()
{
    std::vector<std::unique_ptr<CConstraintsArray>> sets;
    LoadSets("*ConstraintsArray:", sets);
    // The sets are built anew from the entries that also fill the normal list, so a hide rule
    // exists in both lists. Sets that are not hide rules are dropped when `sets` goes out of
    // scope.
    for (auto& set : sets)
        if (set->IsFeatureHideRule()) m_hide.push_back(std::move(set));
}

std::vector<std::string> CCstHandler::GetLoadProblems() const
{
    std::vector<std::string> problems;
    // The hide list is left out: its sets come from the same entries as the normal ones, and their
    // problems would appear twice.
    for (const auto* list : {&m_normal, &m_forced})
        for (const auto& set : *list)
            problems.insert(problems.end(), set->GetLoadProblems().begin(), set->GetLoadProblems().end());
    return problems;
}

bool CCstHandler::GetFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features)
{
    if (!features) return true;
    for (const auto& set : m_normal) set->CollectFeatureConstraints(reserved1, reserved2, features);
    // Forced levels are gathered apart and merged only once complete, after every normal set has
    // added its own.
    CCstFeaturesInfo forced;
    for (const auto& set : m_forced) set->CollectFeatureConstraints(reserved1, reserved2, &forced);
    features->Merge(forced);
    return true;
}

bool CCstHandler::GetHiddenFeatures(CCstFeaturesInfo** features)
{
    // Built once and kept: a hide set has a single rule, so no other rule's condition ties its
    // result to the current settings. The caller gets a pointer to the handler's own record and
    // must not delete it.
    if (!m_hiddenFeaturesBuilt) {
        LoadConstraintsArrayEx();
        for (const auto& set : m_hide) set->CollectFeatureConstraints(nullptr, 0, m_hiddenFeatures.get());
        m_hiddenFeaturesBuilt = true;
    }
    if (features) *features = m_hiddenFeatures.get();
    return true;
}

bool CCstHandler::GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                                       CCstOptionsInfo* options)
{
    if (!feature || !options) return true;
    for (const auto& set : m_normal) set->CollectOptionConstraints(reserved1, reserved2, feature, options);
    CCstOptionsInfo forced;
    for (const auto& set : m_forced) set->CollectOptionConstraints(reserved1, reserved2, feature, &forced);
    options->Merge(forced);
    return true;
}

bool CCstHandler::TestOption(PVOID reserved1, INT reserved2, const std::string& feature,
                             const std::string& option, CWhyCstInfo* why, bool forced, bool reset)
{
    // Read through the view, so inside a chain this is the option an earlier step tried, and the
    // model's option only when there is none.
    std::string earlier;
    const bool known = m_view->GetOption(feature, earlier) == S_OK;
    m_view->SetTrialOption(feature, option);
    for (const auto& set : forced ? m_forced : m_normal)
        set->Test(reserved1, reserved2, feature, option, why);
    // The feature keeps its earlier option in the overlay; a feature the model cannot read
    // leaves it again, so that it still reads as unknown.
    if (known) {
        // This writes an entry even if there was none before. With PaperSize at A4 in the model,
        // testing A3 without reset leaves PaperSize=A4 in the overlay. ChangeOption depends on
        // that when a forced rule refuses.
        m_view->SetTrialOption(feature, earlier);
    } else {
        m_view->RemoveTrialOption(feature);
    }
    if (reset) m_view->ClearTrialOptions();
    return true;
}

bool CCstHandler::CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                              CWhyCstInfo* why, bool reset)
{
    if (!feature || !option || !why) return true;
    TestOption(reserved1, reserved2, feature, option, why, true, reset);
    // Forced rules take precedence: once they give an action other than normal, the normal rules
    // are not asked.
    if (why->GetAction() != kCstNormal) return true;
    TestOption(reserved1, reserved2, feature, option, why, false, reset);
    return true;
}

bool CCstHandler::CheckOptionWithSwitches(PVOID reserved1, INT reserved2, const char* feature,
                                          const char* option, CWhyCstInfo* why)
{
    if (!feature || !option || !why) return true;
    CMacroSwitchMap capture;
    // The capture lives on this stack frame, so it has to be unregistered before the function
    // returns.
    m_view->SetSwitchCapture(&capture);
    TestOption(reserved1, reserved2, feature, option, why, true, true);
    // Runs whatever the forced pass found, unlike CheckOption, so *why receives the findings of
    // both lists.
    TestOption(reserved1, reserved2, feature, option, why, false, true);
    m_view->SetSwitchCapture(nullptr);
    return true;
}

bool CCstHandler::TrialChange(PVOID reserved1, INT reserved2, const std::string& feature,
                              const std::string& option, bool forced, INT depth)
{
    // Depth 19 is the last one tested; a solution that would need depth 20 refuses the whole
    // chain.
    if (depth >= kMaxTrialDepth) return false;
    std::string current;
    // A nested change that already holds is done, which ends rules that agree with each other: A=1
    // sets B=2, B=2 sets A=1, and the second A=1 stops here. Depth 0 must not take this way out,
    // because the forced pass starts from pairs that already stand in the overlay and would
    // otherwise go untested.
    if (depth != 0 && m_view->GetOption(feature, current) == S_OK && current == option) return true;
    CWhyCstInfo why;
    TestOption(reserved1, reserved2, feature, option, &why, forced, false);
    if (!IsChangeAllowed(why.GetAction())) return false;
    // Stored before the solutions are followed, so that their rules see this change and a chain
    // leading back here finds it. After a refusal further down the entry stays; ChangeOption
    // clears the overlay at its end.
    m_view->SetTrialOption(feature, option);
    if (IsChangeAction(why.GetAction())) {
        for (const CCstEntry& solution : why.GetSolutions())
            if (!TrialChange(reserved1, reserved2, solution.feature, solution.option, forced, depth + 1))
                return false;
    }
    return true;
}

bool CCstHandler::ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                               CFinalSolutionsInfo* solutions)
{
    if (!feature || !option || !solutions) return false;
    // Checks made without reset may have left entries behind, and these would be copied into the
    // solutions as if this change had caused them.
    m_view->ClearTrialOptions();
    bool result = false;
    if (TrialChange(reserved1, reserved2, feature, option, false, 0)) {
        for (const auto& [f, o] : m_view->GetTrialOptions()) solutions->SetSolution(f, o);
        // The chain may have overruled the request: A=1 sets B=2, whose rule sets A=3. The overlay
        // then holds A=3, the pair A=1 is missing, and the answer is false although *solutions has
        // been filled.
        result = solutions->Contains(feature, option);
        if (result) {
            // With the entry gone, the forced test reads the model's option as the earlier one, so
            // a refusal puts that one back and not the requested option.
            m_view->RemoveTrialOption(feature);
            const std::list<CSolution> pairs = solutions->GetSolutions();
            // The result is ignored on purpose, since the overlay carries it. If a forced rule
            // refuses the requested pair, TestOption has left the feature's earlier option there;
            // the copy below passes it to *solutions, and the last Contains decides.
            for (const CSolution& pair : pairs)
                (void)TrialChange(reserved1, reserved2, pair.feature, pair.option, true, 0);
            for (const auto& [f, o] : m_view->GetTrialOptions()) solutions->SetSolution(f, o);
            result = solutions->Contains(feature, option);
        }
    }
    // Runs after success and refusal alike, so that later reads see the model and not this trial.
    m_view->ClearTrialOptions();
    return result;
}

bool CCstHandler::RefreshFeatureConstraints()
{
    // Collecting only adds records, so the old ones must go first or outdated levels would remain.
    m_featureConstraints->Clear();
    return GetFeatureConstraints(nullptr, 0, m_featureConstraints.get());
}

INT CCstHandler::GetFeatureConstraintLevel(const char* feature)
{
    if (!feature) return 0;
    // Reads the stored records only: the levels are those of the last RefreshFeatureConstraints,
    // and before the first one each feature gives 0. The first matching record wins.
    for (const CCstFeatureLevel& record : m_featureConstraints->GetList())
        if (record.feature == feature) return record.level;
    return 0;
}

bool CCstHandler::EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options)
{
    // Only the macro and the feature are checked here; `options` is handed on as it came, null
    // included.
    if (!macro || !feature) return false;
    return EvaluateMacroReference(m_access.get(), m_view.get(), macro, feature, options);
}

std::unique_ptr<CConstraintAction> CCstHandler::CreateConstraintAction(const char* feature,
                                                                       const char* option, CWhyCstInfo* why)
{
    if (!why) return nullptr;
    // The check fills the caller's *why, which therefore holds the reasons as well as the action
    // value used on the next line.
    CheckOptionAndReset(nullptr, 0, feature, option, why);
    return CreateConstraintActionFor(why->GetAction());
}

CCstDMM* CCstHandler::GetCstDMM()
{
    // The handler keeps ownership, and the pointer is null until Initialize has run.
    return m_view.get();
}

bool CCstHandler::IsChangeAllowed(INT action)
{
    return IsCstChangeAllowed(action);
}

void CCstHandler::Rebind(IDeviceModelMgr* manager)
{
    // The view is kept and only its manager changes, because every rule set holds a pointer to
    // this view. The levels stored by RefreshFeatureConstraints still describe the old manager
    // until it is called again.
    m_view->Rebind(manager);
}

bool CCstHandler::IsChangeAction(INT action)
{
    // TrialChange asks this after IsChangeAllowed: an action that is allowed but is no change
    // action keeps the option without following any solutions.
    return IsCstChangeAction(action);
}

} // namespace Zqpf
