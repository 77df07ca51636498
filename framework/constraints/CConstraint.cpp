/*
 * Turns the text of one constraint rule into a trigger feature with a target, an action level,
 * solutions and a message, and then answers for it. Loading comes first: LoadText splits the text
 * and resolves what it can through the view. The matching and collecting methods then test options
 * against the target, and the recording ones pass causes, solutions and switch values to a
 * CWhyCstInfo. A rule that cannot be parsed is not dropped: its readable parts are kept, and it
 * may go on refusing options.
 */
#include "framework/constraints/CConstraint.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/description/CDXDAccess.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace Zqpf {

namespace {

constexpr std::string_view kSameAsPaperSize = "SameAsPaperSize";
// A trigger name that stands for the feature OutputPaperSize with the option SameAsPaperSize taken
// out of whatever the target covers.
constexpr std::string_view kNotSameAsPaperSize = "OutputPaperSize_NotSameAsPaperSize";

struct CActionWord
{
    std::string_view word;
    INT action;
};
// Words are compared exactly, including case. DIMOUTNOTALLOW is not listed because its level
// depends on a policy attribute; ActionOfWord handles it first.
constexpr CActionWord kActionWords[] = {
    {"NORMAL", kCstNormal},       {"SILENTCHANGE", kCstSilentChange},
    {"CHANGE", kCstChange},       {"SELECTIONCHANGE", kCstSelectionChange},
    {"SELECTION", kCstSelection}, {"MARKED", kCstMarked},
    {"NOTALLOW", kCstNotAllow},   {"SHOW", kCstShow},
    {"CHECKED", kCstChecked},     {"DIMOUT", kCstDimOut},
    {"HIDE", kCstHide},
};

// Takes the first value when the attribute has several. On failure, which includes a null view and
// an empty list, `value` is left as it was.
bool FirstFeatureValue(CCstDMM* view, const std::string& feature, const char* attribute, std::string& value)
{
    std::list<std::string> values;
    if (!view || view->GetFeatureAttributeString(feature, attribute, values) != S_OK || values.empty())
        return false;
    value = values.front();
    return true;
}

} // namespace

// Splits what stands between the first "(" and the final ")" into at most four fields; text before
// the "(" is ignored. "R(A.(x,y),CHANGE,NONE,Hi, you)" gives "A.(x,y)", "CHANGE", "NONE" and "Hi,
// you". Fewer fields still return true, so the caller must check the count; "R()" gives one empty
// field.
bool SplitRuleFields(std::string_view value, std::vector<std::string>& fields, std::string& reason)
{
    fields.clear();
    const size_t open = value.find('(');
    if (open == std::string_view::npos) {
        reason = "the rule has no \"(\"";
        return false;
    }
    if (value.size() < open + 2 || value.back() != ')') {
        reason = "the rule does not end in \")\"";
        return false;
    }
    const std::string_view body = value.substr(open + 1, value.size() - open - 2);
    size_t start = 0;
    while (fields.size() < 3) {
        // A comma ends the field when every parenthesis opened within the field is closed.
        size_t opened = 0, closed = 0, at = start;
        for (; at < body.size(); ++at) {
            if (body[at] == '(') ++opened;
            if (body[at] == ')') ++closed;
            // Using >= rather than == means that a stray ")" does not keep the field open to the
            // end of the text.
            if (body[at] == ',' && closed >= opened) break;
        }
        fields.emplace_back(body.substr(start, at - start));
        if (at >= body.size()) return true;
        start = at + 1;
    }
    // The message is not scanned, so it may hold commas and unbalanced parentheses.
    fields.emplace_back(body.substr(start)); // the message: everything after the third comma
    return true;
}

CConstraint::CConstraint(CCstDMM* view, CDXDAccess* access) : m_view(view), m_access(access) {}

CConstraint::~CConstraint() = default;

INT CConstraint::GetAction() const
{
    return m_action;
}

INT CConstraint::GetTargetKind() const
{
    return m_targetKind;
}

const std::string& CConstraint::GetFeature() const
{
    return m_feature;
}

// Answers only for a string target; an unreadable rule has no target and so never matches a text.
bool CConstraint::MatchesText(const std::string& feature, const std::u16string& text)
{
    return feature == m_feature && m_targetKind == CTarget::kString && m_target && m_target->MatchText(text);
}

bool CConstraint::Matches(const std::string& feature, const std::string& option)
{
    if (feature != m_feature || m_targetKind == 0) return false;
    // Stands before the test for an unreadable rule, so the excluded option is spared there too.
    if (m_notSameAsPaperSize && option == kSameAsPaperSize) return false;
    // Without a target the answer is the same for every remaining option of the feature.
    if (m_unreadable) return RefusesUnread();
    return m_target && m_target->Match(option);
}

// Lists the options that Matches would be asked about, each with this rule's level and message.
// The result is true even when there is nothing to add.
bool CConstraint::CollectOptions(CCstOptionsInfo* options)
{
    if (!options) return true;
    CTarget::COptionList list;
    if (m_unreadable) {
        std::vector<std::string> names;
        // A refusing unreadable rule covers the whole feature, so the view's option names take the
        // place of the target's list.
        if (!RefusesUnread() || !m_view || m_view->GetOptionNames(m_feature, names, 0) != S_OK) return true;
        list.assign(names.begin(), names.end());
    } else if (m_target) {
        m_target->CollectOptions(list);
    } else {
        return true;
    }
    // Keeps the list in step with Matches, which rejects this option as well.
    if (m_notSameAsPaperSize) std::erase(list, std::string(kSameAsPaperSize));
    for (const std::string& option : list) options->Add(option, m_action, m_text);
    return true;
}

// The cause is the option that the view holds for the trigger feature at the time of the call;
// without a view it is passed on empty.
bool CConstraint::AddCause(CWhyCstInfo* why)
{
    if (!why) return true;
    std::string option;
    if (m_view) (void)m_view->GetOption(m_feature, option);
    why->AddCause(m_feature, option, m_action);
    return true;
}

bool CConstraint::Record(CWhyCstInfo* why)
{
    if (!why) return true;
    // The level only rises, so after several rules the highest one stands, whatever their order. A
    // MARKED rule leaves the level alone but still hands over its text and solutions.
    if (m_action != kCstMarked && why->GetAction() < m_action) why->SetAction(m_action);
    why->SetText(m_text);
    for (const CSolution& solution : m_solutions) {
        std::string option = solution.option;
        // These two words are resolved at each call, not while loading, so the solution follows
        // the paper size the view holds now. A solution that cannot be resolved is skipped and the
        // rest go on.
        if (option == "CURRENT_PAPERSIZE" || option == "CURRENT_OUTPUTPAPERSIZE") {
            // The feature must be chosen before GetOption, which overwrites the very string that
            // is compared here.
            const char* paper = option == "CURRENT_PAPERSIZE" ? "PaperSize" : "OutputPaperSize";
            if (!m_view || m_view->GetOption(paper, option) != S_OK) continue;
        } else if (!option.empty() && option.front() == '@') {
            // A macro solution is built and evaluated anew on each call, and the first option of
            // its result is the one proposed. The cast sorts out a target that is not a macro
            // reference.
            const std::unique_ptr<CTarget> macro =
                CTarget::Create(solution.feature, option, m_access, m_view);
            auto* reference = dynamic_cast<CTarget_Macro*>(macro.get());
            CTarget::COptionList list;
            if (!reference || !reference->EvaluateList(list) || list.empty()) continue;
            option = list.front();
        }
        why->AddSolution(solution.feature, option, m_action);
    }
    return true;
}

// The result tells whether the view has captured switch values; that holds with a null `why` too,
// when nothing is added.
bool CConstraint::AddSwitchValues(CWhyCstInfo* why)
{
    CMacroSwitchMap* capture = m_view ? m_view->GetSwitchCapture() : nullptr;
    if (!capture || capture->GetValues().empty()) return false;
    if (why)
        for (const auto& [name, value] : capture->GetValues()) why->AddSwitchValue(name, value, m_action);
    return true;
}

bool CConstraint::Load(const CDxdEntryHandle& entry)
{
    std::string text;
    // Without a text there is nothing to salvage, so this failure sets only the problem and does
    // not go through ReadWhatCanBeRead.
    if (!m_access || !m_access->GetEntryValue(entry, text)) {
        m_problem = "the rule's text cannot be read";
        return false;
    }
    return LoadText(text);
}

INT CConstraint::ActionOfWord(const std::string& word, CCstDMM* view)
{
    // Only the policy value "NOTALLOW" gives the stricter level; another value, an unreadable
    // attribute or a null view gives kCstDimOut.
    if (word == "DIMOUTNOTALLOW") {
        std::string policy;
        return view && view->GetGlobalAttributeString("*DimoutNotAllowPolicy:", policy) == S_OK &&
                       policy == "NOTALLOW"
                   ? kCstNotAllow
                   : kCstDimOut;
    }
    for (const CActionWord& entry : kActionWords)
        if (entry.word == word) return entry.action;
    return kCstUnknownAction;
}

// An unreadable rule refuses only when its trigger had a target other than an event and its level
// does not allow the change.
bool CConstraint::RefusesUnread() const
{
    return m_unreadable && m_targetKind != 0 && m_targetKind != CTarget::kEvent &&
           !IsCstChangeAllowed(m_action);
}

// Salvages a rule that LoadText gave up on. "R(Duplex.On,NOTALLOW", which lacks its ")", still
// gives the feature Duplex, the kind kOption and the level kCstNotAllow. m_problem must already
// hold the reason, because the effect of the rule is appended to it.
void CConstraint::ReadWhatCanBeRead(const std::string& text)
{
    m_unreadable = true;
    m_target.reset();
    m_solutions.clear();
    // The fields as far as they go: from the first "(" (or the start), without a closing ")".
    std::string_view body = text;
    if (const size_t open = body.find('('); open != std::string_view::npos) body.remove_prefix(open + 1);
    // The ")" is removed if present and one is added back below, so the rewrapped text passes both
    // checks of SplitRuleFields.
    if (!body.empty() && body.back() == ')') body.remove_suffix(1);
    std::vector<std::string> fields;
    std::string ignored;
    (void)SplitRuleFields("(" + std::string(body) + ")", fields, ignored);
    const std::string trigger = fields.empty() ? std::string() : fields[0];
    const size_t targetAt = trigger.find_first_of(".#^$:&");
    m_feature = trigger.substr(0, targetAt);
    m_notSameAsPaperSize = m_feature == kNotSameAsPaperSize;
    if (m_notSameAsPaperSize) m_feature = "OutputPaperSize";
    // The kind comes from the separator alone: ":" means an event, and each other separator counts
    // as an option target, since no CTarget exists to ask.
    m_targetKind = targetAt == std::string::npos ? 0
                   : trigger[targetAt] == ':'    ? CTarget::kEvent
                                                 : CTarget::kOption;
    m_action = fields.size() > 1 ? ActionOfWord(fields[1], m_view) : kCstUnknownAction;
    m_text = fields.size() > 3 ? fields[3] : std::string();

    // What the rule does in its set instead, so that the set keeps refusing what it refused.
    if (m_feature.empty()) {
        m_problem += ": it names no feature and is left out";
    } else if (m_targetKind == 0) {
        m_problem += ": it gives the whole feature " + m_feature + " the level " + std::to_string(m_action);
    } else if (m_targetKind == CTarget::kEvent) {
        m_problem += ": it acts on no event";
    } else if (RefusesUnread()) {
        m_problem += ": it refuses every option of " + m_feature +
                     " while the other rules of its set hold, and holds as their condition";
    } else if (m_action == kCstNormal) {
        m_problem += ": it holds as a condition of the other rules of its set";
    } else {
        m_problem += ": it acts on no option of " + m_feature +
                     ", and holds as a condition of the other rules of its set";
    }
}

// Clears the results of an earlier load first, so an object can be loaded again. False means that
// the rule was only salvaged. True does not mean an empty m_problem: an unknown action is noted
// there and the rule stays in use.
bool CConstraint::LoadText(const std::string& text)
{
    m_problem.clear();
    m_unreadable = false;
    m_target.reset();
    m_solutions.clear();
    m_notSameAsPaperSize = false;
    std::vector<std::string> fields;
    std::string reason;
    if (!SplitRuleFields(text, fields, reason)) {
        m_problem = "the rule \"" + text + "\": " + reason;
        ReadWhatCanBeRead(text);
        return false;
    }
    // Trigger, action and solutions are required; only the message may be missing.
    if (fields.size() < 3) {
        m_problem = "the rule \"" + text + "\" has fewer than three fields";
        ReadWhatCanBeRead(text);
        return false;
    }

    // Trigger.
    const std::string& trigger = fields[0];
    const size_t targetAt = trigger.find_first_of(".#^$:&");
    m_feature = trigger.substr(0, targetAt);
    // The name is replaced before the target is created, so the target is built for the real
    // feature.
    if (m_feature == kNotSameAsPaperSize) {
        m_feature = "OutputPaperSize";
        m_notSameAsPaperSize = true;
    }
    if (m_feature.empty()) {
        m_problem = "the rule \"" + text + "\" names no trigger feature";
        ReadWhatCanBeRead(text);
        return false;
    }
    if (targetAt == std::string::npos) {
        // A bare feature name has no target: Matches then rejects every option, and the rule
        // speaks for the feature as a whole.
        m_targetKind = 0;
    } else {
        // The target text keeps its separator, which tells the kinds apart: "Duplex.On" becomes
        // the feature "Duplex" and the target ".On".
        m_target = CTarget::Create(m_feature, trigger.substr(targetAt), m_access, m_view, &reason);
        if (!m_target) {
            m_problem = "the rule \"" + text + "\": " + reason;
            ReadWhatCanBeRead(text);
            return false;
        }
        m_targetKind = m_target->GetKind();
    }

    // Action.
    m_action = ActionOfWord(fields[1], m_view);
    if (m_action == kCstUnknownAction)
        m_problem =
            "the rule \"" + text + "\" has the unknown action \"" + fields[1] + "\": it refuses every change";

    // Solutions.
    const std::string& solutions = fields[2];
    std::vector<std::string> tokens;
    // "LIST" anywhere in the field makes it a list; otherwise the whole field is one solution, and
    // "NONE" or an empty field gives none.
    if (solutions.find("LIST") != std::string::npos) {
        tokens = target_text::ListItems(solutions);
    } else if (solutions != "NONE" && !solutions.empty()) {
        tokens.push_back(solutions);
    }
    for (const std::string& token : tokens) {
        const size_t dot = token.find('.');
        // Splits at the first dot, so "Duplex.Off" gives Duplex and Off. Without a dot the token
        // serves as both feature and option, which lets a bare word such as DEFAULT_PAPERSIZE be
        // recognised below.
        CSolution solution{token.substr(0, dot), dot == std::string::npos ? token : token.substr(dot + 1)};
        bool resolved = true;
        if (solution.option == "DEFAULT") {
            // The default words and CURRENT are replaced by real options once, at loading; CURRENT
            // takes the committed option, not the one GetOption gives.
            resolved = FirstFeatureValue(m_view, solution.feature, "*FactoryDefault:", solution.option);
        } else if (solution.option == "CURRENT") {
            resolved = m_view && m_view->GetCommittedOption(solution.feature, solution.option) == S_OK;
        } else if (solution.option == "DEFAULT_PAPERSIZE") {
            resolved = FirstFeatureValue(m_view, "PaperSize", "*FactoryDefault:", solution.option);
        }
        // A word that cannot be resolved costs the rule only that solution, not the load.
        if (resolved) m_solutions.push_back(std::move(solution));
    }

    m_text = fields.size() > 3 ? fields[3] : std::string();
    return true;
}

} // namespace Zqpf
