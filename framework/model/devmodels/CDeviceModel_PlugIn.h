#pragma once
// CDeviceModel_PlugIn: the device model over the framework's own device description.
//
// It answers the static facts from the description: which features, options and device fonts
// exist, their attributes, display names, default options and bitmap and resource references.
// It holds no current value itself: every read and write of a value (an option keyword or a
// binary value, with or without a given DEVMODE) and both settings transfers go to the settings
// store CPrinterDriverSettings, which the model creates and owns and which keeps each value in
// the store of its storage class.
//
// Attribute dispatch of a feature (GetFeatureAttributeOfEntry), by exact name: "DisplayName"
// (the "*rcNameID:", else "*Name:", text; "unknown" when neither loads), "DefaultOption" (the
// "*DefaultOption:" value, else the first option), "*Bitmap:" and "*Bitmap2:" (a bitmap
// reference: library file name, "=", id), anything else the text of the feature's first child
// with that keyword (so "*InputType:" is asked as it stands). An option (GetOptionAttributeOfEntry):
// every attribute of "WaterMarkDefaultList" options as wide text where it names a text;
// "DisplayName" (falling back to the option keyword for an "*InputType: Integer" feature);
// fixed A4 answers for the custom size of "PageSize" ("ImageableArea", "PaperDimension") and for
// its other options ("HWMargins", "MaxMediaHeight", "MaxMediaWidth"); bitmap references for
// "*Bitmap:", "*Bitmap2:" and "*Icon:" and the register name for "*rcRegisterNameID:" of other
// features; anything else the option's own text. Global attributes: "ColorDevice" as a boolean
// (false only for "False" and "FALSE"), "Product" as binary (without its NUL), anything else the
// top-level text. Texts that contain "RESDLL.StringRes." are resource references: the string is
// loaded from the library that the description's pseudo feature "RESDLL" names.
//
// What the model answers stays owned by it: resolved texts, display names, bitmap references and
// the fixed answers are computed once and kept in its attribute cache (CDataCache), wide texts
// made from keywords in its interned texts, plain texts are the description's. All of it stays
// valid while the model lives; callers never free it. Failures answer HRESULTs: E_FAIL for a
// missing required pointer (E_INVALIDARG for the outputs of EnumFeatures and EnumDeviceFonts),
// the description's code for a lookup that finds nothing, E_FAIL for a resource string that
// cannot be loaded; the display-name fallbacks answer "unknown" with success and are never
// cached.
//
// One thread at a time; no lock (the description guards its own lookups). The virtual
// operations keep their declaration order; those after the interface's are the model's building
// blocks, called only by the model itself.

#include "framework/description/CResourceHandler.h"
#include "framework/model/devmodels/CDataCache.h"
#include "framework/model/devmodels/CDeviceModel.h"

#include <memory>
#include <set>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CPrinterDriverSettings;

class CDeviceModel_PlugIn : public CDeviceModel
{
public:
    // Over `description` (not owned; it must outlive the model), with the settings store made
    // for `printer` and the private DEVMODE area `plugInParameter` (both not owned) and a
    // resource handler over the description's folder. A null description throws
    // std::invalid_argument("CDeviceModel_PlugIn").
    CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, PVOID plugInParameter, HANDLE printer);
    // Frees the interned texts and the attribute cache, then the resource handler and the
    // settings store; the description is left alone.
    ~CDeviceModel_PlugIn() override;

    // The top-level "*Feature:" entries in description order.
    HRESULT EnumFeatureEntries(std::list<CDxdEntryHandle>* out) override;
    // The description's cached array of the feature keywords; E_INVALIDARG for a null output.
    HRESULT EnumFeatures(const char*** features, DWORD* count) override;
    // The "*Option:" values under the entry (the description's cached array).
    HRESULT EnumOptionsOfEntry(const CDxdEntryHandle* feature, const char*** options, DWORD* count) override;
    // As EnumOptionsOfEntry for the feature of that keyword; E_FAIL for a null or unknown one.
    HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override;
    // The settings store's GetValueBytes, GetValue (without and with a DEVMODE), SetValueBytes.
    HRESULT GetFeatureData(const char* feature, PVOID buffer, DWORD* size) override;
    HRESULT GetOption(const char* feature, const char** option) override;
    HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                 const char** option) override;
    HRESULT SetFeatureData(const char* feature, const void* data, DWORD size) override;
    // The settings store's SetValue without (12) and with (13) a DEVMODE; *result is 0 on
    // success.
    HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                               DWORD* result) override;
    // Sets only the first pair, in the DEVMODE; E_FAIL with the resolve flag and a count other
    // than 1, and for no pairs. On success *result is 0 and *written 1.
    HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                DWORD* result) override;
    HRESULT GetFeatureAttributeOfEntry(const CDxdEntryHandle* feature, const char* attribute, DWORD* type,
                                       PBYTE* data, DWORD* size) override;
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT GetOptionAttributeOfEntry(const CDxdEntryHandle* feature, const char* option,
                                      const char* attribute, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               PBYTE* data, DWORD* size) override;
    // A null argument gives E_FAIL, an empty child keyword E_INVALIDARG, a failed lookup its code.
    HRESULT BindTopLevelAccessor(const char* keyword, CDDAttribute* accessor) override;
    HRESULT BindChildAccessor(const CDxdEntryHandle* entry, const char* child,
                              CDDAttribute* accessor) override;
    HRESULT BindFeatureChildAccessor(const char* feature, const char* child, CDDAttribute* accessor) override;
    HRESULT BindOptionChildAccessor(const CDxdEntryHandle* feature, const char* option, const char* child,
                                    CDDAttribute* accessor) override;
    HRESULT BindFeatureOptionChildAccessor(const char* feature, const char* option, const char* child,
                                           CDDAttribute* accessor) override;
    // The settings store's SaveSettings and LoadSettings.
    void TransferSettings(HANDLE target, INT kind) override;
    void TransferSettingsEx(HANDLE target, INT kind) override;
    // The settings store attaches the new private DEVMODE area.
    void RebindPlugInParameter(PVOID privateArea) override;
    // The "*DeviceFont:" values; E_INVALIDARG for a null output.
    HRESULT EnumDeviceFonts(const char*** fonts, DWORD* count) override;
    // "DisplayName" of the font (cached, "unknown" when it does not load), else its entry's text.
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                   DWORD* size) override;
    HRESULT BindDeviceFontChildAccessor(const char* font, const char* child, CDDAttribute* accessor) override;
    INT GetStoredValueState(INT storage, const char* feature) override;

    // The model's building blocks. Entries are description entries (null: the top level);
    // `attribute` is a description keyword. Operations that answer (data, size) answer the
    // model's or the description's data; those that hand out a std::unique_ptr give the caller a
    // new buffer.
    /* 39 */ virtual HRESULT GetOptionAttributeWide(const CDxdEntryHandle* feature, const char* option,
                                                    const char* attribute, DWORD* type, PBYTE* data,
                                                    DWORD* size);
    /* 40 */ virtual HRESULT GetGlobalText(const char* attribute, PBYTE* data, DWORD* size);
    /* 41 */ virtual HRESULT GetEntryWideText(const CDxdEntryHandle* entry, const char* attribute,
                                              std::unique_ptr<BYTE[]>* data, DWORD* size);
    /* 42 */ virtual HRESULT GetEntryText(const CDxdEntryHandle* entry, const char* attribute, PBYTE* data,
                                          DWORD* size);
    /* 43 */ virtual HRESULT GetOptionWideText(const CDxdEntryHandle* feature, const char* option,
                                               const char* attribute, std::unique_ptr<BYTE[]>* data,
                                               DWORD* size);
    /* 44 */ virtual HRESULT GetOptionText(const CDxdEntryHandle* feature, const char* option,
                                           const char* attribute, PBYTE* data, DWORD* size);
    /* 45 */ virtual HRESULT GetFeatureOptionText(const char* feature, const char* option,
                                                  const char* attribute, PBYTE* data, DWORD* size);
    /* 46 */ virtual HRESULT GetEntryBoolAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                                   DWORD* type, PBYTE* data, DWORD* size);
    /* 47 */ virtual HRESULT GetEntryBinaryAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                                     DWORD* type, PBYTE* data, DWORD* size);
    /* 48 */ virtual HRESULT GetEntryDisplayNameCached(const CDxdEntryHandle* entry, DWORD* type, PBYTE* data,
                                                       DWORD* size);
    /* 49 */ virtual HRESULT GetOptionDisplayNameCached(const CDxdEntryHandle* feature, const char* option,
                                                        DWORD* type, PBYTE* data, DWORD* size);
    /* 50 */ virtual HRESULT GetOptionRegisterNameCached(const CDxdEntryHandle* feature, const char* option,
                                                         DWORD* type, PBYTE* data, DWORD* size);
    /* 51 */ virtual HRESULT GetEntryDefaultOption(const CDxdEntryHandle* entry, DWORD* type, PBYTE* data,
                                                   DWORD* size);
    // Fixed answers in micrometres (A4 and the largest media), made once per (feature, option,
    // attribute).
    /* 52 */ virtual HRESULT GetCustomSizeImageableArea(const char* feature, const char* option,
                                                        const char* attribute, DWORD* type, PBYTE* data,
                                                        DWORD* size);
    /* 53 */ virtual HRESULT GetCustomSizePaperDimension(const char* feature, const char* option,
                                                         const char* attribute, DWORD* type, PBYTE* data,
                                                         DWORD* size);
    /* 54 */ virtual HRESULT GetPageSizeHWMargins(const char* feature, const char* option,
                                                  const char* attribute, DWORD* type, PBYTE* data,
                                                  DWORD* size);
    /* 55 */ virtual HRESULT GetPageSizeMaxMediaHeight(const char* feature, const char* option,
                                                       const char* attribute, DWORD* type, PBYTE* data,
                                                       DWORD* size);
    /* 56 */ virtual HRESULT GetPageSizeMaxMediaWidth(const char* feature, const char* option,
                                                      const char* attribute, DWORD* type, PBYTE* data,
                                                      DWORD* size);
    /* 57 */ virtual HRESULT GetEntryBitmapReferenceCached(const CDxdEntryHandle* entry,
                                                           const char* attribute, DWORD* type, PBYTE* data,
                                                           DWORD* size);
    /* 58 */ virtual HRESULT GetOptionBitmapReferenceCached(const CDxdEntryHandle* feature,
                                                            const char* option, const char* attribute,
                                                            DWORD* type, PBYTE* data, DWORD* size);
    // Attaches `accessor` to the first child with `child` of `parent` (null: the top level).
    /* 59 */ virtual HRESULT BindAccessor(const CDxdEntryHandle* parent, const char* child,
                                          CDDAttribute* accessor);
    // The value of the entry's first child with `attribute` as wide text (type 6), a resource
    // reference loaded; E_INVALIDARG for an empty keyword, the lookup's code for a missing
    // child, E_FAIL for a reference that does not load.
    /* 60 */ virtual HRESULT ReadWideAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                               DWORD* type, std::unique_ptr<BYTE[]>* data, DWORD* size);
    // The same value as narrow text (type 5): the description's own text, or the loaded
    // resource string (cached under the reference).
    /* 61 */ virtual HRESULT ReadTextAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                               DWORD* type, PBYTE* data, DWORD* size);
    /* 62 */ virtual HRESULT LoadEntryDisplayName(const CDxdEntryHandle* entry, DWORD* type,
                                                  std::unique_ptr<BYTE[]>* data, DWORD* size);
    /* 63 */ virtual HRESULT LoadOptionDisplayName(const CDxdEntryHandle* option, DWORD* type,
                                                   std::unique_ptr<BYTE[]>* data, DWORD* size);
    /* 64 */ virtual HRESULT LoadOptionRegisterName(const CDxdEntryHandle* option, DWORD* type,
                                                    std::unique_ptr<BYTE[]>* data, DWORD* size);
    // A bitmap reference "first.second.rest" as the "*Name:" of option `second` of feature
    // `first`, "=", and the rest (type 5).
    /* 65 */ virtual HRESULT LoadEntryBitmapReference(const CDxdEntryHandle* entry, const char* attribute,
                                                      DWORD* type, std::unique_ptr<BYTE[]>* data,
                                                      DWORD* size);
    /* 66 */ virtual HRESULT LoadOptionBitmapReference(const CDxdEntryHandle* feature, const char* option,
                                                       const char* attribute, DWORD* type,
                                                       std::unique_ptr<BYTE[]>* data, DWORD* size);
    // "*" + name + ":"; the empty text for null.
    /* 67 */ virtual std::string MakeKeyword(const char* name);
    // "*%*" a "*%*" b "*%*" c "*%*", a null part adding nothing; an empty b is written "\"\"", so
    // that an option's key never is its feature's.
    /* 68 */ virtual std::string MakeCacheKey(const char* a, const char* b, const char* c);
    // A "RESDLL." reference (option name, dot, decimal id) to the library list of that option of
    // the pseudo feature "RESDLL" and the id; false when it does not resolve.
    /* 69 */ virtual bool ResolveResourceReference(const char* text, std::u16string* library, UINT32* id);
    /* 70 */ virtual HRESULT GetDeviceFontWideText(const char* font, const char* attribute,
                                                   std::unique_ptr<BYTE[]>* data, DWORD* size);
    /* 71 */ virtual HRESULT LoadDeviceFontDisplayName(const CDxdEntryHandle* font, DWORD* type,
                                                       std::unique_ptr<BYTE[]>* data, DWORD* size);
    // The model's lasting copy of `text`: equal texts share one copy, whose address stays valid
    // while the model lives.
    /* 72 */ virtual LPCWSTR InternWideString(const std::u16string& text);

    CDeviceDescription_PlugIn* GetDescription() const { return m_description; }
    CPrinterDriverSettings* GetSettings() const { return m_settings.get(); }

private:
    // The top-level entry of `keyword` with `value` (a feature or a device font) into *out.
    HRESULT FindTopLevel(const char* keyword, const char* value, CDxdEntryHandle* out) const;
    // The "*Option:" child `option` of `feature` into *out.
    HRESULT FindOption(const CDxdEntryHandle* feature, const char* option, CDxdEntryHandle* out) const;
    // A cached record into the outputs; false on a miss.
    bool FromCache(const std::string& key, DWORD* type, PBYTE* data, DWORD* size) const;
    // Files a new buffer under `key` and answers it.
    void ToCache(const std::string& key, DWORD type, std::unique_ptr<BYTE[]> data, DWORD size, DWORD* typeOut,
                 PBYTE* dataOut, DWORD* sizeOut);
    // The fixed answer `bytes` for (feature, option, attribute), made once.
    HRESULT FixedAnswer(const char* feature, const char* option, const char* attribute, DWORD fixedType,
                        const void* bytes, DWORD length, DWORD* type, PBYTE* data, DWORD* size);
    // The constant "unknown" display name.
    static HRESULT Unknown(DWORD* type, PBYTE* data, DWORD* size);
    HRESULT GetDeviceFontDisplayNameCached(const char* font, DWORD* type, PBYTE* data, DWORD* size);

    CDeviceDescription_PlugIn* m_description;
    std::unique_ptr<CPrinterDriverSettings> m_settings;
    std::unique_ptr<CResourceHandler> m_resources;
    CDataCache m_cache;
    std::set<std::u16string> m_interned;
};

} // namespace Zqpf
