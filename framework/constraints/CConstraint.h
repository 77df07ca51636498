#pragma once
// CConstraint: one rule of the device description between options.
//
// A rule is the value of a "*Constraint:" entry, LIST(trigger,action,solutions,message):
//   - trigger: a feature keyword alone (a whole-feature rule, target kind 0), or the keyword
//     followed by a target (Part of the target language, CTarget.h) from the first of
//     ".#^$:&" on; "OutputPaperSize_NotSameAsPaperSize" stands for "OutputPaperSize" whose
//     option "SameAsPaperSize" the rule never matches;
//   - action: a word of the action table (cst_levels.h); "DIMOUTNOTALLOW" is 6 when the global
//     attribute "*DimoutNotAllowPolicy:" is "NOTALLOW", else 9;
//   - solutions: "NONE", one token, or LIST(token,...); a token is feature.option (a token
//     without "." is both); DEFAULT, CURRENT and DEFAULT_PAPERSIZE are resolved when the rule
//     loads (a token whose lookup fails is dropped), CURRENT_PAPERSIZE, CURRENT_OUTPUTPAPERSIZE
//     and "@macro" when the rule fires;
//   - message: the text the constraint messages show (empty when the value has three fields).
// The fields are split at commas outside the parentheses opened within each field; the
// description reader has already dropped the blanks inside parentheses.
//
// Rule texts are outside input. Load answers false, with the reason, for a rule that cannot be
// read (no "(", no closing ")", fewer than three fields, no trigger feature, a malformed trigger
// target); the rule is then kept as far as it can be read (IsUnreadable), so that its set does
// not change meaning by losing it and fails closed:
//   - its feature, action and message are read from the fields there are (a missing action
//     counts as unknown); it has no target and no solutions;
//   - with a target that is no event, a refusing or unknown action refuses every option of the
//     feature (Matches and CollectOptions), any other action acts on no option; as a condition
//     of the other rules of its set it always holds (CConstraintsArray);
//   - without a target it is a whole-feature rule of its action; an event rule acts on nothing;
//   - a rule that names no feature acts on nothing, and its set leaves it out.
// The reason then says which of these the rule does. A rule whose action word is unknown loads
// with the action 11, which refuses every change it fires on, and its load notes the word. The
// trial view and the accessor are borrowed from the handler. The virtual operations keep their
// declaration order.

#include "framework/constraints/CTarget.h"
#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CCstDMM;
class CCstOptionsInfo;
class CDXDAccess;
class CWhyCstInfo;

class CConstraint
{
public:
    struct CSolution
    {
        std::string feature;
        std::string option;

        friend bool operator==(const CSolution&, const CSolution&) = default;
    };

    CConstraint(CCstDMM* view, CDXDAccess* access);
    CConstraint(const CConstraint&) = delete;
    CConstraint& operator=(const CConstraint&) = delete;
    virtual ~CConstraint();

    virtual INT GetAction() const;
    // 0 for a whole-feature rule, else the kind of the trigger's target.
    virtual INT GetTargetKind() const;
    virtual const std::string& GetFeature() const;
    // True only for a text-length rule on `feature` whose target accepts the text.
    virtual bool MatchesText(const std::string& feature, const std::u16string& text);
    // True only for a rule with a target on `feature` that matches `option`.
    virtual bool Matches(const std::string& feature, const std::string& option);
    // Adds every option the trigger selects, with this rule's action and message, to *options.
    virtual bool CollectOptions(CCstOptionsInfo* options);
    // Adds the trigger feature's current option (trial options first) as a cause.
    virtual bool AddCause(CWhyCstInfo* why);
    // Records the firing of this rule: the action (unless MARKED), the message, the solutions.
    virtual bool Record(CWhyCstInfo* why);
    // Adds the switch values captured on the view with this rule's action; false when no capture
    // is registered or it is empty.
    virtual bool AddSwitchValues(CWhyCstInfo* why);
    // Reads the entry's value and parses it; false, with the reason in GetLoadProblem(), for a
    // rule that cannot be used.
    virtual bool Load(const CDxdEntryHandle& entry);

    // Parses a rule text (what Load does with the entry's value).
    bool LoadText(const std::string& text);
    // Why the rule was refused, or what was noted while loading it; empty when all was well.
    const std::string& GetLoadProblem() const { return m_problem; }
    // Whether the last load was refused and the rule stands as far as it could be read.
    bool IsUnreadable() const { return m_unreadable; }
    const std::vector<CSolution>& GetSolutions() const { return m_solutions; }
    const std::string& GetText() const { return m_text; }
    bool IsNotSameAsPaperSize() const { return m_notSameAsPaperSize; }

    // The action value of a rule's action word; kCstUnknownAction for a word outside the table.
    static INT ActionOfWord(const std::string& word, CCstDMM* view);

private:
    // Keeps of a refused rule text what can be read, and adds to the reason what it does.
    void ReadWhatCanBeRead(const std::string& text);
    // True for an unreadable option rule whose action refuses (or is unknown).
    bool RefusesUnread() const;

    CCstDMM* m_view;
    CDXDAccess* m_access;
    INT m_action = 0;
    INT m_targetKind = 0;
    std::string m_feature;
    std::unique_ptr<CTarget> m_target;
    std::vector<CSolution> m_solutions;
    std::string m_text;
    bool m_notSameAsPaperSize = false;
    bool m_unreadable = false;
    std::string m_problem;
};

// Splits a rule value into its fields (see above): at most four, the message taking the rest.
// False, with the reason, when the value has no "(" or does not end in ")".
bool SplitRuleFields(std::string_view value, std::vector<std::string>& fields, std::string& reason);

} // namespace Zqpf
