/*
 * Turns the action value of a fired rule into an object that carries out or refuses the change of
 * one option. The factory picks the class, and the caller then runs either the version with
 * messages or the quiet one. The four change classes share one path: the handler computes the
 * final solutions, the message step of the type may stop the change, and the solutions are written
 * last. Direct setting skips that computation, and the refusals return false without touching the
 * model. What a step learns travels in the solutions and the why-information, not in the action.
 */
#include "framework/constraints/CConstraintActions.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstMessage.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/devcaps/device_caps.h"

#include "platform/errors.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace Zqpf {

namespace {

// Reduces the final solutions to the pairs a message box takes, in list order; an empty list gives
// empty pairs.
CFeatureOptionPairs Pairs(const std::list<CSolution>& solutions)
{
    CFeatureOptionPairs pairs;
    pairs.reserve(solutions.size());
    for (const CSolution& solution : solutions) pairs.push_back({solution.feature, solution.option});
    return pairs;
}

CFeatureOptionPairs Pairs(const std::list<CCstEntry>& entries)
{
    CFeatureOptionPairs pairs;
    pairs.reserve(entries.size());
    for (const CCstEntry& entry : entries) pairs.push_back({entry.feature, entry.option});
    return pairs;
}

// The static empty string outlives the call, so the reference returned for a null why-information
// does not dangle.
const std::string& MessageId(const CWhyCstInfo* why)
{
    static const std::string kNone;
    return why ? why->GetText() : kNone;
}

// Null stands both for a missing creator and for one that made no message. The callers read it
// differently: a report or a refusal box is left out, while a question counts as declined.
std::unique_ptr<CCstMessage> Message(CCstMessageCreator* messages, INT kind, const std::string& id)
{
    return messages ? messages->CreateMessage(kind, id) : nullptr;
}

// For the classes that serve several action values and must be told theirs. A failed allocation
// gives null, not an exception.
template <typename T> std::unique_ptr<CConstraintAction> New(INT action)
{
    return std::unique_ptr<CConstraintAction>(new (std::nothrow) T(action));
}

template <typename T> std::unique_ptr<CConstraintAction> New()
{
    return std::unique_ptr<CConstraintAction>(new (std::nothrow) T());
}

} // namespace

// The value chosen here is also what GetType answers later. Values without a case of their own,
// such as 9 or -1, end in the refusing default, so an unexpected value blocks the change instead
// of letting it through.
std::unique_ptr<CConstraintAction> CreateConstraintActionFor(INT action)
{
    switch (action) {
    case kCstNormal:
    case kCstMarked:
        return New<CConstraintAction_Normal>(action);
    case kCstSilentChange:
        return New<CConstraintAction_SilentChange>();
    case kCstChange:
        return New<CConstraintAction_Change>();
    case kCstSelectionChange:
        return New<CConstraintAction_SelectionChange>();
    case kCstSelection:
        return New<CConstraintAction_Selection>();
    case kCstNotAllow:
        return New<CConstraintAction_NotAllow>();
    default:
        return New<CConstraintAction_NoSolution>(action);
    }
}

// --- the shared steps ----------------------------------------------------------------------

bool CConstraintAction_Engine::SetDirectly(const char* feature, const char* option, IDeviceModelMgr* model)
{
    // The null checks come first because the model takes std::string arguments, which cannot be
    // built from null. Success means exactly S_OK; another success code such as S_FALSE counts as
    // a failure.
    return model && feature && option && model->SetOptionString(feature, option) == S_OK;
}

bool CConstraintAction_Engine::ComputeChange(const char* feature, const char* option, IDeviceModelMgr* model,
                                             ICstHandler* handler, CFinalSolutionsInfo* solutions)
{
    if (!feature || !option || !handler || !solutions) return false;
    const bool ok = CCstHandler::ApplyChange(handler, nullptr, 0, feature, option, solutions);
    // A refused change can still write here: if PaperSize=P4 is refused by a lock and P2 was
    // chosen instead, P2 is written. The result stays false, so the caller still treats the
    // request itself as refused.
    if (!ok && solutions->replacement) ApplySolutions(model, solutions->GetSolutions());
    return ok;
}

void CConstraintAction_Engine::ShowLockedWarning(const CFinalSolutionsInfo& solutions,
                                                 CCstMessageCreator* messages)
{
    if (!solutions.GetWarning() || !messages) return;
    const std::unique_ptr<CCstMessage> warning =
        messages->CreateMessageByID(solutions.GetInstallableWarning() ? "WARNING_115" : "WARNING_113");
    // The answer is dropped because the change has already been refused; the box just informs.
    if (warning) (void)warning->Show();
}

// --- set directly ----------------------------------------------------------------------------

bool CConstraintAction_Normal::Execute(const char* feature, const char* option, IDeviceModelMgr* model,
                                       CWhyCstInfo*, ICstHandler*, CCstMessageCreator*)
{
    // With no change to compute there are no solutions to follow and nothing to ask, so the
    // why-information, the handler and the creator go unused.
    return SetDirectly(feature, option, model);
}

bool CConstraintAction_Normal::ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                                              ICstHandler*)
{
    return SetDirectly(feature, option, model);
}

// --- the changes -----------------------------------------------------------------------------

bool CConstraintAction_ChangeBase::ExecuteQuietly(const char* feature, const char* option,
                                                  IDeviceModelMgr* model, ICstHandler* handler)
{
    CFinalSolutionsInfo solutions;
    if (!ComputeChange(feature, option, model, handler, &solutions)) return false;
    // The requested option is itself among the solutions, so nothing sets it separately: A=s with
    // a rule that moves B writes A=s and then B=s.
    ApplySolutions(model, solutions.GetSolutions());
    return true;
}

bool CConstraintAction_ChangeBase::Execute(const char* feature, const char* option, IDeviceModelMgr* model,
                                           CWhyCstInfo* why, ICstHandler* handler,
                                           CCstMessageCreator* messages)
{
    CFinalSolutionsInfo solutions;
    if (!ComputeChange(feature, option, model, handler, &solutions)) {
        // Must follow ComputeChange, which fills in whether a warning is wanted and of which kind.
        ShowLockedWarning(solutions, messages);
        return false;
    }
    // The last point at which an allowed change can stop with the model untouched, so a type that
    // needs consent has to get it in this step.
    if (!AskOrReport(feature, option, model, why, solutions, messages)) return false;
    ApplySolutions(model, solutions.GetSolutions());
    return true;
}

CConstraintAction_SilentChange::CConstraintAction_SilentChange()
    : CConstraintAction_ChangeBase(kCstSilentChange)
{
}

// Consents without looking at anything, so Execute differs from the quiet version just in the
// warning for locked settings.
bool CConstraintAction_SilentChange::AskOrReport(const char*, const char*, IDeviceModelMgr*, CWhyCstInfo*,
                                                 const CFinalSolutionsInfo&, CCstMessageCreator*)
{
    return true;
}

CConstraintAction_Change::CConstraintAction_Change() : CConstraintAction_ChangeBase(kCstChange) {}

// The report: the change goes through whatever the user answers.
bool CConstraintAction_Change::AskOrReport(const char* feature, const char* option, IDeviceModelMgr* model,
                                           CWhyCstInfo* why, const CFinalSolutionsInfo& solutions,
                                           CCstMessageCreator* messages)
{
    if (!IsWarningDisplayOn(model)) return true;
    // The creator gets the action value as the kind and the rule's message field as the id, for
    // example 2 and "Changed".
    if (const std::unique_ptr<CCstMessage> report = Message(messages, kCstChange, MessageId(why)))
        (void)report->ConfirmChange(feature, option, Pairs(solutions.GetSolutions()));
    return true;
}

CConstraintAction_SelectionChange::CConstraintAction_SelectionChange()
    : CConstraintAction_ChangeBase(kCstSelectionChange)
{
}

CConstraintAction_SelectionChange::CConstraintAction_SelectionChange(INT type) : CConstraintAction_ChangeBase(type)
{
}

bool CConstraintAction_SelectionChange::AskOrReport(const char* feature, const char* option,
                                                    IDeviceModelMgr* model, CWhyCstInfo* why,
                                                    const CFinalSolutionsInfo& solutions,
                                                    CCstMessageCreator* messages)
{
    // With the warning display off the question counts as answered yes.
    if (!IsWarningDisplayOn(model)) return true;
    // The kind stays SELECTIONCHANGE even for a derived action built with another type value.
    const std::unique_ptr<CCstMessage> question = Message(messages, kCstSelectionChange, MessageId(why));
    if (!question) return false; // a question that cannot be asked gives no consent
    const CFeatureOptionPairs changes = Pairs(solutions.GetSolutions());
    // This family also takes the causes, so its box can give the reason next to the changes. The
    // cast borrows the object; question keeps owning it.
    if (auto* confirmation = dynamic_cast<CCstMessage_08*>(question.get()))
        return confirmation->ShowMessage(feature, option,
                                         why ? Pairs(why->GetCauses()) : CFeatureOptionPairs{}, changes);
    // A creator that broke its promise of the CCstMessage_08 family: its plain confirmation.
    return question->ConfirmChange(feature, option, changes);
}

CConstraintAction_Selection::CConstraintAction_Selection() : CConstraintAction_ChangeBase(kCstSelection) {}

// The model is left unnamed because the warning display has no say here: the question is put even
// when warnings are off.
bool CConstraintAction_Selection::AskOrReport(const char* feature, const char* option, IDeviceModelMgr*,
                                              CWhyCstInfo* why, const CFinalSolutionsInfo& solutions,
                                              CCstMessageCreator* messages)
{
    const std::unique_ptr<CCstMessage> question = Message(messages, kCstSelection, MessageId(why));
    if (!question) return false; // a question that cannot be asked gives no consent
    return question->ConfirmChange(feature, option, Pairs(solutions.GetSolutions()));
}

// --- the refusals ----------------------------------------------------------------------------

CConstraintAction_NotAllow::CConstraintAction_NotAllow() : CConstraintAction_Engine(kCstNotAllow) {}

namespace {

// A name like "$Name" fails at its first character. The empty name needs its own test, as all_of
// is true for an empty range, and the cast keeps isalnum defined for negative char values.
bool IsFeatureName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// The settings the refusing rules' macros read, as the causes of a refusal whose rules named
// none (a rule whose target is a macro over other features has no condition to name): each
// feature once, not the refused one, without the description's own switches ("$Name").
CFeatureOptionPairs MacroCauses(const char* feature, const char* option, ICstHandler* handler)
{
    CFeatureOptionPairs causes;
    if (!handler) return causes;
    // A separate object, so the reads gathered by this second check do not mix with the caller's
    // why-information.
    CWhyCstInfo switches;
    handler->CheckOptionWithSwitches(nullptr, 0, feature, option, &switches);
    for (const CCstSwitchValue& read : switches.GetSwitchValues()) {
        // Values read by rules of other actions did not cause this refusal. If A.b is refused
        // through a macro that switches on B, and B is at y, the pair B=y remains.
        if (read.action != kCstNotAllow || read.name == feature || !IsFeatureName(read.name)) continue;
        if (std::none_of(causes.begin(), causes.end(),
                         [&read](const CFeatureOptionPair& pair) { return pair.feature == read.name; }))
            causes.push_back({read.name, read.value});
    }
    return causes;
}

} // namespace

bool CConstraintAction_NotAllow::Execute(const char* feature, const char* option, IDeviceModelMgr*,
                                         CWhyCstInfo* why, ICstHandler* handler, CCstMessageCreator* messages)
{
    if (feature && option) {
        CFeatureOptionPairs causes = why ? Pairs(why->GetCauses()) : CFeatureOptionPairs{};
        // Recorded causes take precedence; the second check runs just when there are none.
        if (causes.empty()) causes = MacroCauses(feature, option, handler);
        // ConfirmChange receives the causes here, where the change actions pass their solutions.
        // Its answer is ignored, so pressing OK does not turn the refusal into consent.
        if (const std::unique_ptr<CCstMessage> refusal = Message(messages, kCstNotAllow, MessageId(why)))
            (void)refusal->ConfirmChange(feature, option, causes);
    }
    return false;
}

bool CConstraintAction_NotAllow::ExecuteQuietly(const char*, const char*, IDeviceModelMgr*, ICstHandler*)
{
    return false;
}

// An action value outside the known ones ends here too, so a rule with a misspelt action word
// refuses without a box.
bool CConstraintAction_NoSolution::Execute(const char*, const char*, IDeviceModelMgr*, CWhyCstInfo*,
                                           ICstHandler*, CCstMessageCreator*)
{
    return false;
}

bool CConstraintAction_NoSolution::ExecuteQuietly(const char*, const char*, IDeviceModelMgr*, ICstHandler*)
{
    return false;
}

} // namespace Zqpf
