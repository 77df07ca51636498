#pragma once
// IDataMgr: the data-manager facade, the one object through which every control, tab, dialog,
// document event and settings-interface handler reaches the settings model.
//
// A facade holds four providers, none of them owned: the device model manager, the constraint
// handler, the layout handler and the resource handler, plus the core UI helper with its OEM UI
// object. Almost every operation forwards to one provider with the same arguments and answers
// its result unchanged (see IDeviceModelMgr for the conventions of the model operations); an
// operation whose provider is not set answers as a provider that knows nothing (CDataMgr). Its own operations are the PostScript memory
// setting "UsedPSMemory", option changes through constraint actions, image attributes whose
// references may name a constraint macro, and the plug-in's own strings.
//
// The virtual operations are declared in a fixed order (their slots are part of the contract);
// a derived facade's own operations follow them. Used by the thread that holds its owner.

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devmode.h"
#include "platform/types.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

struct IPrintCoreUI2; // the core's UI helper
struct OEMUIOBJ;      // the core's object that goes with it

namespace Zqpf {

class ICstHandler;      // the constraint handler
class ILayoutHandler;   // the layout handler
class IResourceHandler; // the resource handler
class CCstMessageCreator;
class CCstFeaturesInfo;
class CCstOptionsInfo;
class CWhyCstInfo;
class CFinalSolutionsInfo;

class IDataMgr
{
public:
    virtual ~IDataMgr() = default;

    // Providers (1-4, 6) and the model's sources (5, 7-10).
    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager) = 0;
    virtual void SetLayoutHandler(ILayoutHandler* handler) = 0;
    virtual void SetCstHandler(ICstHandler* handler) = 0;
    virtual void SetResourceHandler(IResourceHandler* handler) = 0;
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;
    virtual void SetCoreUI(IPrintCoreUI2* coreUI, OEMUIOBJ* oemUIObject) = 0;
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;
    virtual void SetPlugInDescription(CDeviceDescription_PlugIn* description) = 0;
    virtual void SetPublicData(DEVMODEW* devmode) = 0;
    virtual void SetPlugInParameter(PVOID privateArea) = 0;

    // Current values (11-22). The setters 16, 20, 21 and 22 send the feature "UsedPSMemory"
    // to the core UI helper instead of the model.
    virtual HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) = 0;
    virtual HRESULT GetOptionW(const std::string& keyword, std::u16string& option) = 0;
    virtual HRESULT GetOptionInt(const std::string& keyword, INT& value) = 0;
    virtual HRESULT GetOptionString(const std::string& keyword, std::string& option) = 0;
    virtual HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* keyword,
                                         const char** option) = 0;
    virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result) = 0;
    virtual HRESULT SetFeatureData(const std::string& keyword, const void* data, DWORD size) = 0;
    virtual HRESULT SetOptionW(const std::string& keyword, const std::u16string& option) = 0;
    virtual HRESULT SetOptionInt(const std::string& keyword, INT value) = 0;
    virtual HRESULT SetOptionString(const std::string& keyword, const std::string& option) = 0;
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) = 0;
    virtual HRESULT SetOption(const char* keyword, const char* option, DWORD* result) = 0;

    // Option changes through constraint actions (23-27); `handler` is the constraint handler
    // to use (possibly an overriding one). True when the action set the option.
    virtual bool ApplyOptionChangeIntWithOwner(const std::string& feature, INT value, ICstHandler* handler,
                                               HWND owner) = 0;
    virtual bool ApplyOptionChangeInt(const std::string& feature, INT value, ICstHandler* handler,
                                      CCstMessageCreator* messages) = 0;
    virtual bool ApplyOptionChangeWithOwner(const std::string& feature, const std::string& option,
                                            ICstHandler* handler, HWND owner) = 0;
    virtual bool ApplyOptionChange(const std::string& feature, const std::string& option,
                                   ICstHandler* handler, CCstMessageCreator* messages) = 0;
    virtual bool ApplyOptionChangeQuietly(const std::string& feature, const std::string& option,
                                          ICstHandler* handler) = 0;

    // Enumerations and attributes (28-51), forwarded to the model; 36 and 38 answer the image
    // keys themselves.
    virtual HRESULT GetFeatureNames(std::vector<std::string>& names) = 0;
    virtual HRESULT GetFeatureNameList(std::list<std::string>& names) = 0;
    virtual HRESULT EnumFeatures(const char*** keywords, DWORD* count) = 0;
    virtual HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& options,
                                   DWORD selection) = 0;
    virtual HRESULT GetOptionNameList(const std::string& keyword, std::list<std::string>& options,
                                      DWORD selection) = 0;
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) = 0;
    virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size) = 0;
    virtual HRESULT BindTopLevelAccessor(const char* entryKeyword, CDDAttribute* accessor) = 0;
    virtual HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                              std::list<std::string>& values) = 0;
    virtual HRESULT GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type, PBYTE* data,
                                        DWORD* size) = 0;
    virtual HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                             const std::string& attribute,
                                             std::list<std::string>& values) = 0;
    virtual HRESULT GetOptionAttribute(const char* keyword, const char* option, const char* attribute,
                                       DWORD* type, PBYTE* data, DWORD* size) = 0;
    virtual INT GetFeatureTypeString(const std::string& keyword) = 0;
    virtual INT GetFeatureType(const char* keyword) = 0;
    virtual INT GetInputTypeString(const std::string& keyword) = 0;
    virtual INT GetInputType(const char* keyword) = 0;
    virtual INT GetOptionIndexString(const std::string& keyword, const std::string& option) = 0;
    virtual INT GetOptionIndex(const char* keyword, const char* option) = 0;
    virtual bool GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name) = 0;
    virtual HRESULT GetFeatureDisplayName(const char* keyword, LPCWSTR* name) = 0;
    virtual bool GetOptionDisplayNameW(const std::string& keyword, const std::string& option,
                                       std::u16string& name) = 0;
    virtual HRESULT GetOptionDisplayName(const char* keyword, const char* option, LPCWSTR* name) = 0;
    virtual std::unique_ptr<CSettingsSnapshot> CreateSettingsSnapshot() = 0;
    virtual void RestoreSettingsSnapshot(const CSettingsSnapshot& snapshot) = 0;

    // Transfer, context and fonts (52-63), forwarded to the model.
    virtual HRESULT TransferSettings(HANDLE printer, INT kind) = 0;
    virtual void TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool customizeFlag) = 0;
    virtual void SetContext(HANDLE printer) = 0;
    virtual HANDLE GetContext() = 0;
    virtual bool GetStateFlag() = 0;
    virtual HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) = 0;
    virtual HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) = 0;
    virtual DEVMODEW* GetPublicData() = 0;
    virtual HRESULT GetDeviceFontNames(std::vector<std::string>& names) = 0;
    virtual HRESULT GetDeviceFontSubstitute(const std::string& font, std::list<std::u16string>& names) = 0;
    virtual HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                                 std::vector<std::string>& values) = 0;
    virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                           DWORD* size) = 0;

    // Layout (64-75), forwarded to the layout handler. Names of layout items are UTF-8;
    // library lists are UTF-16 names separated by ','.
    virtual bool GetResourceDLLNames(std::list<std::string>& names) = 0;
    // kind "String" or "Layout".
    virtual bool GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries) = 0;
    // sheet kind "DOCPROP" or "DEVPROP".
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) = 0;
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) = 0;
    virtual bool EnumDescendants(const std::string& name, std::list<std::string>& names, bool unique) = 0;
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool fileOrder) = 0;
    // attribute "Resource", "Title", "Name", "SubResource" or "FavoriteName".
    virtual bool GetResource(const std::string& name, const std::string& attribute, std::u16string& libraries,
                             UINT& id) = 0;
    virtual bool GetFeature(const std::string& name, std::string& feature) = 0;
    virtual bool GetFeatures(const std::string& name, std::vector<std::string>& features) = 0;
    virtual INT GetLayoutTypeID(const std::string& name) = 0;
    // Answers `out`, which holds the attribute's text (empty when absent).
    virtual std::string& GetLayoutAttrID(std::string& out, const std::string& keyword,
                                         const std::string& name) = 0;
    virtual INT GetLayoutLevel(const std::string& name) = 0;

    // Constraint engine (76-84), forwarded to the constraint handler. The leading pointer and
    // integer of the check operations are reserved: callers pass null and 0.
    virtual bool EvaluateRules(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features) = 0;
    virtual bool GetInitialResult(CCstFeaturesInfo** features) = 0;
    virtual bool EvaluateRulesEx(PVOID reserved1, INT reserved2, const char* feature,
                                 CCstOptionsInfo* options) = 0;
    virtual bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                     CWhyCstInfo* why) = 0;
    virtual bool CheckOptionWithCapture(PVOID reserved1, INT reserved2, const char* feature,
                                        const char* option, CWhyCstInfo* why) = 0;
    virtual bool ApplyChange(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CFinalSolutionsInfo* solutions) = 0;
    virtual bool Reevaluate() = 0;
    virtual INT GetResultValue(const char* key) = 0;
    virtual bool EvaluateMacro(const char* macro, const char* context, std::list<std::string>& values) = 0;

    // Resources (85-89), forwarded to the resource handler except 87.
    virtual HMODULE FindResourceModule(const std::u16string& libraries, WORD id, LPCWSTR type) = 0;
    virtual void SetResourceFolder(const std::u16string& folder) = 0;
    // A string of the plug-in's own string libraries.
    virtual bool GetPlugInString(UINT id, std::u16string& text) = 0;
    virtual bool GetString(CDeviceDescription_PlugIn* description, UINT id, std::u16string& text) = 0;
    virtual bool LoadString(const std::u16string& libraries, UINT id, std::u16string& text) = 0;

    // The providers (90-93), not owned by the caller.
    virtual IDeviceModelMgr* GetDeviceModelMgr() = 0;
    virtual ICstHandler* GetCstHandler() = 0;
    virtual ILayoutHandler* GetLayoutHandler() = 0;
    virtual IResourceHandler* GetResourceHandler() = 0;
};

} // namespace Zqpf
