#pragma once
// CDeviceModelMgr: the settings model of one printer and one DEVMODE.
//
// The manager collects its sources through the setters (core helper, plug-in description,
// public DEVMODE, private DEVMODE area, printer). Initialize builds the device models in its
// container (public, then the PPD or GPD model, then the plug-in model) and one feature object
// per feature:
//   - each plug-in feature of the description, in description order, unless its keyword map
//     ("*GPDKeywordMap:" under the Unidrv core, "*PPDKeywordMap:" under the PostScript core)
//     names a core feature that this printer's GPD or PPD lacks: such a feature describes a
//     core option the printer does not have and is dropped;
//   - each core feature that no plug-in feature maps, except "RESDLL" and keywords beginning
//     with "%" (CFeature_GpdPpd);
//   - each public pseudo-feature that no plug-in feature has taken (CFeature of kind 2);
//   - the system features "OSType", "CPUType" and "PluginType".
// The keyword array (EnumFeatures) lists the plug-in features, then the core-only ones; the
// public and system features are found by keyword only. A later Initialize, or Rebind, only
// hands the models their new sources; the features, the keyword array and the customised flag
// stay as first built.
//
// Afterwards the manager answers every query by keyword (exact, case-sensitive), through the
// feature object. The core fallback: on the PostScript core, once initialised, a keyword that
// has no feature object is passed to the PPD model by GetOption, GetOptionFromDevmode,
// SetOptionPair and SetOption (the PPD's "%" keywords, "RESDLL", keywords a plug-in feature
// maps, and dropped plug-in features); on the Unidrv core, and while initialising, they answer
// E_FAIL. Attributes of a keyword without a feature object come from the core model on either
// core and also while initialising. Texts and arrays handed out belong to the manager, a feature
// or a model and stay valid while the manager lives; nothing is cached by the queries.
//
// Description macros ("@" + name) in attribute texts are resolved through the constraint
// engine's evaluator (constraint_macros.h): to the macro's first result, or left as they are
// when no evaluator or no such macro exists.
//
// One thread at a time, no lock. The process-wide core kind (core_driver_kind.h) is written by
// a first Initialize. The virtual operations keep their declaration order: those of
// IDeviceModelMgr, then the manager's own.

#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/settings/devmode_merge_policy.h"

#include "platform/gdi.h"

#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zqpf {

class CDeviceModel;
class CFeature;
class CFinalSolutionsInfo;
class ICstHandler;

class CDeviceModelMgr : public IDeviceModelMgr
{
public:
    // The transfer kind before any settings transfer loaded values.
    static constexpr INT kNoTransfer = 10;

    CDeviceModelMgr();
    CDeviceModelMgr(const CDeviceModelMgr&) = delete;
    CDeviceModelMgr& operator=(const CDeviceModelMgr&) = delete;
    // Deletes the feature objects, then the name lists, then the models.
    ~CDeviceModelMgr() override;

    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
    void SetPlugInDescription(CDeviceDescription_PlugIn* description) override;
    void SetPublicData(DEVMODEW* devmode) override;
    void SetPlugInParameter(PVOID privateArea) override;
    // First call: builds the models and the features (see above), then loads the DEVMODE merge
    // policy of the driver's ".cfg" file (GetMergePolicy); E_FAIL, not initialised, when the
    // plug-in or the core model is missing or cannot list its features (the models and any
    // features made stay). Later calls rebind. `mode` is kept for GetMode.
    HRESULT Initialize(BYTE mode, DWORD_PTR reserved1, DWORD_PTR reserved2) override;

    HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) override;
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override;
    HRESULT GetOptionInt(const std::string& keyword, INT& value) override;
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override;
    HRESULT GetOption(const char* keyword, const char** option) override;
    HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* keyword,
                                 const char** option) override;
    HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                DWORD* result) override;
    HRESULT SetFeatureData(const std::string& keyword, const void* data, DWORD size) override;
    HRESULT SetOptionW(const std::string& keyword, const std::u16string& option) override;
    HRESULT SetOptionInt(const std::string& keyword, INT value) override;
    // Any answer but S_OK of SetOption (a fixed feature's S_FALSE included) becomes E_FAIL.
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOption(const char* keyword, const char* option, DWORD* result) override;
    HRESULT SetOptionsInDevmodeEx(DEVMODEW* devmode, DWORD size, const char* keyword,
                                  const char* option) override;

    HRESULT GetFeatureNames(std::vector<std::string>& names) override;
    HRESULT GetFeatureNameList(std::list<std::string>& names) override;
    HRESULT EnumFeatures(const char*** keywords, DWORD* count) override;
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& options,
                           DWORD selection) override;
    HRESULT GetOptionNameList(const std::string& keyword, std::list<std::string>& options,
                              DWORD selection) override;
    HRESULT EnumOptions(const char* keyword, const char*** options, DWORD* count, DWORD selection) override;

    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override;
    // Asks the plug-in, core and public models in turn; the first S_OK, else the last failure.
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT BindTopLevelAccessor(const char* entryKeyword, CDDAttribute* accessor) override;
    // The attribute as texts, appended: "*MinMaxSb:" and the other code-range texts from the
    // resource libraries named in the feature's "*CodeRange:" block; "*Action:" of "OpenMenu"
    // or "OpenDialog" as the action, its target and its active page (when it has one) from the
    // "*Action:" block; "*Bitmap:" and "*Bitmap2:" split at the first "=" (a value without one
    // twice, whole); "DefaultOption" of a BYTE array as lower-case hexadecimal of its bytes;
    // anything else as its text. Macro references are resolved.
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override;
    HRESULT GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override;
    // As texts, appended: "PaperDimension" width then length, "ImageableArea" in the order top,
    // bottom, right, left (decimal micrometres); "*Action:" and the code-range texts as for
    // features, from the option's blocks; 32-bit values as decimal; anything else as its text.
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
    // The option of every keyword of the keyword array that can be read.
    std::unique_ptr<CSettingsSnapshot> CreateSettingsSnapshot() override;
    // Sets, in key order, each feature whose option differs from the snapshot or cannot be read.
    void RestoreSettingsSnapshot(const CSettingsSnapshot& snapshot) override;

    // Saving: for kind 5 the public and core features go to the favourite named by
    // "SettingName" first; then the plug-in model's stores save for `kind`. E_FAIL without a
    // plug-in model.
    HRESULT TransferSettings(HANDLE printer, INT kind) override;
    // Loading: for kind 5 the public and core features come from the favourite named by
    // "SettingName" first; then the plug-in model's stores load for `kind`; then the resets
    // and customisation defaults of ApplyTransferDefaults; the state flag is set when asked;
    // the kind is recorded (GetTransferKind).
    void TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool resetFlag) override;

    void SetContext(HANDLE printer) override;
    HANDLE GetContext() override;
    CDeviceDescription_PlugIn* GetPlugInDescription() override;
    bool GetStateFlag() override;

    HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) override;
    HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) override;
    DEVMODEW* GetPublicData() override;
    HRESULT GetDeviceFontNames(std::vector<std::string>& names) override;
    // The substitute TrueType names listed under the font's "*SubstFont:" block ("*rcNameID:"
    // texts of the resource libraries).
    HRESULT GetDeviceFontSubstitute(const std::string& font, std::list<std::u16string>& names) override;
    HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                         std::vector<std::string>& values) override;
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                   DWORD* size) override;

    INT GetTransferKind() override;
    BYTE GetMode() override;
    // True when "DevmodeEmulation" does not read exactly "Off" (a feature the model lacks reads
    // as the empty text) and the merge policy of the driver's configuration file has the
    // form-database mode 1; false without a policy.
    bool IsDevmodeEmulation() override;
    // The document-marking information, made by the first Initialize (null before it).
    CNqdInfo* GetAuxObject() override;
    bool IsCustomizeLoaded() override;

    // The manager's own operations.
    // Rebinds the models to the current sources; E_FAIL, not initialised, before a successful
    // build.
    virtual HRESULT Rebind(BYTE mode, DWORD_PTR reserved1, DWORD_PTR reserved2);
    // The holder of the configuration file's merge policy: null before the first successful
    // Initialize; afterwards a holder that holds the table, or none when the driver has no
    // such file. Owned by the manager.
    virtual const CDevmodeMergePolicyPtr* GetCustomizeFile();
    virtual IPrintCoreHelperPS* GetCoreHelperPS();
    virtual IPrintCoreHelperUni* GetCoreHelperUni();

    // Settings by 16-bit setting identifier, as the settings interface and the renderer read
    // and write them. This manager serves no identifier: the nine value operations answer
    // E_FAIL and leave their outputs alone, GetSupportedIds appends nothing, GetDdmDataType
    // answers size 0 (the kind untouched) and GetDdmValueList false (the list untouched). The
    // settings-interface kind of manager overrides them. A DEVMODE of null and size 0 means the
    // model's own current settings; texts are in the ANSI code page, `length` in characters.
    virtual HRESULT SetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT32 value);
    virtual HRESULT GetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT32* value);
    virtual HRESULT SetDdmData(DEVMODEW* devmode, DWORD size, WORD id, const CHAR* text, DWORD length);
    // The text stays owned by the answering object and valid while the manager lives.
    virtual HRESULT GetDdmDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text);
    virtual HRESULT GetDdmData(DEVMODEW* devmode, DWORD size, WORD id, CHAR* buffer, DWORD* length);
    virtual HRESULT SetDdmLogFontW(WORD id, LOGFONTW font);
    virtual HRESULT SetDdmLogFontA(WORD id, LOGFONTA font);
    virtual HRESULT GetDdmLogFontW(WORD id, LOGFONTW* font);
    virtual HRESULT GetDdmLogFontA(WORD id, LOGFONTA* font);
    // Appends every identifier served, in the order of the objects that serve them.
    virtual void GetSupportedIds(std::list<WORD>& ids);
    // The value kind of `id` (0 integer, 1 string, 2 font; `kind` may be null) and its size.
    virtual DWORD GetDdmDataType(WORD id, INT* kind);
    // The values `id` can take; false when none are known.
    virtual bool GetDdmValueList(WORD id, std::list<INT32>& values);

    // Print preparation. Loads the job's settings from the printer (transfer kind 4), stops
    // when PreRenderCheck answers non-zero, then asks ResolvePerfectBindingSizes for the final
    // solutions of the job and applies them; false when a step fails (nothing applied then).
    virtual bool PrepareRenderSettings();
    // Makes the constraint handler when there is none (through the constraint engine, over the
    // printer's description from the description singleton) and lets it evaluate its rules
    // afresh; false when no handler can be made.
    virtual bool EnsureConstraintHandler();
    // The constraint handler (owned; null while none was made), and its hand-over from one
    // manager to another when a device context's PDEV is replaced.
    ICstHandler* GetConstraintHandler() const { return m_constraints.get(); }
    std::unique_ptr<ICstHandler> ReleaseConstraintHandler();
    void AdoptConstraintHandler(std::unique_ptr<ICstHandler> handler);
    // Whether the level the constraint handler records for `key` is below 9 (dimmed); true
    // when no handler exists and none can be made.
    virtual bool IsBelowConstraintLevel(const char* key);
    // The paper size an application's DEVMODE asked for: its dmPaperSize and its dmFields
    // masked with DM_PAPERSIZE, recorded when the DEVMODE is merged. Both 0 until set.
    virtual void SetValuePair(WORD paperSize, DWORD fields);
    virtual void GetValuePair(WORD* paperSize, DWORD* fields);
    // A check before the job's settings are prepared; 0 here, a non-zero answer of an override
    // stops PrepareRenderSettings.
    virtual DWORD PreRenderCheck();
    // Re-chooses the output bin (one proposed change is set, two or more fail), repairs the
    // perfect-binding sizes when "EnablePerfectBinding" is "True" and one of "FinishingSize",
    // "BodyPaperSize" and "CoverPaperSize" holds an option that is not offered or is hidden
    // (every feature of the layout group "TAB_T018_PerfectBinding" goes back to its default),
    // and adds the handler's solutions for the pseudo-change ("Printing", "START") to
    // *solutions. False without a description or a constraint handler, or when the output bin
    // re-choice proposes more than one change.
    virtual bool ResolvePerfectBindingSizes(CFinalSolutionsInfo* solutions);
    // Sets every pair of the record, in order (the single results are not checked); true.
    virtual bool ApplyFinalSolutions(CFinalSolutionsInfo* solutions);
    virtual void SetTransferKind(INT kind);
    // A text beginning with "@" becomes the macro's first result (empty when it yields
    // nothing): true; false, the text unchanged, when it names no macro. Other texts stay as
    // they are: true.
    virtual bool ResolveAtReference(std::string& text);
    // A plain public feature (kind 2) for every keyword of the public model not yet held.
    virtual void AddPublicFeatures();

    // The steps after a load (TransferSettings with four arguments).
    // Kind 7: the features of the reset table ("AccountingSystem", "wmLogfont", "FormFolder",
    // "RegionalPaperSetting", "SwitchPaperSize") back to their defaults. Kind 8: each of them
    // whose storage (1, 5, 5, 7, 7) holds no value for it once it is read (state 0: a default
    // was read; 3: not loaded or not held); the feature is read first, since the stores load a
    // value at its first read. Any other kind, when `resetFlag` is set or the kind is 1, 2
    // or 3: the special-page papers "SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize" and
    // "Units" back to their defaults.
    virtual void ResetAfterTransfer(INT kind, bool resetFlag);
    // ResetAfterTransfer, then on a customised driver the customisation defaults: of every
    // feature after kinds 7 and 8, of the TEMPORARY features after the others.
    virtual void ApplyTransferDefaults(INT kind, bool resetFlag);
    // ApplyCustomDefault for every feature object, in map order.
    virtual void ApplyCustomDefaultsAll();
    // ApplyCustomDefault for every feature whose "*OEMDataType:" is "TEMPORARY", except
    // "WarningDisplaying".
    virtual void ApplyCustomDefaultsTemporary();
    // Resets the feature when its customisation says it starts from its default.
    virtual void ApplyCustomDefault(const std::string& keyword);
    // Sets the feature to its "DefaultOption" (customised, administrator or factory default);
    // an unknown feature, or one whose default cannot be read, stays as it is.
    virtual void ResetToDefaultOption(const char* keyword);

    // The models (for the feature objects and for tests).
    CDeviceModelContainer* GetModelContainer() { return &m_container; }
    // The feature object of `keyword`, or null.
    CFeature* FindFeature(const char* keyword) const;
    bool IsInitialized() const { return m_initialized; }
    // The merge policy loaded by the first successful Initialize; null before, or when the
    // driver has no configuration file. Owned by the manager.
    const CDevmodeMergePolicy* GetMergePolicy() const
    {
        return m_customizeFile ? m_customizeFile->get() : nullptr;
    }

private:
    struct CKeywordHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using CFeatureMap =
        std::unordered_map<std::string, std::unique_ptr<CFeature>, CKeywordHash, std::equal_to<>>;

    bool BuildFeatures();
    void RebindModels();
    void Insert(const char* keyword, std::unique_ptr<CFeature> feature);
    // The core model when the core fallback applies (see above), else null.
    CDeviceModel* CoreFallback();
    // The wide text of a display-name answer: wide data as it is, narrow data through a copy
    // the manager keeps.
    LPCWSTR WideName(DWORD type, const BYTE* data, DWORD size);
    HRESULT AppendActionTexts(CDDAttribute& accessor, const std::string& action, bool withActivePage,
                              std::list<std::string>& values);

    INT m_transferKind = kNoTransfer;
    WORD m_requestedPaperSize = 0;
    DWORD m_requestedPaperFields = 0;
    HANDLE m_context = nullptr;
    bool m_stateFlag = false;
    DEVMODEW* m_publicData = nullptr;
    IPrintCoreHelperPS* m_helperPS = nullptr;
    IPrintCoreHelperUni* m_helperUni = nullptr;
    CDeviceDescription_PlugIn* m_description = nullptr;
    PVOID m_plugInParameter = nullptr;
    // Declared before the features, so that the features go first.
    CDeviceModelContainer m_container;
    CFeatureMap m_features;
    std::vector<const char*> m_keywords;
    std::list<std::string> m_coreOnlyNames; // stable texts the keyword array points at
    size_t m_coreOnlyStart = 0;
    BYTE m_mode = 0;
    bool m_initialized = false;
    bool m_customized = false;
    // The holder of the configuration file's merge policy: made once, by the first successful
    // Initialize, also when the driver has no such file (then holding none).
    std::optional<CDevmodeMergePolicyPtr> m_customizeFile;
    std::set<std::u16string> m_wideNames; // display names converted from narrow answers, one per text
    // Made on first use through the constraint engine; deleted after the features.
    std::unique_ptr<ICstHandler> m_constraints;
    // The printer's document-marking block, made by the first Initialize.
    std::unique_ptr<CNqdInfo> m_nqdInfo;
};

} // namespace Zqpf
