/*
 * Lets a test drive the settings model's constraint calls and read them back as one ordered log.
 * The model asks the lent engine for a handler, the handler passes calls on to a single table
 * handler, and the engine, the output-bin handlers and the actions write to that same `calls`
 * list. The links between these objects are plain pointers that own nothing, so the table handler
 * must outlive the engine and every handler or action made from it. Declaring the table first,
 * then the engine, then CLentCstEngine gives the right order of destruction.
 */
#pragma once
// Test support: the constraint engine as the settings model sees it, answering from tables.
//
// CTableCstHandler answers every handler operation from its tables (option levels, check
// answers, change answers, feature levels, macros) and records each call in `calls`; its
// actions set the option directly in the model and record themselves too. CForwardingCstHandler
// passes every operation to another handler (the shape of the engine's wrapping handlers);
// COutputBinCstHandler adds the proposal `proposal` to every ChangeOption. CTestCstEngine lends
// the model handlers that forward to one table handler (so a test reads what the model asked),
// output-bin handlers with a set proposal, a change that is the handler's own ChangeOption, and
// no message creator (it records what it was asked). Everything lives on the test's stack.

#include "framework/model/cstif/CConstraintAction.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_engine.h"
#include "framework/model/cstif/cst_levels.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plvtest {

using CFeatureOption = std::pair<std::string, std::string>;

// The tables are read at the time of each call, so a test may change them between calls. A missing
// entry mostly means "no constraint" and still answers true; EvaluateMacro is the exception and
// answers false.
class CTableCstHandler : public Zqpf::ICstHandler
{
public:
    // The answer to one checked option: the action number to report and the other settings
    // proposed with it.
    struct CCheck
    {
        INT action = 0;
        std::vector<CFeatureOption> solutions;
    };

    // An action that sets the option in the model and answers `result` (Execute) or
    // `quietResult` (ExecuteQuietly).
    class CAction : public Zqpf::CConstraintAction
    {
    public:
        // `type` becomes the action's type in the base class. The owner is kept by pointer because
        // both the log and the result are taken from it when the action runs.
        CAction(CTableCstHandler* owner, INT type) : CConstraintAction(type), m_owner(owner) {}
        bool Execute(const char* feature, const char* option, Zqpf::IDeviceModelMgr* model,
                     Zqpf::CWhyCstInfo*, Zqpf::ICstHandler*, Zqpf::CCstMessageCreator* messages) override
        {
            // The suffix lets a test tell whether a message creator reached the action.
            m_owner->calls.push_back(std::string("Execute ") + feature + "=" + option +
                                     (messages ? " with messages" : ""));
            // The model's answer is dropped, so the result depends on `actionResult` alone, even
            // if the model refused the option. A null model skips the write but the call is still
            // recorded.
            if (model) (void)model->SetOptionString(feature, option);
            return m_owner->actionResult;
        }
        bool ExecuteQuietly(const char* feature, const char* option, Zqpf::IDeviceModelMgr* model,
                            Zqpf::ICstHandler*) override
        {
            m_owner->calls.push_back(std::string("ExecuteQuietly ") + feature + "=" + option);
            if (model) (void)model->SetOptionString(feature, option);
            // Both ways of running the action answer the same `actionResult`, read now rather than
            // when the action was created.
            return m_owner->actionResult;
        }

    private:
        CTableCstHandler* m_owner;
    };

    bool GetFeatureConstraints(PVOID, INT, Zqpf::CCstFeaturesInfo* features) override
    {
        calls.push_back("GetFeatureConstraints");
        // Features are added in the map's sorted order, not in the order the test entered them.
        // GetFeatureConstraintLevel reads the same table, so the two agree.
        for (const auto& [feature, level] : featureLevels) features->Add(feature, level);
        return true;
    }
    // Lends the address of the member `hidden`; the caller must not delete it, and later changes
    // to the member show through the pointer.
    bool GetHiddenFeatures(Zqpf::CCstFeaturesInfo** features) override
    {
        calls.push_back("GetHiddenFeatures");
        *features = &hidden;
        return true;
    }
    bool GetOptionConstraints(PVOID, INT, const char* feature, Zqpf::CCstOptionsInfo* options) override
    {
        calls.push_back(std::string("GetOptionConstraints ") + feature);
        const auto found = optionLevels.find(feature);
        if (found == optionLevels.end()) return answerOptionLevels;
        // Levels are added even when `answerOptionLevels` is false, so a test can pair a failing
        // answer with a filled result.
        for (const auto& [option, level] : found->second) options->Add(option, level, "");
        return answerOptionLevels;
    }
    // The outcome is carried by `why`, not by the return value, which is true either way. With
    // action 2 and one solution Tray=1 stored for Duplex=On, checking Duplex=On sets action 2 and
    // adds Tray=1 with action 2. An option without an entry leaves `why` untouched. `reset` only
    // changes the name written to the log.
    bool CheckOption(PVOID, INT, const char* feature, const char* option, Zqpf::CWhyCstInfo* why,
                     bool reset) override
    {
        calls.push_back(std::string(reset ? "CheckOptionAndReset " : "CheckOption ") + feature + "=" +
                        option);
        const auto found = checks.find({feature, option});
        if (found == checks.end()) return true;
        why->SetAction(found->second.action);
        for (const auto& [f, o] : found->second.solutions) why->AddSolution(f, o, found->second.action);
        return true;
    }
    bool CheckOptionWithSwitches(PVOID, INT, const char* feature, const char* option,
                                 Zqpf::CWhyCstInfo*) override
    {
        calls.push_back(std::string("CheckOptionWithSwitches ") + feature + "=" + option);
        return true;
    }
    bool ChangeOption(PVOID, INT, const char* feature, const char* option,
                      Zqpf::CFinalSolutionsInfo* solutions) override
    {
        calls.push_back(std::string("ChangeOption ") + feature + "=" + option);
        // Solutions are set before the refusal is looked at, so a pair found in both `changes` and
        // `lockRefusals` hands back its solutions together with the warning and false.
        const auto found = changes.find({feature, option});
        if (found != changes.end())
            for (const auto& [f, o] : found->second) solutions->SetSolution(f, o);
        // As the pass over locked settings answers a change it refuses.
        if (lockRefusals.count({feature, option})) {
            solutions->SetWarning(true);
            return false;
        }
        return true;
    }
    // There is nothing to recompute, since levels come straight from the tables; only the call
    // itself matters to a test.
    bool RefreshFeatureConstraints() override
    {
        calls.push_back("RefreshFeatureConstraints");
        return true;
    }
    INT GetFeatureConstraintLevel(const char* feature) override
    {
        calls.push_back(std::string("GetFeatureConstraintLevel ") + feature);
        const auto found = featureLevels.find(feature);
        // A feature without an entry has level 0.
        return found == featureLevels.end() ? 0 : found->second;
    }
    bool EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options) override
    {
        calls.push_back(std::string("EvaluateMacro ") + macro + " [" + feature + "]");
        // The macro is found by its name alone; `feature` appears in the log but does not affect
        // the answer. Found options are appended to the caller's list.
        const auto found = macros.find(macro);
        if (found == macros.end()) return false;
        options->insert(options->end(), found->second.begin(), found->second.end());
        return true;
    }
    std::unique_ptr<Zqpf::CConstraintAction> CreateConstraintAction(const char* feature, const char* option,
                                                                    Zqpf::CWhyCstInfo* why) override
    {
        calls.push_back(std::string("CreateConstraintAction ") + feature + "=" + option);
        // The check has to come first: it fills `why`, and the next line takes the new action's
        // type from there. `why` must therefore not be null.
        CheckOptionAndReset(nullptr, 0, feature, option, why);
        return std::make_unique<CAction>(this, why->GetAction());
    }
    Zqpf::CCstDMM* GetCstDMM() override { return nullptr; }
    // Applies the shared level rule instead of a table, so tests see the same decision as other
    // callers of that function. Neither this nor GetCstDMM is recorded in `calls`.
    bool IsChangeAllowed(INT action) override { return Zqpf::IsCstChangeAllowed(action); }

    // A vector holds each feature's levels so that options are added in the order the test lists
    // them.
    std::map<std::string, std::vector<std::pair<std::string, INT>>> optionLevels;
    bool answerOptionLevels = true;
    // Keyed by the feature and option being checked; the solutions inside name the other settings.
    std::map<CFeatureOption, CCheck> checks;
    // Maps a requested change to the settings that it brings along.
    std::map<CFeatureOption, std::vector<CFeatureOption>> changes;
    std::set<CFeatureOption> lockRefusals;
    std::map<std::string, INT> featureLevels;
    std::map<std::string, std::list<std::string>> macros;
    Zqpf::CCstFeaturesInfo hidden;
    bool actionResult = true;
    // Shared with the engine and its output-bin handlers, so entries from all of them appear in
    // call order.
    std::vector<std::string> calls;
};

// Adds no log entry of its own, so a call that passes through it appears once in the table's list.
// The target is not owned and must outlive this object.
class CForwardingCstHandler : public Zqpf::ICstHandler
{
public:
    explicit CForwardingCstHandler(Zqpf::ICstHandler* target) : m_target(target) {}

    bool GetFeatureConstraints(PVOID r1, INT r2, Zqpf::CCstFeaturesInfo* features) override
    {
        return m_target->GetFeatureConstraints(r1, r2, features);
    }
    bool GetHiddenFeatures(Zqpf::CCstFeaturesInfo** features) override
    {
        return m_target->GetHiddenFeatures(features);
    }
    bool GetOptionConstraints(PVOID r1, INT r2, const char* feature, Zqpf::CCstOptionsInfo* options) override
    {
        return m_target->GetOptionConstraints(r1, r2, feature, options);
    }
    bool CheckOption(PVOID r1, INT r2, const char* feature, const char* option, Zqpf::CWhyCstInfo* why,
                     bool reset) override
    {
        return m_target->CheckOption(r1, r2, feature, option, why, reset);
    }
    bool CheckOptionWithSwitches(PVOID r1, INT r2, const char* feature, const char* option,
                                 Zqpf::CWhyCstInfo* why) override
    {
        return m_target->CheckOptionWithSwitches(r1, r2, feature, option, why);
    }
    bool ChangeOption(PVOID r1, INT r2, const char* feature, const char* option,
                      Zqpf::CFinalSolutionsInfo* solutions) override
    {
        return m_target->ChangeOption(r1, r2, feature, option, solutions);
    }
    bool RefreshFeatureConstraints() override { return m_target->RefreshFeatureConstraints(); }
    INT GetFeatureConstraintLevel(const char* feature) override
    {
        return m_target->GetFeatureConstraintLevel(feature);
    }
    bool EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options) override
    {
        return m_target->EvaluateMacro(macro, feature, options);
    }
    std::unique_ptr<Zqpf::CConstraintAction> CreateConstraintAction(const char* feature, const char* option,
                                                                    Zqpf::CWhyCstInfo* why) override
    {
        // The action comes from the target and points back to it, so it stays usable after this
        // forwarding handler is gone.
        return m_target->CreateConstraintAction(feature, option, why);
    }
    Zqpf::CCstDMM* GetCstDMM() override { return m_target->GetCstDMM(); }
    bool IsChangeAllowed(INT action) override { return m_target->IsChangeAllowed(action); }

private:
    Zqpf::ICstHandler* m_target;
};

// Only ChangeOption differs from the base; the other operations still reach the target.
class COutputBinCstHandler : public CForwardingCstHandler
{
public:
    COutputBinCstHandler(Zqpf::ICstHandler* target, std::vector<CFeatureOption> proposal,
                         std::vector<std::string>* calls)
        : CForwardingCstHandler(target), m_proposal(std::move(proposal)), m_calls(calls)
    {
    }
    // The change is not passed to the target, so the table's `changes` and `lockRefusals` play no
    // part here. The answer is true even with an empty proposal, and the brackets in the log entry
    // set it apart from the table's own ChangeOption.
    bool ChangeOption(PVOID, INT, const char* feature, const char* option,
                      Zqpf::CFinalSolutionsInfo* solutions) override
    {
        m_calls->push_back(std::string("OutputBin ChangeOption [") + feature + "=" + option + "]");
        for (const auto& [f, o] : m_proposal) solutions->SetSolution(f, o);
        return true;
    }

private:
    std::vector<CFeatureOption> m_proposal;
    std::vector<std::string>* m_calls;
};

// Handlers are handed over to the caller, but what they were asked stays in the table, so a test
// can read it after the model has destroyed them.
class CTestCstEngine : public Zqpf::ICstEngine
{
public:
    explicit CTestCstEngine(CTableCstHandler* table) : m_table(table) {}

    std::unique_ptr<Zqpf::ICstHandler> CreateHandler(Zqpf::CDeviceDescription_PlugIn* description,
                                                     Zqpf::IDeviceModelMgr*) override
    {
        // Recorded before the refusal below, so a refused request still shows in the log.
        m_table->calls.push_back(description ? "CreateHandler" : "CreateHandler without a description");
        if (refuseHandlers) return nullptr;
        return std::make_unique<CForwardingCstHandler>(m_table);
    }
    std::unique_ptr<Zqpf::ICstHandler> CreateOutputBinHandler(Zqpf::ICstHandler* handler,
                                                              Zqpf::IDeviceModelMgr*) override
    {
        // The proposal is copied into the new handler, so changing `outputBinProposal` later
        // affects only handlers created afterwards. The log is shared by pointer.
        return std::make_unique<COutputBinCstHandler>(handler, outputBinProposal, &m_table->calls);
    }
    bool ApplyChange(Zqpf::ICstHandler* handler, PVOID r1, INT r2, const char* feature, const char* option,
                     Zqpf::CFinalSolutionsInfo* solutions) override
    {
        // The handler then records its own entry: a change through a forwarding handler logs
        // "ApplyChange" followed by "ChangeOption feature=option".
        m_table->calls.push_back("ApplyChange");
        return handler->ChangeOption(r1, r2, feature, option, solutions);
    }
    std::shared_ptr<Zqpf::CCstMessageCreator>
    CreateMessageCreator(Zqpf::IDataMgr*, const std::u16string& libraries, HWND owner) override
    {
        // Only the latest arguments are kept, while the counter grows with each request. This call
        // is not written to `calls`.
        messageLibraries = libraries;
        messageOwner = owner;
        ++messageCreators;
        return nullptr;
    }

    // While true, CreateHandler returns null, which lets a test exercise a model left without a
    // handler; output-bin handlers are not affected.
    bool refuseHandlers = false;
    std::vector<CFeatureOption> outputBinProposal;
    std::u16string messageLibraries;
    HWND messageOwner = nullptr;
    int messageCreators = 0;

private:
    CTableCstHandler* m_table;
};

// Lends the engine for the life of the object.
class CLentCstEngine
{
public:
    // Registers the engine without taking ownership, so the engine must outlive this object.
    explicit CLentCstEngine(Zqpf::ICstEngine* engine) { Zqpf::SetCstEngine(engine); }
    // Leaves no engine set rather than restoring an earlier one, so the lifetimes of two such
    // objects should not overlap.
    ~CLentCstEngine() { Zqpf::SetCstEngine(nullptr); }
    // A copy would clear the engine when destroyed, while the first object was still meant to be
    // lending it.
    CLentCstEngine(const CLentCstEngine&) = delete;
    CLentCstEngine& operator=(const CLentCstEngine&) = delete;
};

} // namespace plvtest
