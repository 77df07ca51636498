/*
 * Routes calls to four providers held as plain pointers, and answers with a fixed failure value
 * while the provider concerned is null. Most paths are a null check and a forward; the rest divert
 * the PostScript memory feature to the core UI, expand image references, or run an option change
 * through an action that a constraint handler makes. The image path joins two providers: the model
 * supplies the text and the constraint handler expands a reference found in it. Providers must
 * stay alive while the facade is used, and the model manager must be set before the setters that
 * hand their value on to it.
 */
#include "framework/model/manager/CDataMgr.h"

#include "framework/model/cstif/CConstraintAction.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/layout/ILayoutHandler.h"
#include "framework/model/cstif/constraint_engine.h"

#include "framework/description/IResourceHandler.h"

#include "platform/errors.h"
#include "platform/printcore.h"

#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Zqpf {

namespace {

// The feature that goes to the PostScript core's UI instead of the model.
constexpr std::string_view kPSMemoryFeature = "UsedPSMemory";
// The name sent to the core UI in place of "UsedPSMemory". Its nine characters plus three zeros
// are the 12 bytes added to the option's length.
constexpr std::string_view kPSMemoryKeyword = "%PSMemory";
// Tied to the keyword's length and to kMaxPSMemoryOption; change one and the static_assert in
// SetPSMemoryOption shows whether the others still fit.
constexpr size_t kPSMemoryBufferSize = 64;
// The input type an unknown feature answers.
constexpr INT kUnknownInputType = 11;

// The null test must come first, because comparing a string_view with a null pointer would read
// through it. The comparison covers the whole text and its case, so "usedpsmemory" goes to the
// model.
bool IsPSMemory(const char* feature)
{
    return feature && kPSMemoryFeature == feature;
}

// The asterisk and the colon are part of the key. "*Icon:" is absent here, so a feature's "*Icon:"
// is read from the model like an ordinary attribute, without expanding a reference.
bool IsFeatureImageKey(const std::string& key)
{
    return key == "*Bitmap:" || key == "*Bitmap2:";
}

// Must list the keys whose option value packs library and reference into one text, since a match
// sends the value through the split at "=".
bool IsOptionImageKey(const std::string& key)
{
    return key == "*Bitmap:" || key == "*Bitmap2:" || key == "*Icon:";
}

// Used where no layout handler is set, so that a wrong sheet kind is still told apart from a
// missing layout.
bool IsSheetKind(const std::string& kind)
{
    return kind == "DOCPROP" || kind == "DEVPROP";
}

} // namespace

// The two pointers belong together: SetPSMemoryOption hands the object to the helper with each
// request. Passing a null helper turns the memory feature off again, and it then answers E_FAIL.
void CDataMgr::SetCoreUI(IPrintCoreUI2* coreUI, OEMUIOBJ* oemUIObject)
{
    m_coreUI = coreUI;
    m_oemUIObject = oemUIObject;
}

// --- the model ----------------------------------------------------------------------------------

HRESULT CDataMgr::GetOptionInt(const std::string& keyword, INT& value)
{
    if (m_manager) return m_manager->GetOptionInt(keyword, value);
    // The output is cleared on this path so that a caller that ignores the result reads 0 and not
    // a leftover value. The plain forwards further down leave their outputs untouched when the
    // manager is null.
    value = 0;
    return E_FAIL;
}

HRESULT CDataMgr::GetOptionString(const std::string& keyword, std::string& option)
{
    if (m_manager) return m_manager->GetOptionString(keyword, option);
    option.clear();
    return E_FAIL;
}

HRESULT CDataMgr::SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result)
{
    // Just the first pair is examined. When it matches, it is the one thing sent: the DEVMODE, the
    // later pairs and `written` are not used, so `written` keeps the caller's value. The check
    // comes before the manager test, so this path works without a model.
    if (pairs && count > 0 && IsPSMemory(pairs[0].pszFeature))
        return SetPSMemoryOption(pairs[0].pszOption ? pairs[0].pszOption : "", result);
    return m_manager ? m_manager->SetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written,
                                                      result)
                     : E_FAIL;
}

HRESULT CDataMgr::SetOptionString(const std::string& keyword, const std::string& option)
{
    if (keyword == kPSMemoryFeature) {
        // The core UI call takes a place for its result, but this signature has none to give back,
        // so the detail is dropped and the caller sees the HRESULT alone.
        DWORD result = 0;
        return SetPSMemoryOption(option, &result);
    }
    return m_manager ? m_manager->SetOptionString(keyword, option) : E_FAIL;
}

HRESULT CDataMgr::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    // A null pair falls through to the model. A null option text becomes an empty one, because a
    // std::string cannot be built from a null pointer; the request then carries the keyword with
    // an empty option, 12 bytes long.
    if (pair && IsPSMemory(pair->pszFeature))
        return SetPSMemoryOption(pair->pszOption ? pair->pszOption : "", result);
    return m_manager ? m_manager->SetOptionPair(pair, result) : E_FAIL;
}

HRESULT CDataMgr::SetOption(const char* keyword, const char* option, DWORD* result)
{
    // The option is replaced by an empty text on the memory path alone; the model receives the
    // caller's pointer as it is, null included.
    if (IsPSMemory(keyword)) return SetPSMemoryOption(option ? option : "", result);
    return m_manager ? m_manager->SetOption(keyword, option, result) : E_FAIL;
}

HRESULT CDataMgr::GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                            std::list<std::string>& values)
{
    // Image attributes take a detour that yields exactly two values, library and reference.
    // GetFeatureAttribute, the form with C strings, has no such detour and passes on what the
    // model stores.
    if (IsFeatureImageKey(attribute)) return GetFeatureImageAttribute(keyword, attribute, values);
    return m_manager ? m_manager->GetFeatureAttributeString(keyword, attribute, values) : E_FAIL;
}

HRESULT CDataMgr::GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                           const std::string& attribute, std::list<std::string>& values)
{
    // Here one stored text becomes two values, so a caller gets the same library and reference
    // layout for options as for features. GetOptionAttribute returns the model's data without the
    // split.
    if (IsOptionImageKey(attribute)) return GetOptionImageAttribute(keyword, option, attribute, values);
    return m_manager ? m_manager->GetOptionAttributeString(keyword, option, attribute, values) : E_FAIL;
}

// Handed on at once and not kept by the facade. Called before SetDeviceModelMgr it has no effect,
// and a manager set later does not receive the helper; the same holds for the four setters that
// follow.
void CDataMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper)
{
    if (m_manager) m_manager->SetCoreHelperPS(helper);
}

void CDataMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper)
{
    if (m_manager) m_manager->SetCoreHelperUni(helper);
}

void CDataMgr::SetPlugInDescription(CDeviceDescription_PlugIn* description)
{
    if (m_manager) m_manager->SetPlugInDescription(description);
}

void CDataMgr::SetPublicData(DEVMODEW* devmode)
{
    if (m_manager) m_manager->SetPublicData(devmode);
}

void CDataMgr::SetPlugInParameter(PVOID privateArea)
{
    if (m_manager) m_manager->SetPlugInParameter(privateArea);
}

HRESULT CDataMgr::GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size)
{
    return m_manager ? m_manager->GetFeatureData(keyword, buffer, size) : E_FAIL;
}

HRESULT CDataMgr::GetOptionW(const std::string& keyword, std::u16string& option)
{
    return m_manager ? m_manager->GetOptionW(keyword, option) : E_FAIL;
}

HRESULT CDataMgr::GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* keyword,
                                       const char** option)
{
    return m_manager ? m_manager->GetOptionFromDevmode(devmode, size, keyword, option) : E_FAIL;
}

HRESULT CDataMgr::SetFeatureData(const std::string& keyword, const void* data, DWORD size)
{
    return m_manager ? m_manager->SetFeatureData(keyword, data, size) : E_FAIL;
}

HRESULT CDataMgr::SetOptionW(const std::string& keyword, const std::u16string& option)
{
    return m_manager ? m_manager->SetOptionW(keyword, option) : E_FAIL;
}

HRESULT CDataMgr::SetOptionInt(const std::string& keyword, INT value)
{
    return m_manager ? m_manager->SetOptionInt(keyword, value) : E_FAIL;
}

HRESULT CDataMgr::GetFeatureNames(std::vector<std::string>& names)
{
    return m_manager ? m_manager->GetFeatureNames(names) : E_FAIL;
}

HRESULT CDataMgr::GetFeatureNameList(std::list<std::string>& names)
{
    return m_manager ? m_manager->GetFeatureNameList(names) : E_FAIL;
}

HRESULT CDataMgr::EnumFeatures(const char*** keywords, DWORD* count)
{
    return m_manager ? m_manager->EnumFeatures(keywords, count) : E_FAIL;
}

HRESULT CDataMgr::GetOptionNames(const std::string& keyword, std::vector<std::string>& options,
                                 DWORD selection)
{
    return m_manager ? m_manager->GetOptionNames(keyword, options, selection) : E_FAIL;
}

HRESULT CDataMgr::GetOptionNameList(const std::string& keyword, std::list<std::string>& options,
                                    DWORD selection)
{
    return m_manager ? m_manager->GetOptionNameList(keyword, options, selection) : E_FAIL;
}

HRESULT CDataMgr::GetGlobalAttributeString(const std::string& attribute, std::string& value)
{
    return m_manager ? m_manager->GetGlobalAttributeString(attribute, value) : E_FAIL;
}

HRESULT CDataMgr::GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    return m_manager ? m_manager->GetGlobalAttribute(attribute, type, data, size) : E_FAIL;
}

HRESULT CDataMgr::BindTopLevelAccessor(const char* entryKeyword, CDDAttribute* accessor)
{
    return m_manager ? m_manager->BindTopLevelAccessor(entryKeyword, accessor) : E_FAIL;
}

HRESULT CDataMgr::GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type, PBYTE* data,
                                      DWORD* size)
{
    return m_manager ? m_manager->GetFeatureAttribute(keyword, attribute, type, data, size) : E_FAIL;
}

HRESULT CDataMgr::GetOptionAttribute(const char* keyword, const char* option, const char* attribute,
                                     DWORD* type, PBYTE* data, DWORD* size)
{
    return m_manager ? m_manager->GetOptionAttribute(keyword, option, attribute, type, data, size) : E_FAIL;
}

INT CDataMgr::GetFeatureTypeString(const std::string& keyword)
{
    return m_manager ? m_manager->GetFeatureTypeString(keyword) : 0;
}

INT CDataMgr::GetFeatureType(const char* keyword)
{
    return m_manager ? m_manager->GetFeatureType(keyword) : 0;
}

INT CDataMgr::GetInputTypeString(const std::string& keyword)
{
    // Without a model the answer is the same as for an unknown feature, not 0, so callers must not
    // use 0 as the sign of a missing manager here, as they can for the feature type.
    return m_manager ? m_manager->GetInputTypeString(keyword) : kUnknownInputType;
}

INT CDataMgr::GetInputType(const char* keyword)
{
    return m_manager ? m_manager->GetInputType(keyword) : kUnknownInputType;
}

INT CDataMgr::GetOptionIndexString(const std::string& keyword, const std::string& option)
{
    return m_manager ? m_manager->GetOptionIndexString(keyword, option) : 0;
}

INT CDataMgr::GetOptionIndex(const char* keyword, const char* option)
{
    return m_manager ? m_manager->GetOptionIndex(keyword, option) : 0;
}

bool CDataMgr::GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name)
{
    return m_manager ? m_manager->GetFeatureDisplayNameW(keyword, name) : false;
}

HRESULT CDataMgr::GetFeatureDisplayName(const char* keyword, LPCWSTR* name)
{
    return m_manager ? m_manager->GetFeatureDisplayName(keyword, name) : E_FAIL;
}

bool CDataMgr::GetOptionDisplayNameW(const std::string& keyword, const std::string& option,
                                     std::u16string& name)
{
    return m_manager ? m_manager->GetOptionDisplayNameW(keyword, option, name) : false;
}

HRESULT CDataMgr::GetOptionDisplayName(const char* keyword, const char* option, LPCWSTR* name)
{
    return m_manager ? m_manager->GetOptionDisplayName(keyword, option, name) : E_FAIL;
}

// The caller owns the snapshot. It is null without a manager, so test it before passing it to
// RestoreSettingsSnapshot, which takes a reference.
std::unique_ptr<CSettingsSnapshot> CDataMgr::CreateSettingsSnapshot()
{
    return m_manager ? m_manager->CreateSettingsSnapshot() : nullptr;
}

void CDataMgr::RestoreSettingsSnapshot(const CSettingsSnapshot& snapshot)
{
    if (m_manager) m_manager->RestoreSettingsSnapshot(snapshot);
}

HRESULT CDataMgr::TransferSettings(HANDLE printer, INT kind)
{
    return m_manager ? m_manager->TransferSettings(printer, kind) : E_FAIL;
}

// Unlike the overload with two arguments, this one returns nothing, so a call without a manager is
// skipped with no sign to the caller.
void CDataMgr::TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool customizeFlag)
{
    if (m_manager) m_manager->TransferSettings(printer, kind, stateFlag, customizeFlag);
}

void CDataMgr::SetContext(HANDLE printer)
{
    if (m_manager) m_manager->SetContext(printer);
}

HANDLE CDataMgr::GetContext()
{
    return m_manager ? m_manager->GetContext() : nullptr;
}

bool CDataMgr::GetStateFlag()
{
    return m_manager ? m_manager->GetStateFlag() : false;
}

HRESULT CDataMgr::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    return m_manager ? m_manager->GetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDataMgr::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    return m_manager ? m_manager->SetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

DEVMODEW* CDataMgr::GetPublicData()
{
    return m_manager ? m_manager->GetPublicData() : nullptr;
}

HRESULT CDataMgr::GetDeviceFontNames(std::vector<std::string>& names)
{
    return m_manager ? m_manager->GetDeviceFontNames(names) : E_FAIL;
}

HRESULT CDataMgr::GetDeviceFontSubstitute(const std::string& font, std::list<std::u16string>& names)
{
    return m_manager ? m_manager->GetDeviceFontSubstitute(font, names) : E_FAIL;
}

HRESULT CDataMgr::GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                               std::vector<std::string>& values)
{
    return m_manager ? m_manager->GetDeviceFontAttributeString(font, attribute, values) : E_FAIL;
}

HRESULT CDataMgr::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                         DWORD* size)
{
    return m_manager ? m_manager->GetDeviceFontAttribute(font, attribute, type, data, size) : E_FAIL;
}
// --- option changes through constraint actions -------------------------------------------------

bool CDataMgr::ApplyOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler,
                                 CCstMessageCreator* messages)
{
    // The handler used is the argument, not the one stored by SetCstHandler; a caller that wants
    // the stored one must pass it.
    if (!handler) return false;
    // Declared before the action so that it is destroyed after it: the record is given to the
    // handler when the action is made and again to Execute, and has to live through both.
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action =
        handler->CreateConstraintAction(feature.c_str(), option.c_str(), &why);
    if (!action) return false;
    return action->Execute(feature.c_str(), option.c_str(), m_manager, &why, handler, messages);
}

bool CDataMgr::ApplyOptionChangeQuietly(const std::string& feature, const std::string& option,
                                        ICstHandler* handler)
{
    if (!handler) return false;
    // The record is needed to create the action, but ExecuteQuietly does not take it, so whatever
    // the handler wrote there is discarded on return.
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action =
        handler->CreateConstraintAction(feature.c_str(), option.c_str(), &why);
    if (!action) return false;
    return action->ExecuteQuietly(feature.c_str(), option.c_str(), m_manager, handler);
}

bool CDataMgr::ApplyOptionChangeInt(const std::string& feature, INT value, ICstHandler* handler,
                                    CCstMessageCreator* messages)
{
    // The text has no padding or plus sign: 12 becomes "12" and -3 becomes "-3". The option
    // keyword must be spelled the same way to match.
    return ApplyOptionChange(feature, std::to_string(value), handler, messages);
}

bool CDataMgr::ApplyOptionChangeWithOwner(const std::string& feature, const std::string& option,
                                          ICstHandler* handler, HWND owner)
{
    // Stays empty when there is no layout handler. The result is ignored on purpose, since missing
    // libraries should not stop the option change itself.
    std::u16string libraries;
    (void)GetDefaultResourceDLL("String", libraries);
    ICstEngine* engine = GetCstEngine();
    // Held in a local until the return, because ApplyOptionChange receives a bare pointer that
    // does not keep the creator alive. Without an engine that pointer is null and the change still
    // runs.
    const std::shared_ptr<CCstMessageCreator> messages =
        engine ? engine->CreateMessageCreator(this, libraries, owner) : nullptr;
    return ApplyOptionChange(feature, option, handler, messages.get());
}

bool CDataMgr::ApplyOptionChangeIntWithOwner(const std::string& feature, INT value, ICstHandler* handler,
                                             HWND owner)
{
    return ApplyOptionChangeWithOwner(feature, std::to_string(value), handler, owner);
}

// --- the layout --------------------------------------------------------------------------------

bool CDataMgr::EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names)
{
    if (m_layout) return m_layout->EnumTopLevels(sheetKind, names);
    // The kind is checked here just for the case without a layout; with one, the handler receives
    // it unchecked. "DOCPROP" therefore answers false at this point, while "docprop" throws
    // std::invalid_argument.
    if (!IsSheetKind(sheetKind)) throw std::invalid_argument("CRootInterpreter::EnumTopLevels");
    return false;
}

bool CDataMgr::EnumTabs(const std::string& sheetKind, std::list<std::string>& names)
{
    if (m_layout) return m_layout->EnumTabs(sheetKind, names);
    if (!IsSheetKind(sheetKind)) throw std::invalid_argument("CRootInterpreter::EnumTabs");
    return false;
}

// Returns a reference to the caller's own `out`, so the result can be used inside an expression
// but lasts no longer than that string. Without a layout the old content is cleared.
std::string& CDataMgr::GetLayoutAttrID(std::string& out, const std::string& keyword, const std::string& name)
{
    if (m_layout) return m_layout->GetLayoutAttrID(out, keyword, name);
    out.clear();
    return out;
}

bool CDataMgr::GetResourceDLLNames(std::list<std::string>& names)
{
    return m_layout ? m_layout->GetResourceDLLNames(names) : false;
}

bool CDataMgr::GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries)
{
    return m_layout ? m_layout->GetDefaultResourceDLL(kind, libraries) : false;
}

bool CDataMgr::EnumDescendants(const std::string& name, std::list<std::string>& names, bool unique)
{
    return m_layout ? m_layout->EnumDescendants(name, names, unique) : false;
}

bool CDataMgr::EnumLayout(const std::string& name, std::list<std::string>& names, bool fileOrder)
{
    return m_layout ? m_layout->EnumLayout(name, names, fileOrder) : false;
}

bool CDataMgr::GetResource(const std::string& name, const std::string& attribute, std::u16string& libraries,
                           UINT& id)
{
    return m_layout ? m_layout->GetResource(name, attribute, libraries, id) : false;
}

bool CDataMgr::GetFeature(const std::string& name, std::string& feature)
{
    return m_layout ? m_layout->GetFeature(name, feature) : false;
}

bool CDataMgr::GetFeatures(const std::string& name, std::vector<std::string>& features)
{
    return m_layout ? m_layout->GetFeatures(name, features) : false;
}

INT CDataMgr::GetLayoutTypeID(const std::string& name)
{
    return m_layout ? m_layout->GetLayoutTypeID(name) : 0;
}

INT CDataMgr::GetLayoutLevel(const std::string& name)
{
    return m_layout ? m_layout->GetLayoutLevel(name) : 0;
}
// --- the constraint handler --------------------------------------------------------------------

bool CDataMgr::EvaluateRules(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features)
{
    // The facade's name differs from the handler's in this group, so follow the call and not the
    // name when looking for the implementation.
    return m_constraints ? m_constraints->GetFeatureConstraints(reserved1, reserved2, features) : false;
}

bool CDataMgr::GetInitialResult(CCstFeaturesInfo** features)
{
    return m_constraints ? m_constraints->GetHiddenFeatures(features) : false;
}

bool CDataMgr::EvaluateRulesEx(PVOID reserved1, INT reserved2, const char* feature, CCstOptionsInfo* options)
{
    return m_constraints ? m_constraints->GetOptionConstraints(reserved1, reserved2, feature, options)
                         : false;
}

bool CDataMgr::CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                   CWhyCstInfo* why)
{
    return m_constraints ? m_constraints->CheckOptionAndReset(reserved1, reserved2, feature, option, why)
                         : false;
}

bool CDataMgr::CheckOptionWithCapture(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                      CWhyCstInfo* why)
{
    return m_constraints ? m_constraints->CheckOptionWithSwitches(reserved1, reserved2, feature, option, why)
                         : false;
}

bool CDataMgr::Reevaluate()
{
    return m_constraints ? m_constraints->RefreshFeatureConstraints() : false;
}

INT CDataMgr::GetResultValue(const char* key)
{
    return m_constraints ? m_constraints->GetFeatureConstraintLevel(key) : 0;
}

bool CDataMgr::EvaluateMacro(const char* macro, const char* context, std::list<std::string>& values)
{
    return m_constraints ? m_constraints->EvaluateMacro(macro, context, &values) : false;
}
bool CDataMgr::ApplyChange(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                           CFinalSolutionsInfo* solutions)
{
    // The engine is looked up on each call and not stored, so one that becomes available later is
    // picked up. Both it and the stored constraint handler are required, as the engine works on
    // that handler.
    ICstEngine* engine = GetCstEngine();
    if (!engine || !m_constraints) return false;
    return engine->ApplyChange(m_constraints, reserved1, reserved2, feature, option, solutions);
}

// --- resources ---------------------------------------------------------------------------------

HMODULE CDataMgr::FindResourceModule(const std::u16string& libraries, WORD id, LPCWSTR type)
{
    return m_resources ? m_resources->FindResourceModule(libraries, id, type) : nullptr;
}

void CDataMgr::SetResourceFolder(const std::u16string& folder)
{
    if (m_resources) m_resources->SetResourceFolder(folder);
}

bool CDataMgr::GetString(CDeviceDescription_PlugIn* description, UINT id, std::u16string& text)
{
    return m_resources ? m_resources->GetString(description, id, text) : false;
}

bool CDataMgr::LoadString(const std::u16string& libraries, UINT id, std::u16string& text)
{
    return m_resources ? m_resources->LoadString(libraries, id, text) : false;
}
bool CDataMgr::GetPlugInString(UINT id, std::u16string& text)
{
    // Two providers are needed: the manager supplies the description and the resource handler
    // reads the string. The description is fetched anew each time, so a later SetPlugInDescription
    // takes effect at once.
    if (!m_resources || !m_manager) return false;
    return m_resources->GetString(m_manager->GetPlugInDescription(), id, text);
}

// --- the facade's own operations ---------------------------------------------------------------

bool CDataMgr::ResolveImageReference(std::string& reference)
{
    // The empty test must precede front(), which is undefined on an empty string. A plain
    // reference such as "120" leaves here unchanged.
    if (reference.empty() || reference.front() != '@' || !m_constraints) return false;
    std::list<std::string> values;
    // The whole text goes to the handler, with the "@" included and an empty context. If "@Img"
    // yields "A" and "B", the reference becomes "A" and "B" is ignored; a failed or empty
    // evaluation leaves "@Img" in place.
    if (!m_constraints->EvaluateMacro(reference.c_str(), "", &values) || values.empty()) return false;
    reference = values.front();
    return true;
}

HRESULT CDataMgr::GetFeatureImageAttribute(const std::string& keyword, const std::string& attribute,
                                           std::list<std::string>& values)
{
    if (!m_manager) return E_FAIL;
    // The model fills a local list, so `values` is untouched on each failure path and earlier
    // entries in it survive a success.
    std::list<std::string> found;
    const HRESULT answer = m_manager->GetFeatureAttributeString(keyword, attribute, found);
    // Tests for S_OK itself, so another success code such as S_FALSE is also returned here with
    // nothing appended.
    if (answer != S_OK) return answer;
    // Values after the second are ignored. The test also guards std::next below, which needs a
    // second element to point at.
    if (found.size() < 2) return E_FAIL;
    std::string library = found.front();
    std::string reference = *std::next(found.begin());
    // The return value is not needed: a reference that could not be resolved is still delivered as
    // the model gave it.
    ResolveImageReference(reference);
    values.push_back(std::move(library));
    values.push_back(std::move(reference));
    return S_OK;
}

HRESULT CDataMgr::GetOptionImageAttribute(const std::string& keyword, const std::string& option,
                                          const std::string& attribute, std::list<std::string>& values)
{
    if (!m_manager) return E_FAIL;
    std::list<std::string> found;
    const HRESULT answer = m_manager->GetOptionAttributeString(keyword, option, attribute, found);
    if (answer != S_OK) return answer;
    // Stricter than the feature form, because library and reference share one text here; a second
    // value would have no defined place.
    if (found.size() != 1) return E_FAIL;
    const std::string& value = found.front();
    // Only the first "=" splits. "res.dll=120" gives "res.dll" and "120", "a=b=c" gives "a" and
    // "b=c", and "=5" gives an empty library and "5". Without "=", "logo" serves as both parts.
    const size_t equals = value.find('=');
    std::string library = equals == std::string::npos ? value : value.substr(0, equals);
    std::string reference = equals == std::string::npos ? value : value.substr(equals + 1);
    ResolveImageReference(reference);
    values.push_back(std::move(library));
    values.push_back(std::move(reference));
    return S_OK;
}

HRESULT CDataMgr::SetPSMemoryOption(const std::string& option, DWORD* result)
{
    if (!m_coreUI) return E_FAIL;
    // This has to stand before the copies, since memcpy does not check the fixed buffer. At the
    // limit of 52 the option ends at byte 62, which leaves two bytes for the closing zeros.
    if (option.size() > kMaxPSMemoryOption) return E_INVALIDARG;
    // "%PSMemory", zero, the option, zero, and the zero that closes the list: the option's
    // length plus 12 bytes, which with the longest option fill the buffer exactly.
    std::array<char, kPSMemoryBufferSize> buffer{};
    // The keyword's size leaves out its terminator, so no zero is copied. The separators come from
    // the buffer being zeroed beforehand; without that the list would have no reliable end.
    std::memcpy(buffer.data(), kPSMemoryKeyword.data(), kPSMemoryKeyword.size());
    std::memcpy(buffer.data() + kPSMemoryKeyword.size() + 1, option.data(), option.size());
    // For the option "4096" the keyword fills bytes 0 to 8, byte 9 is zero, the option fills 10 to
    // 13 and bytes 14 and 15 are zero, so the length is 4 + 9 + 3 = 16. The closing zeros are
    // counted in it.
    const DWORD length = static_cast<DWORD>(option.size() + kPSMemoryKeyword.size() + 3);
    static_assert(kMaxPSMemoryOption + 12 == kPSMemoryBufferSize);
    return m_coreUI->SetOptions(m_oemUIObject, SETOPTIONS_FLAG_KEEP_CONFLICT, buffer.data(), length, result);
}

} // namespace Zqpf
