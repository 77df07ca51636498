// The device model manager's follow-up of settings transfers (resets and customisation
// defaults), its print preparation and its constraint handler.

#include "framework/model/manager/CDeviceModelMgr.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/features/CFeature.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/cstif/constraint_engine.h"
#include "framework/model/features/option_checks.h"

#include "platform/errors.h"

#include <exception>
#include <list>

namespace Zqpf {

namespace {

// The transfer that loads the settings of a job from the printer.
constexpr INT kJobTransfer = 4;
// The loads after which the reset table applies: all of it, or where nothing was loaded.
constexpr INT kResetAllTransfer = 7;
constexpr INT kResetUnloadedTransfer = 8;

// Features that go back to their defaults after a load of kind 7 or 8, with the storage that
// holds each.
struct CResetEntry
{
    const char* keyword;
    INT storage;
};
constexpr CResetEntry kResetTable[] = {{"AccountingSystem", 1},
                                       {"wmLogfont", 5},
                                       {"FormFolder", 5},
                                       {"RegionalPaperSetting", 7},
                                       {"SwitchPaperSize", 7}};

// Stored-value states after which a kind-8 load still resets the feature: a default was
// read, or nothing is loaded (or the storage does not hold the feature).
constexpr INT kStateDefaultRead = 0;
constexpr INT kStateNotLoaded = 3;

// The special-page papers, reset in this order after loads of kinds 1 to 3 (or on request).
constexpr const char* kSpecialPagePapers[] = {"SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize", "Units"};

// The constraint level from which a key counts as dimmed.
constexpr INT kDimmedLevel = 9;

// The group of the perfect-binding sizes and its features.
constexpr const char* kPerfectBindingGroup = "TAB_T018_PerfectBinding";
constexpr const char* kPerfectBindingSizes[] = {"FinishingSize", "BodyPaperSize", "CoverPaperSize"};

// The printer's description through the singleton; null when it cannot be loaded.
CDeviceDescription_PlugIn* PrinterDescription(HANDLE printer)
{
    try {
        return CDXDSingleton::GetInstance()->Get(printer);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

// --- after a transfer ----------------------------------------------------------------------------

void CDeviceModelMgr::ApplyTransferDefaults(INT kind, bool resetFlag)
{
    ResetAfterTransfer(kind, resetFlag);
    if (!m_customized) return;
    if (kind == kResetAllTransfer || kind == kResetUnloadedTransfer) {
        ApplyCustomDefaultsAll();
    } else {
        ApplyCustomDefaultsTemporary();
    }
}

void CDeviceModelMgr::ResetAfterTransfer(INT kind, bool resetFlag)
{
    if (kind == kResetAllTransfer) {
        for (const CResetEntry& entry : kResetTable) ResetToDefaultOption(entry.keyword);
        return;
    }
    if (kind == kResetUnloadedTransfer) {
        CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
        for (const CResetEntry& entry : kResetTable) {
            // The stores load a value at its first read; read it so that the state tells
            // whether the storage holds one, not merely that nothing has asked yet.
            std::string current;
            (void)GetOptionString(entry.keyword, current);
            const INT state =
                plugIn ? plugIn->GetStoredValueState(entry.storage, entry.keyword) : kStateNotLoaded;
            if (state == kStateDefaultRead || state == kStateNotLoaded) ResetToDefaultOption(entry.keyword);
        }
        return;
    }
    if (resetFlag || kind == 1 || kind == 2 || kind == 3)
        for (const char* keyword : kSpecialPagePapers) ResetToDefaultOption(keyword);
}

void CDeviceModelMgr::ApplyCustomDefaultsAll()
{
    for (const auto& [keyword, feature] : m_features) ApplyCustomDefault(keyword);
}

void CDeviceModelMgr::ApplyCustomDefaultsTemporary()
{
    for (const auto& [keyword, feature] : m_features) {
        if (keyword == "WarningDisplaying") continue;
        std::list<std::string> kind;
        if (GetFeatureAttributeString(keyword, "*OEMDataType:", kind) == S_OK && !kind.empty() &&
            kind.front() == "TEMPORARY")
            ApplyCustomDefault(keyword);
    }
}

void CDeviceModelMgr::ApplyCustomDefault(const std::string& keyword)
{
    if (CCustomizeInfo(this).IsUseDefaultOption(keyword)) ResetToDefaultOption(keyword.c_str());
}

void CDeviceModelMgr::ResetToDefaultOption(const char* keyword)
{
    if (!keyword || !FindFeature(keyword)) return;
    std::list<std::string> defaults;
    if (GetFeatureAttributeString(keyword, "DefaultOption", defaults) != S_OK || defaults.empty()) return;
    (void)SetOptionString(keyword, defaults.front());
}

void CDeviceModelMgr::SetTransferKind(INT kind)
{
    m_transferKind = kind;
}

// --- the requested paper size ------------------------------------------------------------------

void CDeviceModelMgr::SetValuePair(WORD paperSize, DWORD fields)
{
    m_requestedPaperSize = paperSize;
    m_requestedPaperFields = fields;
}

void CDeviceModelMgr::GetValuePair(WORD* paperSize, DWORD* fields)
{
    if (paperSize) *paperSize = m_requestedPaperSize;
    if (fields) *fields = m_requestedPaperFields;
}

// --- print preparation -------------------------------------------------------------------------

bool CDeviceModelMgr::PrepareRenderSettings()
{
    TransferSettings(m_context, kJobTransfer, false, false);
    if (PreRenderCheck() != 0) return false;
    CFinalSolutionsInfo solutions;
    if (!ResolvePerfectBindingSizes(&solutions)) return false;
    return ApplyFinalSolutions(&solutions);
}

DWORD CDeviceModelMgr::PreRenderCheck()
{
    return 0;
}

bool CDeviceModelMgr::ResolvePerfectBindingSizes(CFinalSolutionsInfo* solutions)
{
    CDeviceDescription_PlugIn* description = PrinterDescription(m_context);
    if (!description) return false;
    ICstEngine* engine = GetCstEngine();
    if (!m_constraints) {
        if (engine) m_constraints = engine->CreateHandler(description, this);
        if (!m_constraints) return false;
    }

    // The output bin that the settings call for.
    {
        std::unique_ptr<ICstHandler> outputBin =
            engine ? engine->CreateOutputBinHandler(m_constraints.get(), this) : nullptr;
        if (!outputBin) return false;
        CFinalSolutionsInfo proposed;
        outputBin->ChangeOption(nullptr, 0, "", "", &proposed);
        const std::list<CSolution>& pairs = proposed.GetSolutions();
        if (pairs.size() > 1) return false;
        if (pairs.size() == 1) (void)SetOptionString(pairs.front().feature, pairs.front().option);
    }

    std::string perfectBinding;
    if (GetOptionString("EnablePerfectBinding", perfectBinding) == S_OK && perfectBinding == "True") {
        CLayoutHandler layout;
        layout.Initialize(m_description, this);
        CDataMgr facade;
        facade.SetDeviceModelMgr(this);
        facade.SetCstHandler(m_constraints.get());
        facade.SetLayoutHandler(&layout);
        bool repair = false;
        for (const char* size : kPerfectBindingSizes)
            repair = repair || !IsCurrentOptionListed(&facade, size);
        for (const char* size : kPerfectBindingSizes) repair = repair || IsCurrentOptionHidden(&facade, size);
        // Every feature of the group, at every depth, goes back to its default; a layout
        // without the group has nothing to reset.
        if (repair) ResetGroupToDefault(&facade, kPerfectBindingGroup);
    }

    m_constraints->ChangeOption(nullptr, 0, "Printing", "START", solutions);
    return true;
}

bool CDeviceModelMgr::ApplyFinalSolutions(CFinalSolutionsInfo* solutions)
{
    if (!solutions) return true;
    for (const CSolution& solution : solutions->GetSolutions())
        (void)SetOptionString(solution.feature, solution.option);
    return true;
}

// --- the constraint handler --------------------------------------------------------------------

bool CDeviceModelMgr::EnsureConstraintHandler()
{
    if (!m_constraints) {
        CDeviceDescription_PlugIn* description = PrinterDescription(m_context);
        ICstEngine* engine = GetCstEngine();
        if (!description || !engine) return false;
        m_constraints = engine->CreateHandler(description, this);
        if (!m_constraints) return false;
    }
    m_constraints->RefreshFeatureConstraints();
    return true;
}

bool CDeviceModelMgr::IsBelowConstraintLevel(const char* key)
{
    if (!m_constraints && !EnsureConstraintHandler()) return true;
    return m_constraints->GetFeatureConstraintLevel(key) < kDimmedLevel;
}

} // namespace Zqpf
