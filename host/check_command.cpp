/*
 * Tries one Feature=Option change on the sample printer and prints what the rules say and what a
 * user would meet. RunCheckCommand first rejects unknown names and values the settings cannot
 * take, then questions the constraint handler, and last has PrintExecution really carry the change
 * out. Carry does one such run between two settings snapshots and restores the first, so every run
 * starts from the same settings. Message boxes are answered by a hook instead of a person, which
 * lets the change be repeated for each button of the first box. RuleRefusal is a separate entry
 * that gives only the text of a refusal by the rules.
 */
#include "host/check_command.h"

#include "framework/constraints/CConstraintActions.h"
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/description/CResourceHandler.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"

#include "host/message_boxes.h"
#include "host/sample_settings.h"
#include "host/suggest.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/utf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace plvhost {

namespace {

// Pairs an action code of the constraint engine with the word and the explanation printed for it.
struct CActionText
{
    INT action;
    const char* word;
    const char* meaning;
};
constexpr CActionText kActions[] = {
    {Zqpf::kCstNormal, "NORMAL", "allowed; no rule asks for anything"},
    {Zqpf::kCstSilentChange, "SILENTCHANGE", "allowed; the rules' changes are made without a message"},
    {Zqpf::kCstChange, "CHANGE", "allowed; the rules' changes are made, then reported"},
    {Zqpf::kCstSelectionChange, "SELECTIONCHANGE", "the user is asked before the rules' changes are made"},
    {Zqpf::kCstSelection, "SELECTION", "the user is always asked"},
    {Zqpf::kCstMarked, "MARKED", "allowed; the option is marked"},
    {Zqpf::kCstNotAllow, "NOTALLOW", "refused"},
    {Zqpf::kCstShow, "SHOW", "allowed; shown with a mark"},
    {Zqpf::kCstChecked, "CHECKED", "allowed; shown checked"},
    {Zqpf::kCstDimOut, "DIMOUT", "refused; the control is dimmed"},
    {Zqpf::kCstHide, "HIDE", "refused; the control is hidden"},
    {Zqpf::kCstUnknownAction, "(unknown)", "refused: a rule has an action word the engine does not know"},
};

// The events a check may name, which are no features of the model.
bool IsEvent(const std::string& feature, const std::string& option)
{
    // Both halves must match: AllProp=START is no event, and RunCheckCommand then reports the
    // misuse.
    return (feature == "AllProp" && option == "OPEN") || (feature == "Printing" && option == "START");
}

// The message of a rule as the string library gives it; empty when it is no reference the
// library resolves.
std::string ResolvedMessage(Zqpf::CDeviceDescription_PlugIn* description, const std::string& text)
{
    // A reference has the form "RESDLL.name.12", with the string's number after the last dot. The
    // last dot must lie beyond index 7, so at least one character stands between the two dots:
    // "RESDLL.12" (last dot at 6) and "RESDLL..12" (at 7) are both turned down.
    constexpr std::string_view kPrefix = "RESDLL.";
    const size_t dot = text.rfind('.');
    UINT id = 0;
    if (description && text.starts_with(kPrefix) && dot != std::string::npos && dot > kPrefix.size()) {
        const auto [end, error] = std::from_chars(text.data() + dot + 1, text.data() + text.size(), id);
        std::u16string resolved;
        // The number has to reach the end of the text, so "12a" is no reference, and neither is a
        // text ending in its dot.
        if (error == std::errc() && end == text.data() + text.size() &&
            Zqpf::CResourceHandler(description->GetDescriptionFolder()).GetString(description, id, resolved))
            return Zqpf::WStringToUtf8(resolved);
    }
    return {};
}

// The message of a rule as the string library gives it, with its reference; the text as it
// stands when it is no reference the library resolves.
std::string MessageText(Zqpf::CDeviceDescription_PlugIn* description, const std::string& text)
{
    const std::string resolved = ResolvedMessage(description, text);
    return resolved.empty() ? "\"" + text + "\"" : "\"" + resolved + "\" (" + text + ")";
}

// Gives "none" for an empty list, so that the printed line is never left blank after its label.
template <typename List, typename Format> std::string Join(const List& list, Format format)
{
    if (list.empty()) return "none";
    std::string joined;
    for (const auto& entry : list) joined += (joined.empty() ? "" : ", ") + format(entry);
    return joined;
}

// The buttons of a box's button set, in the order it shows them.
std::vector<int> Buttons(UINT type)
{
    // The mask drops the icon and default-button bits, which share the value with the button set.
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    }
}

// A run of the change: whether it was applied, and what the settings then hold that they did
// not before, as "Feature=Option, ...".
constexpr int kBoxFails = -1; // the first box fails (answers 0)
// The two fields are independent: a refused change can still leave settings altered, which Outcome
// words as "set instead".
struct CRun
{
    bool applied = false;
    std::string changes;
};
// Carries out the change as the sheet does (the action of the check, with its messages), the
// first box answered with `first` (0: as nobody sees it, its default button; kBoxFails: the box
// fails) and every later one with its default button; the boxes shown go into *boxes. The
// settings are put back afterwards.
CRun Carry(Zqpf::CDeviceModelMgr& manager, Zqpf::CCstHandler& handler, Zqpf::CCstMessageCreator& messages,
           const std::string& feature, const std::string& option, int first,
           std::vector<PlvMessageBoxRecord>* boxes)
{
    // The hook refers to this call's locals and uses *boxes to tell the first box from later ones.
    // The caller must therefore pass an empty list, and the box is recorded only after that test.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        int button = PlvDefaultMessageBoxAnswer(box.type);
        if (boxes->empty() && first != 0) button = first == kBoxFails ? 0 : first;
        boxes->push_back(box);
        return PlvMessageBoxAnswer{button, false};
    });
    // Taken before the action runs, as it serves both for finding the changes and for putting the
    // settings back.
    const std::unique_ptr<Zqpf::CSettingsSnapshot> before = manager.CreateSettingsSnapshot();
    CRun run;
    Zqpf::CWhyCstInfo why;
    // When the handler gives no action, nothing is executed and the run counts as not applied.
    if (const std::unique_ptr<Zqpf::CConstraintAction> action =
            handler.CreateConstraintAction(feature.c_str(), option.c_str(), &why))
        run.applied = action->Execute(feature.c_str(), option.c_str(), &manager, &why, &handler, &messages);
    // The hook must go before this function returns, because it holds references to the function's
    // parameters.
    PlvSetMessageBoxHook({});
    const std::unique_ptr<Zqpf::CSettingsSnapshot> after = manager.CreateSettingsSnapshot();
    for (const auto& [name, value] : *after) {
        const auto old = before->find(name);
        // A setting that was not there before counts as changed, just like one with another value.
        if (old == before->end() || old->second != value)
            run.changes += (run.changes.empty() ? "" : ", ") + name + "=" + value;
    }
    // Done for refused runs too, since they may have set something. Without it the next answer
    // would be tried on the settings this run left behind.
    manager.RestoreSettingsSnapshot(*before);
    return run;
}

std::string Outcome(const CRun& run)
{
    if (run.applied) return "applied, " + (run.changes.empty() ? "nothing changes" : "set: " + run.changes);
    return "refused, " + (run.changes.empty() ? "nothing changes" : "set instead: " + run.changes);
}

void PrintBox(const PlvMessageBoxRecord& box)
{
    std::string buttons;
    for (int button : Buttons(box.type))
        buttons += (buttons.empty() ? "" : ", ") + std::string(ButtonName(button));
    std::printf("  message box \"%s\" (%s%s):\n", PlvUtf16ToUtf8(box.caption).c_str(), buttons.c_str(),
                box.withCheck ? "; with \"Don't show again\"" : "");
    std::string text = MessageBoxText(box);
    size_t start = 0;
    // When no newline is left, `end` becomes the text's size and `start` moves one past it, which
    // ends the loop. For "ab\ncd" the ends are 2 and 5 and `start` goes 0, 3, 6. The <= makes an
    // empty text print one empty line.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::printf("    | %s\n", text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// Why the settings model refuses `feature`=`option` without a rule: the administrator fixes
// the feature, or its value does not fit what it holds (a number out of its range, a text too
// long). Empty when neither says why.
std::string RefusalReason(Zqpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    const Zqpf::CPreConfigInfo preConfig(manager.GetContext(), nullptr);
    std::string enforced;
    // Asking for the very value the administrator enforces is no refusal.
    if (preConfig.GetEnforcedOption(feature, enforced) && enforced != option)
        return feature + " is fixed by the administrator to " + enforced +
               " (the driver's configuration file enforces it)";
    Zqpf::CPrinterDriverSettings* settings = PlugInSettings(manager);
    // The first store that holds the feature decides; later stores are not asked. Without settings
    // the loop does not run and no reason is given.
    for (int i = 0; settings && i < Zqpf::CPrinterDriverSettings::kStoreCount; ++i) {
        Zqpf::CFeatureOnDevmode* item = nullptr;
        if (!settings->GetStore(i)->FindItem(feature.c_str(), &item)) continue;
        std::string limit;
        if (!item->CheckText(option.c_str(), &limit)) return feature + " takes " + limit;
        break;
    }
    return {};
}

// What the user sees when the sheet carries out the change, and what each answer does. True
// when the change is carried out as nobody answers a box.
bool PrintExecution(Zqpf::CDeviceModelMgr& manager, Zqpf::CCstHandler& handler, const std::string& feature,
                    const std::string& option)
{
    // The facade receives the addresses of the layout, resource and handler objects, and the
    // message creator is built on the facade. The locals are declared in that order so that the
    // creator is destroyed first and the objects it may reach outlive it.
    Zqpf::CDeviceDescription_PlugIn* description = manager.GetPlugInDescription();
    Zqpf::CLayoutHandler layout;
    layout.Initialize(description, &manager);
    Zqpf::CResourceHandler resources(description->GetDescriptionFolder());
    Zqpf::CDataMgr facade;
    facade.SetDeviceModelMgr(&manager);
    facade.SetLayoutHandler(&layout);
    facade.SetResourceHandler(&resources);
    facade.SetCstHandler(&handler);
    std::u16string libraries;
    (void)facade.GetDefaultResourceDLL("String", libraries);
    Zqpf::CCstMessageCreator messages(facade, libraries, nullptr);

    // This listing shows the boxes itself.
    PlvSetMessageBoxObserver({});
    std::vector<PlvMessageBoxRecord> boxes;
    // The first run answers every box with its default button. It shows which boxes appear and
    // also supplies the result this function returns.
    const CRun unseen = Carry(manager, handler, messages, feature, option, 0, &boxes);
    if (boxes.empty()) {
        std::printf("  message box: none\n  carried out: %s\n", Outcome(unseen).c_str());
        if (const std::string reason = unseen.applied ? std::string() : RefusalReason(manager, feature, option);
            !reason.empty())
            std::printf("  why: %s\n", reason.c_str());
    } else {
        for (const PlvMessageBoxRecord& box : boxes) PrintBox(box);
        // Only the first box is varied; the boxes after it keep their default buttons. A first box
        // with Yes and No thus leads to four runs in all: the unseen one, one for each button, and
        // the failing one.
        for (int button : Buttons(boxes.front().type)) {
            std::vector<PlvMessageBoxRecord> shown;
            const CRun run = Carry(manager, handler, messages, feature, option, button, &shown);
            std::printf("  answered %s: %s\n", ButtonName(button), Outcome(run).c_str());
        }
        std::vector<PlvMessageBoxRecord> failed;
        // The failing box is a case of its own, because it answers 0, which is none of the buttons
        // tried above.
        const CRun run = Carry(manager, handler, messages, feature, option, kBoxFails, &failed);
        std::printf("  the box failing: %s\n", Outcome(run).c_str());
    }
    PrintMessageBoxes();
    // The trial answers above do not count here, so a change that goes through only with a button
    // other than the default is reported as not carried out.
    return unseen.applied;
}

} // namespace

// Checks the option without carrying it out. The result is empty unless the rules answer NOTALLOW,
// so the other refusing actions, such as DIMOUT or HIDE, give no text here. It is also empty when
// there is no description or handler to ask. A rule whose message cannot be resolved gets the
// general sentence, so a NOTALLOW never looks like consent.
std::string RuleRefusal(Zqpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    Zqpf::CDeviceDescription_PlugIn* description = manager.GetPlugInDescription();
    const auto handler = description ? Zqpf::CCstHandler::CreateInstance(description, &manager) : nullptr;
    if (!handler) return {};
    Zqpf::CWhyCstInfo why;
    handler->CheckOptionAndReset(nullptr, 0, feature.c_str(), option.c_str(), &why);
    if (why.GetAction() != Zqpf::kCstNotAllow) return {};
    const std::string message = ResolvedMessage(description, why.GetText());
    return message.empty() ? "the printer's rules do not allow it with the other settings" : message;
}

// Returns 0 only when the rules allow the change and the run with default answers applies it.
// Unknown names, values the settings refuse and failures to open the printer all give 1.
int RunCheckCommand(const std::string& feature, const std::string& option)
{
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    Zqpf::CDeviceModelMgr& manager = sample.Manager();
    Zqpf::CDeviceDescription_PlugIn* description = manager.GetPlugInDescription();
    const auto handler = Zqpf::CCstHandler::CreateInstance(description, &manager);

    // Events skip the name checks, as the model has no such features or options to look up.
    if (!IsEvent(feature, option)) {
        // Reached only when the option half is wrong, as in AllProp=CLOSE, so the message can name
        // the valid pairs instead of suggesting features.
        if (feature == "AllProp" || feature == "Printing") {
            std::fprintf(stderr,
                         "plvhost: %s is an event, not a feature: the events a check may name are AllProp=OPEN "
                         "and Printing=START\n",
                         feature.c_str());
            return 1;
        }
        if (!handler->GetCstDMM()->HasFeature(feature)) {
            std::vector<std::string> names;
            (void)manager.GetFeatureNames(names);
            std::fprintf(stderr, "plvhost: the sample printer has no feature %s%s\n", feature.c_str(),
                         Suggestion(feature, names).c_str());
            return 1;
        }
        std::vector<std::string> options;
        // An option is rejected here only when the feature really lists options. With an empty or
        // failed listing the value goes on to RefusalReason and the rules.
        if (manager.GetOptionNames(feature, options, 0) == S_OK && !options.empty() &&
            std::find(options.begin(), options.end(), option) == options.end()) {
            std::string known;
            for (const std::string& listed : options) known += (known.empty() ? "" : ", ") + listed;
            std::fprintf(stderr, "plvhost: %s has no option %s; its options: %s\n", feature.c_str(),
                         option.c_str(), known.c_str());
            return 1;
        }
    }

    std::string current;
    // A feature whose value cannot be read still gets a complete heading.
    if (manager.GetOptionString(feature, current) != S_OK) current = "(none)";
    // What --set refuses whatever the rules say (the administrator's fixed value, a value the
    // setting does not hold) is answered first, as the refusal it is.
    if (const std::string reason = IsEvent(feature, option) ? std::string() : RefusalReason(manager, feature, option);
        !reason.empty()) {
        std::printf("Check of %s=%s on the printer \"%s\" (now %s=%s):\n", feature.c_str(), option.c_str(),
                    Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), feature.c_str(), current.c_str());
        std::printf("  refused, as --set refuses it: %s\n", reason.c_str());
        return 1;
    }

    // Each question fills its own object. The action, message, reasons and requested changes
    // printed below come from this plain check, while the one with switches supplies only the
    // switch values.
    Zqpf::CWhyCstInfo why;
    handler->CheckOptionAndReset(nullptr, 0, feature.c_str(), option.c_str(), &why);
    Zqpf::CWhyCstInfo switches;
    handler->CheckOptionWithSwitches(nullptr, 0, feature.c_str(), option.c_str(), &switches);
    Zqpf::CFinalSolutionsInfo solutions;
    // The return value says whether the change may stand. `solutions` is looked at in both cases,
    // because a refused change can still carry settings that a forced rule makes.
    const bool allowed = handler->ChangeOption(nullptr, 0, feature.c_str(), option.c_str(), &solutions);

    std::printf("Check of %s=%s on the printer \"%s\" (now %s=%s):\n", feature.c_str(), option.c_str(),
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), feature.c_str(), current.c_str());
    // An action without a row in the table is still printed, as "(unknown)" with its number.
    const auto text = std::find_if(std::begin(kActions), std::end(kActions),
                                   [&](const CActionText& entry) { return entry.action == why.GetAction(); });
    std::printf("  action: %s (%d): %s\n", text == std::end(kActions) ? "(unknown)" : text->word,
                static_cast<int>(why.GetAction()),
                text == std::end(kActions) ? "refused: an action the engine does not know" : text->meaning);
    std::printf("  message: %s\n",
                why.GetText().empty() ? "none" : MessageText(description, why.GetText()).c_str());
    // Generic so that it serves the causes as well as both lists of solutions, whose entries have
    // a feature and an option.
    const auto pair = [](const auto& entry) { return entry.feature + "=" + entry.option; };
    std::printf("  reasons: %s\n", Join(why.GetCauses(), pair).c_str());
    std::printf("  switch values the macros read: %s\n",
                Join(switches.GetSwitchValues(), [](const Zqpf::CCstSwitchValue& entry) {
                    return entry.name + "=" + entry.value;
                }).c_str());
    std::printf("  the rules ask for: %s\n", Join(why.GetSolutions(), pair).c_str());
    if (allowed) {
        std::printf("  resulting changes: %s\n", Join(solutions.GetSolutions(), pair).c_str());
    } else if (!solutions.GetSolutions().empty()) {
        std::printf("  resulting changes: none, the change is refused: a forced rule sets %s\n",
                    Join(solutions.GetSolutions(), pair).c_str());
    } else {
        std::printf("  resulting changes: none, the change is refused\n");
    }
    for (const std::string& problem : handler->GetLoadProblems())
        std::printf("  rule not read: %s\n", problem.c_str());
    // A check whose change is refused (by its rules or by the settings) answers so.
    const bool carried = PrintExecution(manager, *handler, feature, option);
    // Both halves are needed. A change the rules allow after a question still gives 1 when the
    // box's default button declines it.
    return allowed && carried ? 0 : 1;
}

} // namespace plvhost
