#pragma once
// CDataMgr: the data-manager facade (IDataMgr) over its four providers: the device model
// manager, the constraint handler, the layout handler and the resource handler, with the core
// UI helper and its object. None is owned; each is set by its setter and is none until then.
//
// Every operation forwards to its provider with the same arguments and answers its result,
// except:
// - the feature "UsedPSMemory" (exactly so), given to SetOptionsInDevmode (as the first pair),
//   SetOptionString, SetOptionPair or SetOption, goes to the core UI helper
//   (SetPSMemoryOption) and not to the model;
// - the option changes through constraint actions (ApplyOptionChange...);
// - the image attributes "*Bitmap:" and "*Bitmap2:" of features and "*Bitmap:", "*Bitmap2:"
//   and "*Icon:" of options, whose references may name a constraint macro;
// - GetPlugInString, a string of the plug-in description's default string libraries;
// - ApplyChange (the constraint handler's change with the engine's pass over locked settings),
//   which goes through the constraint engine (constraint_engine.h).
// An operation whose provider is not set answers as a provider that knows nothing would:
// E_FAIL, false, 0, null or an empty text (EnumTopLevels and EnumTabs without a layout handler
// still refuse a wrong sheet kind by throwing, as the handler would).
//
// Layout operations throw what the layout handler throws for names the layout does not know.
// A facade is used by the thread that holds its owner; it is cheap to build on the stack.

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

class CDataMgr : public IDataMgr
{
public:
    // The longest option text that SetPSMemoryOption sends.
    static constexpr size_t kMaxPSMemoryOption = 52;

    CDataMgr() = default;
    CDataMgr(const CDataMgr&) = delete;
    CDataMgr& operator=(const CDataMgr&) = delete;
    ~CDataMgr() override = default;

    void SetDeviceModelMgr(IDeviceModelMgr* manager) override { m_manager = manager; }
    void SetLayoutHandler(ILayoutHandler* handler) override { m_layout = handler; }
    void SetCstHandler(ICstHandler* handler) override { m_constraints = handler; }
    void SetResourceHandler(IResourceHandler* handler) override { m_resources = handler; }
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
    void SetCoreUI(IPrintCoreUI2* coreUI, OEMUIOBJ* oemUIObject) override;
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
    void SetPlugInDescription(CDeviceDescription_PlugIn* description) override;
    void SetPublicData(DEVMODEW* devmode) override;
    void SetPlugInParameter(PVOID privateArea) override;

    HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) override;
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override;
    HRESULT GetOptionInt(const std::string& keyword, INT& value) override;
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override;
    HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* keyword,
                                 const char** option) override;
    HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                DWORD* result) override;
    HRESULT SetFeatureData(const std::string& keyword, const void* data, DWORD size) override;
    HRESULT SetOptionW(const std::string& keyword, const std::u16string& option) override;
    HRESULT SetOptionInt(const std::string& keyword, INT value) override;
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOption(const char* keyword, const char* option, DWORD* result) override;

    // The string libraries of the default "String" kind make the message creator, which lives
    // for the call; without a constraint engine the change runs without messages.
    bool ApplyOptionChangeIntWithOwner(const std::string& feature, INT value, ICstHandler* handler,
                                       HWND owner) override;
    // The number as decimal text, then ApplyOptionChange.
    bool ApplyOptionChangeInt(const std::string& feature, INT value, ICstHandler* handler,
                              CCstMessageCreator* messages) override;
    bool ApplyOptionChangeWithOwner(const std::string& feature, const std::string& option,
                                    ICstHandler* handler, HWND owner) override;
    // The handler makes the action for the option (with a new why-information record), the
    // action is executed with the model, the record, the handler and `messages`, and deleted;
    // its result. False without a handler or an action.
    bool ApplyOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler,
                           CCstMessageCreator* messages) override;
    // The same, executing the action without messages.
    bool ApplyOptionChangeQuietly(const std::string& feature, const std::string& option,
                                  ICstHandler* handler) override;

    HRESULT GetFeatureNames(std::vector<std::string>& names) override;
    HRESULT GetFeatureNameList(std::list<std::string>& names) override;
    HRESULT EnumFeatures(const char*** keywords, DWORD* count) override;
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& options,
                           DWORD selection) override;
    HRESULT GetOptionNameList(const std::string& keyword, std::list<std::string>& options,
                              DWORD selection) override;
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override;
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT BindTopLevelAccessor(const char* entryKeyword, CDDAttribute* accessor) override;
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override;
    HRESULT GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override;
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& values) override;
    HRESULT GetOptionAttribute(const char* keyword, const char* option, const char* attribute, DWORD* type,
                               PBYTE* data, DWORD* size) override;
    INT GetFeatureTypeString(const std::string& keyword) override;
    INT GetFeatureType(const char* keyword) override;
    INT GetInputTypeString(const std::string& keyword) override;
    INT GetInputType(const char* keyword) override;
    INT GetOptionIndexString(const std::string& keyword, const std::string& option) override;
    INT GetOptionIndex(const char* keyword, const char* option) override;
    bool GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name) override;
    HRESULT GetFeatureDisplayName(const char* keyword, LPCWSTR* name) override;
    bool GetOptionDisplayNameW(const std::string& keyword, const std::string& option,
                               std::u16string& name) override;
    HRESULT GetOptionDisplayName(const char* keyword, const char* option, LPCWSTR* name) override;
    std::unique_ptr<CSettingsSnapshot> CreateSettingsSnapshot() override;
    void RestoreSettingsSnapshot(const CSettingsSnapshot& snapshot) override;

    HRESULT TransferSettings(HANDLE printer, INT kind) override;
    void TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool customizeFlag) override;
    void SetContext(HANDLE printer) override;
    HANDLE GetContext() override;
    bool GetStateFlag() override;
    HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) override;
    HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) override;
    DEVMODEW* GetPublicData() override;
    HRESULT GetDeviceFontNames(std::vector<std::string>& names) override;
    HRESULT GetDeviceFontSubstitute(const std::string& font, std::list<std::u16string>& names) override;
    HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                         std::vector<std::string>& values) override;
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                   DWORD* size) override;

    bool GetResourceDLLNames(std::list<std::string>& names) override;
    bool GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries) override;
    bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) override;
    bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) override;
    bool EnumDescendants(const std::string& name, std::list<std::string>& names, bool unique) override;
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool fileOrder) override;
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& libraries,
                     UINT& id) override;
    bool GetFeature(const std::string& name, std::string& feature) override;
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override;
    INT GetLayoutTypeID(const std::string& name) override;
    std::string& GetLayoutAttrID(std::string& out, const std::string& keyword,
                                 const std::string& name) override;
    INT GetLayoutLevel(const std::string& name) override;

    // The constraint handler's GetFeatureConstraints.
    bool EvaluateRules(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features) override;
    // The constraint handler's GetHiddenFeatures.
    bool GetInitialResult(CCstFeaturesInfo** features) override;
    // The constraint handler's GetOptionConstraints.
    bool EvaluateRulesEx(PVOID reserved1, INT reserved2, const char* feature,
                         CCstOptionsInfo* options) override;
    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override;
    // The constraint handler's CheckOptionWithSwitches.
    bool CheckOptionWithCapture(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                CWhyCstInfo* why) override;
    // The engine's change over the constraint handler (ICstEngine::ApplyChange); false without
    // an engine or a handler.
    bool ApplyChange(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                     CFinalSolutionsInfo* solutions) override;
    // The constraint handler's RefreshFeatureConstraints.
    bool Reevaluate() override;
    // The constraint handler's GetFeatureConstraintLevel.
    INT GetResultValue(const char* key) override;
    bool EvaluateMacro(const char* macro, const char* context, std::list<std::string>& values) override;

    HMODULE FindResourceModule(const std::u16string& libraries, WORD id, LPCWSTR type) override;
    void SetResourceFolder(const std::u16string& folder) override;
    // The resource handler's GetString over the manager's plug-in description.
    bool GetPlugInString(UINT id, std::u16string& text) override;
    bool GetString(CDeviceDescription_PlugIn* description, UINT id, std::u16string& text) override;
    bool LoadString(const std::u16string& libraries, UINT id, std::u16string& text) override;

    IDeviceModelMgr* GetDeviceModelMgr() override { return m_manager; }
    ICstHandler* GetCstHandler() override { return m_constraints; }
    ILayoutHandler* GetLayoutHandler() override { return m_layout; }
    IResourceHandler* GetResourceHandler() override { return m_resources; }

    // The facade's own operations.
    // The feature attribute's two values (library part, reference) from the model, a
    // reference beginning with "@" replaced by the first option keyword the constraint handler's
    // macro yields for it (left as it is when the macro yields none or there is no handler),
    // appended to `values`. The model's failure as it is; E_FAIL, nothing appended, for fewer
    // than two values.
    virtual HRESULT GetFeatureImageAttribute(const std::string& keyword, const std::string& attribute,
                                             std::list<std::string>& values);
    // The option attribute's single value from the model (more or fewer: E_FAIL) split at its
    // first "=" into the library part and the reference (a value without "=" gives itself
    // twice), the reference resolved as above, appended to `values`.
    virtual HRESULT GetOptionImageAttribute(const std::string& keyword, const std::string& option,
                                            const std::string& attribute, std::list<std::string>& values);
    // Sends the multi-string "%PSMemory", `option` to the core UI helper's SetOptions (keeping
    // conflicts) in a zeroed 64-byte buffer, length = option length + 12, with `result`; its
    // answer. An option longer than kMaxPSMemoryOption characters is not sent: E_INVALIDARG.
    // E_FAIL without a core UI helper.
    virtual HRESULT SetPSMemoryOption(const std::string& option, DWORD* result);

private:
    bool ResolveImageReference(std::string& reference);

    IDeviceModelMgr* m_manager = nullptr;
    ICstHandler* m_constraints = nullptr;
    ILayoutHandler* m_layout = nullptr;
    IResourceHandler* m_resources = nullptr;
    IPrintCoreUI2* m_coreUI = nullptr;
    OEMUIOBJ* m_oemUIObject = nullptr;
};

} // namespace Zqpf
