/*
 * Gives tests two ready-made base classes, one for each manager interface, so that a test writes
 * only the answers it cares about. The classes keep no data: setters drop their argument, getters
 * do not return it, and no method calls another. Overriding one method therefore changes that
 * method alone, and related reads must be overridden together if the tested code uses several of
 * them. Most failing calls leave their output arguments untouched, so callers must look at the
 * result before reading them. The two classes are independent, and the data manager stub does not
 * forward to a device model manager.
 */
#pragma once
// Test support: IDeviceModelMgr and IDataMgr with every operation answering as a manager that
// knows nothing (E_FAIL, false, 0, null, nothing appended). Tests derive from these and
// override, or mock, only the operations the code under test calls.

#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

// A pure virtual method added to IDeviceModelMgr needs a body here too, or this class and the test
// classes built on it become abstract and can no longer be created.
class CDeviceModelMgrStub : public IDeviceModelMgr
{
public:
    // The setters accept any pointer, null included, because they never look at it. They take no
    // ownership, so the test remains responsible for what it passes.
    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    void SetPlugInDescription(CDeviceDescription_PlugIn*) override {}
    void SetPublicData(DEVMODEW*) override {}
    void SetPlugInParameter(PVOID) override {}
    // Reports failure, so code that stops when initialisation fails needs an override returning
    // S_OK before it gets any further.
    HRESULT Initialize(BYTE, DWORD_PTR, DWORD_PTR) override { return E_FAIL; }
    // The size argument is not written either, so a caller that asks for the needed size first
    // learns nothing from it.
    HRESULT GetFeatureData(const std::string&, PVOID, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionW(const std::string&, std::u16string&) override { return E_FAIL; }
    // Sets the value to 0 even though it fails, so a caller that ignores the result reads 0 and
    // not an uninitialised number.
    HRESULT GetOptionInt(const std::string&, INT& value) override
    {
        value = 0;
        return E_FAIL;
    }
    // Empties the string before failing, so text from an earlier read cannot pass for this
    // feature's option. GetOptionW does not do this and leaves its string alone.
    HRESULT GetOptionString(const std::string&, std::string& option) override
    {
        option.clear();
        return E_FAIL;
    }
    // The option pointer is not set, so it may be read only after an override has succeeded.
    HRESULT GetOption(const char*, const char**) override { return E_FAIL; }
    HRESULT GetOptionFromDevmode(DEVMODEW*, DWORD, const char*, const char**) override { return E_FAIL; }
    // Neither the DEVMODE nor the two DWORD results are changed, so a test can compare the
    // structure before and after the call.
    HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*,
                                DWORD*) override
    {
        return E_FAIL;
    }
    // All the option setters refuse, and nothing is remembered: a later read gives the same
    // failure as before. A test of a write followed by a read has to override both sides with
    // storage of its own.
    HRESULT SetFeatureData(const std::string&, const void*, DWORD) override { return E_FAIL; }
    HRESULT SetOptionW(const std::string&, const std::u16string&) override { return E_FAIL; }
    HRESULT SetOptionInt(const std::string&, INT) override { return E_FAIL; }
    HRESULT SetOptionString(const std::string&, const std::string&) override { return E_FAIL; }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) override { return E_FAIL; }
    HRESULT SetOption(const char*, const char*, DWORD*) override { return E_FAIL; }
    HRESULT SetOptionsInDevmodeEx(DEVMODEW*, DWORD, const char*, const char*) override { return E_FAIL; }
    // The containers are not cleared on failure. Names already in a caller's vector or list are
    // still there afterwards.
    HRESULT GetFeatureNames(std::vector<std::string>&) override { return E_FAIL; }
    HRESULT GetFeatureNameList(std::list<std::string>&) override { return E_FAIL; }
    HRESULT EnumFeatures(const char***, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionNames(const std::string&, std::vector<std::string>&, DWORD) override { return E_FAIL; }
    HRESULT GetOptionNameList(const std::string&, std::list<std::string>&, DWORD) override { return E_FAIL; }
    HRESULT EnumOptions(const char*, const char***, DWORD*, DWORD) override { return E_FAIL; }
    HRESULT GetGlobalAttributeString(const std::string&, std::string&) override { return E_FAIL; }
    HRESULT GetGlobalAttribute(const char*, DWORD*, PBYTE*, DWORD*) override { return E_FAIL; }
    HRESULT BindTopLevelAccessor(const char*, CDDAttribute*) override { return E_FAIL; }
    // The string form and the raw form below are separate: overriding this one leaves
    // GetFeatureAttribute failing.
    HRESULT GetFeatureAttributeString(const std::string&, const std::string&,
                                      std::list<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetFeatureAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionAttributeString(const std::string&, const std::string&, const std::string&,
                                     std::list<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetOptionAttribute(const char*, const char*, const char*, DWORD*, PBYTE*, DWORD*) override
    {
        return E_FAIL;
    }
    INT GetFeatureTypeString(const std::string&) override { return 0; }
    INT GetFeatureType(const char*) override { return 0; }
    // Both input type queries answer 11, not the 0 of the feature type and option index queries
    // around them. Code that branches on the input type takes its path for 11 unless a test
    // overrides the form it calls.
    INT GetInputTypeString(const std::string&) override { return 11; }
    INT GetInputType(const char*) override { return 11; }
    INT GetOptionIndexString(const std::string&, const std::string&) override { return 0; }
    INT GetOptionIndex(const char*, const char*) override { return 0; }
    // This form reports a missing name with false, while the pointer form below uses E_FAIL; the
    // tested code must check each in its own way.
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    HRESULT GetFeatureDisplayName(const char*, LPCWSTR*) override { return E_FAIL; }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string&) override
    {
        return false;
    }
    HRESULT GetOptionDisplayName(const char*, const char*, LPCWSTR*) override { return E_FAIL; }
    // Succeeds, unlike most calls here: the caller gets and owns a new, default-constructed
    // snapshot. Code that saves the settings, tries a change and restores them can dereference the
    // result without an override.
    std::unique_ptr<CSettingsSnapshot> CreateSettingsSnapshot() override
    {
        return std::make_unique<CSettingsSnapshot>();
    }
    // Accepts a snapshot and changes nothing, as there are no settings to put back.
    void RestoreSettingsSnapshot(const CSettingsSnapshot&) override {}
    // The two overloads differ in their result: this one fails, the longer one returns nothing and
    // so cannot report failure. A derived class that declares only one hides the other for calls
    // made through the derived type, though not for calls through the interface.
    HRESULT TransferSettings(HANDLE, INT) override { return E_FAIL; }
    void TransferSettings(HANDLE, INT, bool, bool) override {}
    // The handle is not kept, so GetContext returns null even after a call to this.
    void SetContext(HANDLE) override {}
    HANDLE GetContext() override { return nullptr; }
    CDeviceDescription_PlugIn* GetPlugInDescription() override { return nullptr; }
    bool GetStateFlag() override { return false; }
    HRESULT GetFontSubstitution(LPCWSTR, LPCWSTR*) override { return E_FAIL; }
    HRESULT SetFontSubstitution(LPCWSTR, LPCWSTR) override { return E_FAIL; }
    // Null even after SetPublicData, so code that reads the DEVMODE through the manager needs this
    // getter overridden.
    DEVMODEW* GetPublicData() override { return nullptr; }
    HRESULT GetDeviceFontNames(std::vector<std::string>&) override { return E_FAIL; }
    HRESULT GetDeviceFontSubstitute(const std::string&, std::list<std::u16string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttributeString(const std::string&, const std::string&,
                                         std::vector<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*) override
    {
        return E_FAIL;
    }
    // A fixed 10, not 0; a test that depends on another kind must override it.
    INT GetTransferKind() override { return 10; }
    BYTE GetMode() override { return 0; }
    bool IsDevmodeEmulation() override { return false; }
    CNqdInfo* GetAuxObject() override { return nullptr; }
    bool IsCustomizeLoaded() override { return false; }
};

// The counterpart for IDataMgr, with the same rule for new pure virtual methods. It repeats the
// shared answers instead of inheriting them, so a change to a default above has to be made here as
// well if both are to stay alike.
class CDataMgrStub : public IDataMgr
{
public:
    // The handlers are dropped, so the matching getters at the end of the class still return null.
    void SetDeviceModelMgr(IDeviceModelMgr*) override {}
    void SetLayoutHandler(ILayoutHandler*) override {}
    void SetCstHandler(ICstHandler*) override {}
    void SetResourceHandler(IResourceHandler*) override {}
    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreUI(IPrintCoreUI2*, OEMUIOBJ*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    void SetPlugInDescription(CDeviceDescription_PlugIn*) override {}
    void SetPublicData(DEVMODEW*) override {}
    void SetPlugInParameter(PVOID) override {}
    HRESULT GetFeatureData(const std::string&, PVOID, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionW(const std::string&, std::u16string&) override { return E_FAIL; }
    // Zeroes the value on failure, as the device model manager's stub does.
    HRESULT GetOptionInt(const std::string&, INT& value) override
    {
        value = 0;
        return E_FAIL;
    }
    // Clears the string and then fails. An override that returns early on a miss without clearing
    // changes this, and the caller then keeps its old text.
    HRESULT GetOptionString(const std::string&, std::string& option) override
    {
        option.clear();
        return E_FAIL;
    }
    HRESULT GetOptionFromDevmode(DEVMODEW*, DWORD, const char*, const char**) override { return E_FAIL; }
    HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*,
                                DWORD*) override
    {
        return E_FAIL;
    }
    HRESULT SetFeatureData(const std::string&, const void*, DWORD) override { return E_FAIL; }
    HRESULT SetOptionW(const std::string&, const std::u16string&) override { return E_FAIL; }
    HRESULT SetOptionInt(const std::string&, INT) override { return E_FAIL; }
    HRESULT SetOptionString(const std::string&, const std::string&) override { return E_FAIL; }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) override { return E_FAIL; }
    HRESULT SetOption(const char*, const char*, DWORD*) override { return E_FAIL; }
    // The ApplyOptionChange family answers false without touching the constraint handler, the
    // window or the message creator, so null may be passed for these.
    bool ApplyOptionChangeIntWithOwner(const std::string&, INT, ICstHandler*, HWND) override { return false; }
    bool ApplyOptionChangeInt(const std::string&, INT, ICstHandler*, CCstMessageCreator*) override
    {
        return false;
    }
    bool ApplyOptionChangeWithOwner(const std::string&, const std::string&, ICstHandler*, HWND) override
    {
        return false;
    }
    bool ApplyOptionChange(const std::string&, const std::string&, ICstHandler*, CCstMessageCreator*) override
    {
        return false;
    }
    bool ApplyOptionChangeQuietly(const std::string&, const std::string&, ICstHandler*) override
    {
        return false;
    }
    HRESULT GetFeatureNames(std::vector<std::string>&) override { return E_FAIL; }
    HRESULT GetFeatureNameList(std::list<std::string>&) override { return E_FAIL; }
    HRESULT EnumFeatures(const char***, DWORD*) override { return E_FAIL; }
    // The vector is left as it is, so a caller that ignores the result loops over whatever it held
    // before, which is nothing for a new vector.
    HRESULT GetOptionNames(const std::string&, std::vector<std::string>&, DWORD) override { return E_FAIL; }
    HRESULT GetOptionNameList(const std::string&, std::list<std::string>&, DWORD) override { return E_FAIL; }
    HRESULT GetGlobalAttributeString(const std::string&, std::string&) override { return E_FAIL; }
    HRESULT GetGlobalAttribute(const char*, DWORD*, PBYTE*, DWORD*) override { return E_FAIL; }
    HRESULT BindTopLevelAccessor(const char*, CDDAttribute*) override { return E_FAIL; }
    HRESULT GetFeatureAttributeString(const std::string&, const std::string&,
                                      std::list<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetFeatureAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionAttributeString(const std::string&, const std::string&, const std::string&,
                                     std::list<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetOptionAttribute(const char*, const char*, const char*, DWORD*, PBYTE*, DWORD*) override
    {
        return E_FAIL;
    }
    INT GetFeatureTypeString(const std::string&) override { return 0; }
    INT GetFeatureType(const char*) override { return 0; }
    // Again 11 for both forms, matching the other stub.
    INT GetInputTypeString(const std::string&) override { return 11; }
    INT GetInputType(const char*) override { return 11; }
    INT GetOptionIndexString(const std::string&, const std::string&) override { return 0; }
    INT GetOptionIndex(const char*, const char*) override { return 0; }
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    HRESULT GetFeatureDisplayName(const char*, LPCWSTR*) override { return E_FAIL; }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string&) override
    {
        return false;
    }
    HRESULT GetOptionDisplayName(const char*, const char*, LPCWSTR*) override { return E_FAIL; }
    // Returns a new object on each call, never null, and the caller owns it.
    std::unique_ptr<CSettingsSnapshot> CreateSettingsSnapshot() override
    {
        return std::make_unique<CSettingsSnapshot>();
    }
    void RestoreSettingsSnapshot(const CSettingsSnapshot&) override {}
    HRESULT TransferSettings(HANDLE, INT) override { return E_FAIL; }
    void TransferSettings(HANDLE, INT, bool, bool) override {}
    void SetContext(HANDLE) override {}
    HANDLE GetContext() override { return nullptr; }
    bool GetStateFlag() override { return false; }
    HRESULT GetFontSubstitution(LPCWSTR, LPCWSTR*) override { return E_FAIL; }
    HRESULT SetFontSubstitution(LPCWSTR, LPCWSTR) override { return E_FAIL; }
    DEVMODEW* GetPublicData() override { return nullptr; }
    HRESULT GetDeviceFontNames(std::vector<std::string>&) override { return E_FAIL; }
    HRESULT GetDeviceFontSubstitute(const std::string&, std::list<std::u16string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttributeString(const std::string&, const std::string&,
                                         std::vector<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*) override
    {
        return E_FAIL;
    }
    // From here on the queries report through bool, and false comes with the lists and strings
    // unchanged.
    bool GetResourceDLLNames(std::list<std::string>&) override { return false; }
    bool GetDefaultResourceDLL(const std::string&, std::u16string&) override { return false; }
    bool EnumTopLevels(const std::string&, std::list<std::string>&) override { return false; }
    bool EnumTabs(const std::string&, std::list<std::string>&) override { return false; }
    bool EnumDescendants(const std::string&, std::list<std::string>&, bool) override { return false; }
    bool EnumLayout(const std::string&, std::list<std::string>&, bool) override { return false; }
    // Neither the text nor the number is written, so both need a starting value if the caller
    // reads them after a false.
    bool GetResource(const std::string&, const std::string&, std::u16string&, UINT&) override
    {
        return false;
    }
    bool GetFeature(const std::string&, std::string&) override { return false; }
    bool GetFeatures(const std::string&, std::vector<std::string>&) override { return false; }
    INT GetLayoutTypeID(const std::string&) override { return 0; }
    // Returns the caller's own string, emptied, so the reference stays valid as long as that
    // string does. There is no status to check: an empty string is the only sign that no ID was
    // found.
    std::string& GetLayoutAttrID(std::string& out, const std::string&, const std::string&) override
    {
        out.clear();
        return out;
    }
    INT GetLayoutLevel(const std::string&) override { return 0; }
    // The rule calls answer false and leave the result objects unfilled. False therefore does not
    // mean that a constraint was found, and a test of constraint handling must override the calls
    // it relies on.
    bool EvaluateRules(PVOID, INT, CCstFeaturesInfo*) override { return false; }
    // The pointer is not set to null, so it must not be followed after a false.
    bool GetInitialResult(CCstFeaturesInfo**) override { return false; }
    bool EvaluateRulesEx(PVOID, INT, const char*, CCstOptionsInfo*) override { return false; }
    bool CheckOptionAndReset(PVOID, INT, const char*, const char*, CWhyCstInfo*) override { return false; }
    bool CheckOptionWithCapture(PVOID, INT, const char*, const char*, CWhyCstInfo*) override { return false; }
    bool ApplyChange(PVOID, INT, const char*, const char*, CFinalSolutionsInfo*) override { return false; }
    bool Reevaluate() override { return false; }
    INT GetResultValue(const char*) override { return 0; }
    bool EvaluateMacro(const char*, const char*, std::list<std::string>&) override { return false; }
    // Null stands for no module holding the resource; code that goes on to load from the module
    // needs an override.
    HMODULE FindResourceModule(const std::u16string&, WORD, LPCWSTR) override { return nullptr; }
    void SetResourceFolder(const std::u16string&) override {}
    // Fails for every ID, so code that builds texts from plug-in strings needs an override that
    // supplies them.
    bool GetPlugInString(UINT, std::u16string&) override { return false; }
    bool GetString(CDeviceDescription_PlugIn*, UINT, std::u16string&) override { return false; }
    bool LoadString(const std::u16string&, UINT, std::u16string&) override { return false; }
    // These return null whatever the setters were given. A test whose code reaches a handler
    // through the data manager must override the getter and keep the handler alive itself.
    IDeviceModelMgr* GetDeviceModelMgr() override { return nullptr; }
    ICstHandler* GetCstHandler() override { return nullptr; }
    ILayoutHandler* GetLayoutHandler() override { return nullptr; }
    IResourceHandler* GetResourceHandler() override { return nullptr; }
};

} // namespace Zqpf
