/*
 * Applies a checked change and then decides whether it may stand when customisation fixes some
 * features. ApplyChange lets the handler's ChangeOption fill the solutions; ResolveLockedSettings
 * copies them into a pair list, has SplitLockedSolutions divide it, and rewrites the caller's
 * solutions only for a kept N-up change or a fallback paper size. Verdicts on single options come
 * from CanSetOption and IsOptionAllowedByLevel, which ask the handler again. The handler's trial
 * overlay is shared state: RetryKeepingLocked must fill it before its first check and empty it on
 * leaving.
 */
#include "framework/constraints/locked_settings.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace Zqpf {

namespace {

IDeviceModelMgr* ModelOf(ICstHandler* handler)
{
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    return view ? view->GetDeviceModelMgr() : nullptr;
}

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Clears the trial overlay when it goes out of scope.
class COverlayScope
{
public:
    explicit COverlayScope(CCstDMM* view) : m_view(view) {}
    ~COverlayScope()
    {
        if (m_view) m_view->ClearTrialOptions();
    }
    // A copy's destructor would clear the overlay while the first scope still needs it.
    COverlayScope(const COverlayScope&) = delete;
    COverlayScope& operator=(const COverlayScope&) = delete;

private:
    CCstDMM* m_view;
};

} // namespace

bool CCstHandler::ApplyChange(ICstHandler* handler, PVOID reserved1, INT reserved2, const char* feature,
                              const char* option, CFinalSolutionsInfo* solutions)
{
    if (!handler || !feature || !option || !solutions) return false;
    // A refusal by the rules returns before the pass, so the pass adds no lock warning to it.
    if (!handler->ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
    IDeviceModelMgr* model = ModelOf(handler);
    if (!model || !model->IsCustomizeLoaded()) return true;
    return ResolveLockedSettings(handler, reserved1, reserved2, feature, solutions);
}

bool ResolveLockedSettings(ICstHandler* handler, PVOID reserved1, INT reserved2, const std::string& feature,
                           CFinalSolutionsInfo* solutions)
{
    if (!handler || !solutions) return false;
    const std::list<CSolution>& pairs = solutions->GetSolutions();
    // Tested before the split, so locks are not consulted at all: Orientation=y with
    // MarginShiftPosition=y and L=y stands even when L is fixed to x.
    if (feature == "Orientation" && std::any_of(pairs.begin(), pairs.end(), [](const CSolution& pair) {
            return pair.feature == "MarginShiftPosition";
        }))
        return true;

    // Works on a copy because the split removes entries, while a refused change keeps its full
    // list in *solutions.
    CLockedPairs allowed;
    for (const CSolution& pair : pairs) allowed.emplace_back(pair.feature, pair.option);
    std::vector<std::string> blocked;
    if (!SplitLockedSolutions(handler, &allowed, &blocked)) return true;

    // ImageOrder need not be the only blocked feature; the retry tests each one. On success {B=y,
    // ImageOrder=y, MultipleUp=y} becomes {B=y, MultipleUp=y}.
    if (feature == "MultipleUp" && Contains(blocked, "ImageOrder") &&
        RetryKeepingLocked(handler, reserved1, reserved2, blocked, allowed)) {
        solutions->Clear();
        for (const auto& [f, o] : allowed) solutions->SetSolution(f, o);
        return true;
    }

    FlagLockedWarning(handler, solutions, blocked);
    if (feature != "PaperSize") {
        solutions->replacement = false;
        return false;
    }
    std::string fallback;
    if (FindFallbackPaperSize(handler, fallback)) {
        solutions->Clear();
        solutions->SetSolution("PaperSize", fallback);
        solutions->replacement = true;
    }
    // Still false when a fallback was found; the caller can tell that case only by the replacement
    // flag.
    return false;
}

bool SplitLockedSolutions(ICstHandler* handler, CLockedPairs* allowed, std::vector<std::string>* blocked)
{
    if (!allowed || !blocked) return false;
    const CCustomizeInfo customize(ModelOf(handler));
    const size_t before = blocked->size();
    CLockedPairs kept;
    for (auto& pair : *allowed) {
        // The flag alone does not block. With L fixed to x, the pair L=y is blocked and L=x is
        // kept.
        if (customize.IsNotChange(pair.first) && !customize.IsFixedToOption(pair.first, pair.second)) {
            blocked->push_back(pair.first);
        } else {
            kept.push_back(std::move(pair));
        }
    }
    *allowed = std::move(kept);
    // Compared with the size on entry, because names are appended to whatever the caller's list
    // already held.
    return blocked->size() != before;
}

bool RetryKeepingLocked(ICstHandler* handler, PVOID reserved1, INT reserved2,
                        const std::vector<std::string>& blocked, const CLockedPairs& allowed)
{
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    if (!view) return false;
    view->ClearTrialOptions();
    const COverlayScope clearAtEnd(view);
    // All pairs go into the overlay before the first check, so each is judged together with the
    // others and not against a half-made change.
    for (const auto& [f, o] : allowed) view->SetTrialOption(f, o);

    // `reset` is false here and below: a check that cleared the overlay would take away the pairs
    // the later checks depend on.
    for (const auto& [f, o] : allowed)
        if (!CanSetOption(handler, reserved1, reserved2, f, o, false)) return false;

    for (const std::string& locked : blocked) {
        std::string current;
        (void)view->GetOption(locked, current);
        CWhyCstInfo why;
        handler->CheckOption(reserved1, reserved2, locked.c_str(), current.c_str(), &why, false);
        for (const CCstEntry& solution : why.GetSolutions()) {
            // Keeping the locked option may itself ask for changes. If it wants B=z while the
            // allowed pairs hold B=y, the two cannot stand together; solutions for features
            // outside the allowed pairs do not count here.
            const bool moves = std::any_of(allowed.begin(), allowed.end(), [&](const auto& pair) {
                return pair.first == solution.feature && pair.second != solution.option;
            });
            if (moves) return false;
        }
        if (!CanSetOption(handler, reserved1, reserved2, locked, current, false)) return false;
    }
    return true;
}

bool CanSetOption(ICstHandler* handler, PVOID reserved1, INT reserved2, const std::string& feature,
                  const std::string& option, bool reset)
{
    if (!handler) return false;
    if (!IsOptionAllowedByLevel(handler, reserved1, reserved2, feature, option)) return false;
    CWhyCstInfo why;
    handler->CheckOption(reserved1, reserved2, feature.c_str(), option.c_str(), &why, reset);
    // One cause whose level forbids a change is enough to refuse the option, even though its own
    // level passed.
    for (const CCstEntry& cause : why.GetCauses())
        if (!IsOptionAllowedByLevel(handler, reserved1, reserved2, cause.feature, cause.option)) return false;
    return true;
}

bool IsOptionAllowedByLevel(ICstHandler* handler, PVOID reserved1, INT reserved2, const std::string& feature,
                            const std::string& option)
{
    if (!handler) return false;
    CCstOptionsInfo levels;
    handler->GetOptionConstraints(reserved1, reserved2, feature.c_str(), &levels);
    // The first entry for the option decides, and the handler judges what its level means.
    for (const CCstOptionLevel& level : levels.GetList())
        if (level.option == option) return handler->IsChangeAllowed(level.level);
    return true;
}

void FlagLockedWarning(ICstHandler* handler, CFinalSolutionsInfo* solutions,
                       const std::vector<std::string>& blocked)
{
    if (!solutions) return;
    // Set before the view is looked at, so the warning stands even when the installable list
    // cannot be read.
    solutions->SetWarning(true);
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    std::vector<std::string> installable;
    if (!view || view->GetOptionNames("InstallableOptionList", installable, 0) != S_OK) return;
    if (std::any_of(blocked.begin(), blocked.end(),
                    [&](const std::string& feature) { return Contains(installable, feature); }))
        solutions->SetInstallableWarning(true);
}

bool FindFallbackPaperSize(ICstHandler* handler, std::string& option)
{
    option.clear();
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    if (!view) return false;
    // The committed paper, not the requested one, decides whether a fallback is needed.
    std::string committed;
    (void)view->GetCommittedOption("PaperSize", committed);
    if (CanSetOption(handler, nullptr, 0, "PaperSize", committed, true)) return false;
    std::list<std::string> defaults;
    // A failed read ends the search with no fallback; a successful read of an empty list goes on
    // to the first allowed paper size.
    if (view->GetFeatureAttributeString("PaperSize", "DefaultOption", defaults) != S_OK) return false;
    if (!defaults.empty() && !defaults.front().empty() &&
        CanSetOption(handler, nullptr, 0, "PaperSize", defaults.front(), true)) {
        option = defaults.front();
    } else {
        (void)FindFirstAllowedPaperSize(handler, option);
    }
    return !option.empty();
}

bool FindFirstAllowedPaperSize(ICstHandler* handler, std::string& option)
{
    option.clear();
    CCstDMM* view = handler ? handler->GetCstDMM() : nullptr;
    std::vector<std::string> papers;
    if (!view || view->GetOptionNames("PaperSize", papers, 0) != S_OK) return false;
    for (const std::string& paper : papers) {
        // With P1 and P2 dimmed, the loop passes both over and returns P3.
        if (!CanSetOption(handler, nullptr, 0, "PaperSize", paper, true)) continue;
        option = paper;
        return true;
    }
    return false;
}

} // namespace Zqpf
