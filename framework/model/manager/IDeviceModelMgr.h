#pragma once
// IDeviceModelMgr: the settings model of one printer and one DEVMODE, as the rest of the
// framework sees it.
//
// Every setting is reached by feature keyword. The manager collects its sources through the
// setters (core helper, plug-in description, public DEVMODE, private DEVMODE area, printer)
// and builds its device models and feature objects in Initialize; afterwards it answers by
// keyword, through a feature object or, on a PostScript printer, directly from the PPD model.
//
// Conventions of every operation:
// - Keywords and options are UTF-8 and compare byte for byte. A "keyword text" argument is a
//   std::string, a plain keyword a NUL-terminated text; display texts are UTF-16.
// - Out pointers to texts, keyword arrays and attribute data point into the answering object
//   (the manager, a feature, a model or the description); callers never free them, and they
//   stay valid while the manager lives unless an operation says otherwise.
// - Operations that fill a list or array append to what the caller gave and never clear it.
// - Attribute answers are (type, data, size) with the print core's type codes: 1 boolean,
//   2 integer, 4 unsigned 32-bit, 5 narrow text, 6 wide text, 7 binary, 8 size, 9 rectangle.
// - A manager is used by one thread at a time and takes no lock.
//
// The virtual operations are declared in a fixed order (their slots are part of the contract
// between the plug-ins' parts); a derived manager's own operations follow them.

#include "platform/devmode.h"
#include "platform/types.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The print core's interfaces and records, declared by the core's platform header.
struct IPrintCoreHelperPS;
struct IPrintCoreHelperUni;
struct PRINT_FEATURE_OPTION; // {feature keyword, option keyword}: two narrow-text pointers

namespace Zqpf {

class CDeviceDescription_PlugIn; // the plug-in's device description
class CDDAttribute;              // an attribute accessor bound to one description entry
class CNqdInfo;                  // the printer's document-marking information

// A snapshot of settings: feature keyword -> option keyword, ordered by keyword.
using CSettingsSnapshot = std::map<std::string, std::string>;

class IDeviceModelMgr
{
public:
    virtual ~IDeviceModelMgr() = default;

    // Sources. Each setter stores its argument (not owned); it takes effect at the next
    // Initialize or Rebind.
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;
    virtual void SetPlugInDescription(CDeviceDescription_PlugIn* description) = 0;
    virtual void SetPublicData(DEVMODEW* devmode) = 0;
    // The private DEVMODE area handed to the plug-in model.
    virtual void SetPlugInParameter(PVOID privateArea) = 0;
    // Builds the models and feature objects (a later call rebinds them). The two further
    // values are not used. E_FAIL when the plug-in or the core model is missing or cannot list
    // its features.
    virtual HRESULT Initialize(BYTE mode, DWORD_PTR reserved1, DWORD_PTR reserved2) = 0;

    // Current values.
    // The feature's binary value into `buffer` (in/out size in bytes).
    virtual HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) = 0;
    // The option as UTF-16; E_FAIL (out unchanged) on failure or an empty conversion.
    virtual HRESULT GetOptionW(const std::string& keyword, std::u16string& option) = 0;
    // The option's leading signed decimal (0 without digits); on failure 0 and E_FAIL.
    virtual HRESULT GetOptionInt(const std::string& keyword, INT& value) = 0;
    // A copy of the option; on failure the text is emptied and the answer is E_FAIL.
    virtual HRESULT GetOptionString(const std::string& keyword, std::string& option) = 0;
    // The current option keyword (owned by the answering object); E_FAIL for null arguments
    // or an unknown feature.
    virtual HRESULT GetOption(const char* keyword, const char** option) = 0;
    // The option held in a given DEVMODE of `size` bytes.
    virtual HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* keyword,
                                         const char** option) = 0;
    // Writes pairs into a given DEVMODE through the feature of the first pair.
    virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result) = 0;
    virtual HRESULT SetFeatureData(const std::string& keyword, const void* data, DWORD size) = 0;
    virtual HRESULT SetOptionW(const std::string& keyword, const std::u16string& option) = 0;
    virtual HRESULT SetOptionInt(const std::string& keyword, INT value) = 0;
    virtual HRESULT SetOptionString(const std::string& keyword, const std::string& option) = 0;
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) = 0;
    virtual HRESULT SetOption(const char* keyword, const char* option, DWORD* result) = 0;
    virtual HRESULT SetOptionsInDevmodeEx(DEVMODEW* devmode, DWORD size, const char* keyword,
                                          const char* option) = 0;

    // Enumerations.
    virtual HRESULT GetFeatureNames(std::vector<std::string>& names) = 0;
    virtual HRESULT GetFeatureNameList(std::list<std::string>& names) = 0;
    // The manager's keyword array and its length; E_INVALIDARG for null outputs.
    virtual HRESULT EnumFeatures(const char*** keywords, DWORD* count) = 0;
    // `selection` picks option groups of the paper-size features (1 fixed papers, 20 Common
    // forms, 8 Local forms) and is ignored by other features.
    virtual HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& options,
                                   DWORD selection) = 0;
    virtual HRESULT GetOptionNameList(const std::string& keyword, std::list<std::string>& options,
                                      DWORD selection) = 0;
    virtual HRESULT EnumOptions(const char* keyword, const char*** options, DWORD* count,
                                DWORD selection) = 0;

    // Attributes.
    // A narrow-text global attribute (macro references resolved); E_INVALIDARG for another type.
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) = 0;
    virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size) = 0;
    // Binds the caller's accessor to the top-level entry with that keyword.
    virtual HRESULT BindTopLevelAccessor(const char* entryKeyword, CDDAttribute* accessor) = 0;
    // The attribute's values as texts, appended in order.
    virtual HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                              std::list<std::string>& values) = 0;
    virtual HRESULT GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type, PBYTE* data,
                                        DWORD* size) = 0;
    virtual HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                             const std::string& attribute,
                                             std::list<std::string>& values) = 0;
    virtual HRESULT GetOptionAttribute(const char* keyword, const char* option, const char* attribute,
                                       DWORD* type, PBYTE* data, DWORD* size) = 0;
    // 0 for an unknown feature.
    virtual INT GetFeatureTypeString(const std::string& keyword) = 0;
    virtual INT GetFeatureType(const char* keyword) = 0;
    // 11 for an unknown feature.
    virtual INT GetInputTypeString(const std::string& keyword) = 0;
    virtual INT GetInputType(const char* keyword) = 0;
    // The option's position in the feature's list; the option count when it is not listed;
    // 0 for an unknown feature or an empty list.
    virtual INT GetOptionIndexString(const std::string& keyword, const std::string& option) = 0;
    virtual INT GetOptionIndex(const char* keyword, const char* option) = 0;
    // Display names.
    virtual bool GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name) = 0;
    virtual HRESULT GetFeatureDisplayName(const char* keyword, LPCWSTR* name) = 0;
    virtual bool GetOptionDisplayNameW(const std::string& keyword, const std::string& option,
                                       std::u16string& name) = 0;
    virtual HRESULT GetOptionDisplayName(const char* keyword, const char* option, LPCWSTR* name) = 0;
    // Snapshots: the current option of every listed feature; the caller owns it.
    virtual std::unique_ptr<CSettingsSnapshot> CreateSettingsSnapshot() = 0;
    // Sets back every feature whose option differs from the snapshot or cannot be read.
    virtual void RestoreSettingsSnapshot(const CSettingsSnapshot& snapshot) = 0;

    // Settings transfer: saving to the printer's stores, and loading from them.
    virtual HRESULT TransferSettings(HANDLE printer, INT kind) = 0;
    virtual void TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool resetFlag) = 0;

    virtual void SetContext(HANDLE printer) = 0;
    virtual HANDLE GetContext() = 0;
    virtual CDeviceDescription_PlugIn* GetPlugInDescription() = 0;
    virtual bool GetStateFlag() = 0;

    // Font substitution of the core model (UTF-16 names, as the core keeps them).
    virtual HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) = 0;
    virtual HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) = 0;
    virtual DEVMODEW* GetPublicData() = 0;
    // Device fonts of the plug-in model.
    virtual HRESULT GetDeviceFontNames(std::vector<std::string>& names) = 0;
    virtual HRESULT GetDeviceFontSubstitute(const std::string& font, std::list<std::u16string>& names) = 0;
    virtual HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                                 std::vector<std::string>& values) = 0;
    virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                           DWORD* size) = 0;

    // The kind of the last settings transfer that loaded values (10 before any).
    virtual INT GetTransferKind() = 0;
    virtual BYTE GetMode() = 0;
    virtual bool IsDevmodeEmulation() = 0;
    // The document-marking information, owned by the manager.
    virtual CNqdInfo* GetAuxObject() = 0;
    // Whether the driver is customised, as found at initialisation.
    virtual bool IsCustomizeLoaded() = 0;
};

} // namespace Zqpf
