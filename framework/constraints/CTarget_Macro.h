#pragma once
// CTarget_Macro: a reference to a constraint macro of the description ("@" and its name, kind 1).
//
// A macro is a top-level "*ConstraintMacro:" entry of that name (or, when there is none, a
// "*Macro:" entry): a block of "*Switch:" entries and at most one "*Return:" that counts (the
// first). A switch names a feature, or "$" and a name for the global attribute "*name:"; its
// "*Case:" children are target texts over the switch's value, each with a nested block. The
// first switch whose first matching case yields a result decides; otherwise the block's own
// "*Return:" does; a block without either yields nothing. A result is itself a target text over
// the macro target's feature (possibly another macro reference). A switch on a feature the model
// lacks has the value "E_FAIL", so a case can test for it.
//
// Macros are not cached: every evaluation reads the description again. Evaluations nest
// (results and cases that refer to macros, and the settings model asking for macros while a
// macro reads it); a macro that leads back to itself, directly or through others, would nest
// without end, and macros that each name several others would cost exponential work. So per
// thread, nesting is bounded by kMaxMacroNesting and the macro evaluations within one outermost
// evaluation by kMaxMacroEvaluations: once either bound is reached, that macro and every macro
// of the evaluation it belongs to yield nothing (false, the caller's list unchanged), at once.
// While a switch capture is registered on the trial view, every switch passed stores its name
// and value there.

#include "framework/constraints/CTarget.h"

#include "framework/description/CDxdEntryHandle.h"

namespace Zqpf {

class CTarget_Macro : public CTarget
{
public:
    // How many macro evaluations may be open at once on one thread.
    static constexpr unsigned kMaxMacroNesting = 16;
    // How many macro evaluations one outermost evaluation may make in all.
    static constexpr unsigned kMaxMacroEvaluations = 4096;

    CTarget_Macro(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);
    ~CTarget_Macro() override;

    // The result's match, inverted when negated; false (negation not applied) without a macro
    // or a result.
    bool Match(const std::string& option) override;
    // The first switch of the macro and its value.
    bool GetFirstSwitch(std::string& feature, std::string& value) override;
    // The result's options merged into `list`, then "SameAsPaperSize" as for every list; false,
    // `list` unchanged, without a macro or a result.
    bool CollectMatches(COptionList& list) override;

    // 12. The same as CollectMatches.
    virtual bool EvaluateList(COptionList& list);
    // 13. The macro's entry.
    virtual bool FindMacro(CDxdEntryHandle& entry);
    // 14. The result entry of a block (see above).
    virtual bool EvaluateSwitches(const CDxdEntryHandle& block, CDxdEntryHandle& result);
    // 15. The first case of the switch whose options hold the switch's value.
    virtual bool FindCase(const CDxdEntryHandle& switchEntry, CDxdEntryHandle& caseEntry);
    // 16. The switch's name and current value.
    virtual bool GetSwitchValue(const CDxdEntryHandle& switchEntry, std::string& name, std::string& value);

    // The macro evaluations open on this thread now.
    static unsigned GetOpenEvaluations();

protected:
    bool Validate(std::string& reason, unsigned depth) override;

private:
    // The result target of the macro: null without a macro or result, at the nesting bound, or
    // when the result text is refused.
    std::unique_ptr<CTarget> ResultTarget();
};

} // namespace Zqpf
