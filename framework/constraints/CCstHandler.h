#pragma once
// CCstHandler: the constraint engine's entry point over one device description and one device
// model manager (see ICstHandler.h for what each question answers).
//
// At creation the handler loads every rule set of the description once: the top-level
// "*ConstraintsArray:" entries into the normal list and the "*ForcedConstraintsArray:" entries
// into the forced list, in description order; the hide list (the sets that are hide rules) is
// loaded at the first GetHiddenFeatures. The rules are never reloaded; Rebind only hands the
// trial view another manager. The problems of the rules that could not be loaded (every set
// keeps refusing what it refuses, CConstraintsArray.h) are written to the trace log, one line
// "Constraint rule: <problem>" each, when the handler is made.
//
// A check puts the option into the trial overlay, asks every set of a list, and puts the
// feature's earlier option back; a change follows every rule that fires, depth first, with
// the options each sets kept in the overlay, refused as soon as a rule refuses or the chain
// reaches kMaxTrialDepth nested changes (rules that keep setting each other end there), and
// then applies the forced rules to every resulting pair. The model is never written.
//
// Owned by its creator and used on one thread; the description and the manager are borrowed and
// must outlive it. The virtual operations keep their declaration order: those of ICstHandler,
// then the handler's own.

#include "framework/model/cstif/ICstHandler.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CCstDMM;
class CCstFeaturesInfo;
class CConstraintsArray;
class CDXDAccess;
class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

class CCstHandler : public ICstHandler
{
public:
    // How deep changes may nest: depths 0 to kMaxTrialDepth - 1.
    static constexpr INT kMaxTrialDepth = 20;

    // A new handler over the description and the manager, initialised (the caller owns it).
    static std::unique_ptr<CCstHandler> CreateInstance(CDeviceDescription_PlugIn* description,
                                                       IDeviceModelMgr* manager);

    explicit CCstHandler(CDeviceDescription_PlugIn* description);
    CCstHandler(const CCstHandler&) = delete;
    CCstHandler& operator=(const CCstHandler&) = delete;
    ~CCstHandler() override;

    bool GetFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features) override;
    bool GetHiddenFeatures(CCstFeaturesInfo** features) override;
    bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                              CCstOptionsInfo* options) override;
    bool CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                     CWhyCstInfo* why, bool reset) override;
    bool CheckOptionWithSwitches(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                 CWhyCstInfo* why) override;
    // 1. Clears the overlay. 2. Follows the normal rules (TrialChange at depth 0); a refusal
    // answers false with *solutions untouched. 3. Every pair of the overlay goes into
    // *solutions, in feature-keyword order. 4. When the requested pair is among them, the
    // forced rules are applied to each pair (the requested feature taken out of the overlay
    // first) and the overlay is copied again. Answers whether *solutions holds the requested
    // pair; the overlay is empty afterwards.
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;
    bool RefreshFeatureConstraints() override;
    INT GetFeatureConstraintLevel(const char* feature) override;
    bool EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options) override;
    // Checks with reset into *why and answers the action for its action value
    // (CreateConstraintActionFor, CConstraintActions.h).
    std::unique_ptr<CConstraintAction> CreateConstraintAction(const char* feature, const char* option,
                                                              CWhyCstInfo* why) override;
    CCstDMM* GetCstDMM() override;
    bool IsChangeAllowed(INT action) override;

    // 14. Hands the trial view another manager (which also clears the overlay).
    virtual void Rebind(IDeviceModelMgr* manager);
    // 15. Tests `feature` taking `option` against one list (the forced one with `forced`).
    virtual bool TestOption(PVOID reserved1, INT reserved2, const std::string& feature,
                            const std::string& option, CWhyCstInfo* why, bool forced, bool reset);
    // 16. Builds the accessor and the view and loads the normal and the forced list.
    virtual void Initialize(IDeviceModelMgr* manager);
    virtual void LoadConstraintsArray();
    virtual void LoadConstraintsArrayEx();
    virtual void LoadForcedConstraintsArray();
    // 20. The trial of setting `feature` to `option` at `depth` (see above); false when refused.
    virtual bool TrialChange(PVOID reserved1, INT reserved2, const std::string& feature,
                             const std::string& option, bool forced, INT depth);
    // 21. True for the change actions, 1 to 4.
    virtual bool IsChangeAction(INT action);

    // The change of `handler` (any handler: a specialised ChangeOption takes part) followed by
    // the pass over settings the administrator locked (locked_settings.h): true when the
    // change may be applied as *solutions now says. Without customisation data the answer is
    // ChangeOption's.
    static bool ApplyChange(ICstHandler* handler, PVOID reserved1, INT reserved2, const char* feature,
                            const char* option, CFinalSolutionsInfo* solutions);

    // The rules the description holds that were left out, with their reasons, and the notes of
    // rules loaded with a fault (an unknown action word), set by set.
    std::vector<std::string> GetLoadProblems() const;
    const std::vector<std::unique_ptr<CConstraintsArray>>& GetNormalList() const { return m_normal; }
    const std::vector<std::unique_ptr<CConstraintsArray>>& GetForcedList() const { return m_forced; }

private:
    void LoadSets(const char* keyword, std::vector<std::unique_ptr<CConstraintsArray>>& list);

    CDeviceDescription_PlugIn* m_description;
    std::unique_ptr<CCstDMM> m_view;
    std::unique_ptr<CDXDAccess> m_access;
    std::vector<std::unique_ptr<CConstraintsArray>> m_normal;
    std::vector<std::unique_ptr<CConstraintsArray>> m_hide;
    std::vector<std::unique_ptr<CConstraintsArray>> m_forced;
    std::unique_ptr<CCstFeaturesInfo> m_featureConstraints;
    std::unique_ptr<CCstFeaturesInfo> m_hiddenFeatures;
    bool m_hiddenFeaturesBuilt = false;
};

} // namespace Zqpf
