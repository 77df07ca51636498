#pragma once
// CCstHandler_Override: the base of the specialised constraint handlers of the user interface,
// which wrap a handler and change some of its answers (mostly ChangeOption).
//
// Every operation is handed to the wrapped handler (GetTargetHandler) with the same arguments,
// except CheckOptionAndReset, which runs this object's own CheckOption, and
// CreateConstraintAction, which checks through this object's CheckOptionAndReset. The wrapped
// handler is borrowed and must outlive the wrapper. The virtual operations keep their order:
// those of ICstHandler, then GetTargetHandler.

#include "framework/model/cstif/ICstHandler.h"

namespace Zqpf {

class CCstHandler_Override : public ICstHandler
{
public:
    explicit CCstHandler_Override(ICstHandler* handler);
    ~CCstHandler_Override() override;

    bool GetFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features) override;
    bool GetHiddenFeatures(CCstFeaturesInfo** features) override;
    bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                              CCstOptionsInfo* options) override;
    bool CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                     CWhyCstInfo* why, bool reset) override;
    bool CheckOptionWithSwitches(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                 CWhyCstInfo* why) override;
    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override;
    // The wrapped handler's change with the pass over settings the administrator locked
    // (CCstHandler::ApplyChange).
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;
    bool RefreshFeatureConstraints() override;
    INT GetFeatureConstraintLevel(const char* feature) override;
    bool EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options) override;
    // Checks through this object's CheckOptionAndReset and answers the action for the action
    // value (CreateConstraintActionFor, CConstraintActions.h).
    std::unique_ptr<CConstraintAction> CreateConstraintAction(const char* feature, const char* option,
                                                              CWhyCstInfo* why) override;
    CCstDMM* GetCstDMM() override;
    bool IsChangeAllowed(INT action) override;

    virtual ICstHandler* GetTargetHandler();

private:
    ICstHandler* m_handler;
};

} // namespace Zqpf
