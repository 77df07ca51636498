/*
 * Answers for a macro reference by resolving it anew on each query: it finds the macro's entry,
 * follows the switches to a return text, builds a target from that text and passes the question
 * on. Match, GetFirstSwitch and CollectMatches each open an evaluation scope before reading
 * anything. The scopes share counters per thread, so nested macros are counted together whichever
 * target object runs them, and callers test the scope again after each step that may have
 * evaluated other macros.
 */
#include "framework/constraints/CTarget_Macro.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/description/CDXDAccess.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

thread_local unsigned t_openEvaluations = 0;
thread_local unsigned t_evaluations = 0; // since the outermost evaluation began
// Set by a refused evaluation and cleared only when the outermost one closes, so the enclosing
// evaluations see it as well.
thread_local bool t_exhausted = false;

// Holds one macro evaluation open for its scope. Usable() is false once the nesting bound or
// the work bound is reached; from then on every macro evaluation of the same outermost one
// yields nothing at once, so a cycle of macros costs no more than the bound's depth.
class CEvaluationScope
{
public:
    CEvaluationScope()
        : m_entered(!t_exhausted && t_openEvaluations < CTarget_Macro::kMaxMacroNesting &&
                    t_evaluations < CTarget_Macro::kMaxMacroEvaluations)
    {
        if (m_entered) {
            ++t_openEvaluations;
            ++t_evaluations;
        } else {
            t_exhausted = true;
        }
    }
    ~CEvaluationScope()
    {
        // A refused scope raised no counter and must lower none, or the nesting count would drop
        // while outer evaluations are still open.
        if (!m_entered) return;
        if (--t_openEvaluations == 0) {
            t_exhausted = false;
            t_evaluations = 0;
        }
    }
    // A copy would lower the nesting count a second time when destroyed.
    CEvaluationScope(const CEvaluationScope&) = delete;
    CEvaluationScope& operator=(const CEvaluationScope&) = delete;
    // True while the evaluation may go on: entered, and no bound reached within it.
    bool Usable() const { return m_entered && !t_exhausted; }

private:
    bool m_entered;
};

} // namespace

CTarget_Macro::CTarget_Macro(const std::string& feature, const std::string& text, CDXDAccess* access,
                             CCstDMM* view)
    : CTarget(kOption, feature, text, access, view)
{
}

CTarget_Macro::~CTarget_Macro() = default;

unsigned CTarget_Macro::GetOpenEvaluations()
{
    return t_openEvaluations;
}

bool CTarget_Macro::Validate(std::string& reason, unsigned)
{
    // Checks the form only. Whether the macro exists shows when it is evaluated, since a text may
    // be checked without an accessor.
    if (m_text.empty() || m_text.front() != '@') {
        reason = "a macro reference begins with \"@\"";
        return false;
    }
    if (m_text.size() == 1) {
        reason = "the macro reference names no macro";
        return false;
    }
    return true;
}

bool CTarget_Macro::FindMacro(CDxdEntryHandle& entry)
{
    if (!m_access || m_text.size() < 2) return false;
    const std::string name = m_text.substr(1);
    return m_access->FindEntryByValue(nullptr, "*ConstraintMacro:", name, entry) ||
           m_access->FindEntryByValue(nullptr, "*Macro:", name, entry);
}

bool CTarget_Macro::GetSwitchValue(const CDxdEntryHandle& switchEntry, std::string& name, std::string& value)
{
    if (!m_access || !m_access->GetEntryValue(switchEntry, name)) return false;
    // The view is asked for the full name first, even one that begins with "$". Only when that
    // fails does "$Tray" become the attribute "*Tray:", and if that cannot be read either, the
    // switch has no value and no case of it is tried.
    if (m_view && m_view->GetOption(name, value) == S_OK) return true;
    if (name.empty() || name.front() != '$') {
        value = "E_FAIL";
        return true;
    }
    return m_view && m_view->GetGlobalAttributeString("*" + name.substr(1) + ":", value) == S_OK;
}

bool CTarget_Macro::FindCase(const CDxdEntryHandle& switchEntry, CDxdEntryHandle& caseEntry)
{
    std::string name, value;
    if (!GetSwitchValue(switchEntry, name, value)) return false;
    std::vector<CDxdEntryHandle> cases;
    m_access->FindEntries(&switchEntry, "*Case:", cases);
    for (const CDxdEntryHandle& entry : cases) {
        std::string text;
        if (!m_access->GetEntryValue(entry, text)) continue;
        // The case is a target over the switch's feature, not over the feature of this macro.
        const std::unique_ptr<CTarget> target = Create(name, text, m_access, m_view);
        if (!target) continue; // a malformed case matches nothing
        COptionList options;
        // Merged into an empty list, so a case text with a leading "-" or "*" selects nothing and
        // cannot match.
        target->Evaluate(options);
        if (target_text::Contains(options, value)) {
            caseEntry = entry;
            return true;
        }
    }
    return false;
}

bool CTarget_Macro::EvaluateSwitches(const CDxdEntryHandle& block, CDxdEntryHandle& result)
{
    if (!m_access) return false;
    CDxdEntryHandle switchEntry;
    for (DWORD i = 0; m_access->FindEntry(&block, "*Switch:", i, switchEntry); ++i) {
        // Recorded before a case is chosen, so a switch without a matching case is captured too.
        if (CMacroSwitchMap* capture = m_view ? m_view->GetSwitchCapture() : nullptr) {
            std::string name, value;
            if (GetSwitchValue(switchEntry, name, value)) capture->SetValue(name, value);
        }
        CDxdEntryHandle caseEntry;
        // A matching case whose block yields no result does not end the search; the next switch is
        // tried, and after the last one the block's own return entry.
        if (FindCase(switchEntry, caseEntry) && EvaluateSwitches(caseEntry, result)) return true;
    }
    return m_access->FindEntry(&block, "*Return:", 0, result);
}

std::unique_ptr<CTarget> CTarget_Macro::ResultTarget()
{
    CDxdEntryHandle macro, result;
    std::string text;
    // The order matters: FindMacro fails without an accessor, so the later use of the accessor is
    // reached only when there is one.
    if (!FindMacro(macro) || !EvaluateSwitches(macro, result) || !m_access->GetEntryValue(result, text))
        return nullptr;
    return Create(m_feature, text, m_access, m_view);
}

bool CTarget_Macro::Match(const std::string& option)
{
    // Declared first so that it stays open while the result target is built, used and destroyed.
    const CEvaluationScope scope;
    if (!scope.Usable()) return false;
    const std::unique_ptr<CTarget> result = ResultTarget();
    // Resolving the switches may have run macros in the case texts, and one of them may have
    // reached a bound.
    if (!result || !scope.Usable()) return false;
    const bool matched = result->Match(option);
    // The negation is applied only to a real answer; after a bound was reached even a negated
    // reference gives false.
    return scope.Usable() && matched != m_negated;
}

bool CTarget_Macro::GetFirstSwitch(std::string& feature, std::string& value)
{
    const CEvaluationScope scope;
    if (!scope.Usable()) return false;
    CDxdEntryHandle macro, first;
    if (!FindMacro(macro) || !m_access->FindEntry(&macro, "*Switch:", 0, first)) return false;
    // Read into locals so that the caller's strings stay unchanged when this fails.
    std::string name, read;
    if (!GetSwitchValue(first, name, read) || !scope.Usable()) return false;
    feature = std::move(name);
    value = std::move(read);
    return true;
}

bool CTarget_Macro::CollectMatches(COptionList& list)
{
    const CEvaluationScope scope;
    if (!scope.Usable()) return false;
    const std::unique_ptr<CTarget> result = ResultTarget();
    if (!result || !scope.Usable()) return false;
    // Works on a copy, since a bound may be reached halfway through the merge and the caller's
    // list must then stay as it was.
    COptionList merged = list;
    // Evaluate applies the result text's own combine operator to the list: a result "-.C" takes C
    // out of it.
    result->Evaluate(merged);
    if (!scope.Usable()) return false; // a bound was reached inside: the whole chain yields nothing
    AddSameAsPaperSize(merged);
    list = std::move(merged);
    return true;
}

bool CTarget_Macro::EvaluateList(COptionList& list)
{
    // Called directly, this applies neither the reference's negation nor its combine operator;
    // Evaluate does both.
    return CollectMatches(list);
}

} // namespace Zqpf
