#pragma once
// The special features: plug-in features that compute their default, derive their option from
// other features, keep a second setting in step or keep their value outside the settings store.
// Each differs from CFeature_PlugIn only where its comment says; "the option of X" means the
// owning manager's current option of feature X, and a read that fails counts as a mismatch.
// Computed defaults are made on the first request and kept for the feature's life, so a later
// change of locale or administrator setting shows only in a new settings model. Overrides of
// "DefaultOption" (operation 15) leave every other attribute to the plug-in form.
//
// The administrator's pre-configuration (CPreConfigInfo) of the manager's printer is read where
// a default or a display setting comes from it. Every class is made by the feature factory for
// its keyword (feature_factory.h) and used on its manager's thread. The virtual operations keep
// the base's declaration order; CFeature_TrueTypeFont adds operation 33.

#include "framework/model/features/CFeature_PlugIn.h"

#include "platform/gdi.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CResourceHandler;

// "InputBin". On the PostScript core the bin and the PPD's "InputSlot" are kept in step through
// the bin options' "*PPDKeywordMap:" (read at construction even when the feature itself maps no
// core feature): setting a bin sets the slot it maps to; reading a bin that disagrees with the
// slot answers the first bin (in keyword order) that maps to the slot and that the macro
// "@CM_InputBin_CannotSelectWhen_HCFTray" does not list, and stores it; when no bin qualifies
// the slot is set to the bin's. On the Unidrv core it is a plain plug-in feature.
class CFeature_InputBin : public CFeature_PlugIn
{
public:
    CFeature_InputBin(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                      const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    /* 19 */ HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                           const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                           DWORD* result) override;
    /* 21 */ HRESULT DoSetOption(const char* option, DWORD* result) override;

private:
    bool IsPostScript() const;
    // The bin that follows `slot`, or null.
    const char* BinForSlot(const char* slot);
};

// "DefaultSource": "FormSource" while the public DEVMODE's paper source is 15 (the form's
// source); otherwise the plug-in form.
class CFeature_DefaultSource : public CFeature_PlugIn
{
public:
    CFeature_DefaultSource(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                           const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    // The given DEVMODE (the public one when none is given).
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;

private:
    char m_formSource[16] = "FormSource";
};

// "AccountingSystem", "DefaultOption": "Standard" whenever the option of "pfsst_FeatureSet" can
// be read, unless that option is "ZQ" and the accounting tool (an in-process COM class) is
// installed; the result code is the plug-in answer's.
class CFeature_AccountingSystem : public CFeature_PlugIn
{
public:
    CFeature_AccountingSystem(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                              const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

    // Whether the accounting tool's class makes an object on this thread. The thread's COM
    // apartment is entered in the tolerant way: a thread already in another apartment is used
    // as it is, and only an entry of this check's own is left again.
    static bool IsAccountingToolInstalled();

private:
    std::string m_standard = "Standard";
};

// "FormFolder", "DefaultOption": the default folder composer's common folder with the sub-folder
// string 26105 (CDefaultFolder), as UTF-8 text.
class CFeature_FormFolder : public CFeature_PlugIn
{
public:
    CFeature_FormFolder(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                        const CDxdEntryHandle& entry);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

private:
    std::string m_folder;
    bool m_folderKnown = false;
};

// "wmLogfont": a LOGFONTW (92 bytes) kept as 184 lower-case hexadecimal digits. The default font
// is 72 high, weight 400, quality 2, its character set the number of resource string 21090 and
// its face resource string 50109 (at most 31 characters). A value of only zero digits (or
// empty), or 92 zero bytes, stands for the default in every read and write.
class CFeature_LogFont : public CFeature_PlugIn
{
public:
    static constexpr DWORD kLogFontSize = sizeof(LOGFONTW);

    CFeature_LogFont(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                     const CDxdEntryHandle& entry);
    ~CFeature_LogFont() override;
    // "DefaultOption": the default font's 92 bytes (binary).
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
    /* 16 */ HRESULT DoGetData(PVOID buffer, DWORD* size) override;
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    /* 19 */ HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                           const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                           DWORD* result) override;
    /* 20 */ HRESULT DoSetData(const void* data, DWORD size) override;
    /* 21 */ HRESULT DoSetOption(const char* option, DWORD* result) override;

    // The default font and its text, made on first need.
    const LOGFONTW& GetDefaultLogFont();
    const std::string& GetDefaultLogFontText();

private:
    void MakeDefault();
    // Replaces a zero text by the default's text.
    const char* DefaultForZero(const char* option);

    bool m_ready = false;
    DWORD m_size = kLogFontSize;
    LOGFONTW m_default{};
    std::string m_defaultText;
    std::unique_ptr<CResourceHandler> m_resources;
};

// "SpecialPagesSummary", "DefaultOption": zero bytes, as many as the count of its "*DataType:"
// (the second item of the list, "BYTE(64)" giving 64), 8283 without one.
class CFeature_SpecialPageSummary : public CFeature_PlugIn
{
public:
    static constexpr DWORD kDefaultSize = 8283;

    CFeature_SpecialPageSummary(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                                const CDxdEntryHandle& entry);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

    DWORD GetBufferSize() const { return m_bufferSize; }

private:
    DWORD m_bufferSize;
    std::vector<BYTE> m_buffer;
};

// "WarningDisplaying": whether a message the user asked not to see again is shown, kept in the
// current user's "Software\Microsoft\Windows\CurrentVersion\Explorer\DontShowMeThisDialogAgain"
// under the printer's identifier (a value named by it means "NotShow") and the identifier +
// "IsInitialized" (written "On" once a choice was made). Until a choice was made the feature
// answers its default option. A choice is written to the registry only while the printer's
// per-user key exists, and always stored in the model. The DEVMODE forms ignore the DEVMODE.
class CFeature_WarningDisplaying : public CFeature_PlugIn
{
public:
    CFeature_WarningDisplaying(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                               const CDxdEntryHandle& entry, bool needOptionUpdate);
    // E_INVALIDARG for a null output; E_FAIL when the printer has no identifier; else S_OK.
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    /* 19 */ HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                           const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                           DWORD* result) override;
    /* 21 */ HRESULT DoSetOption(const char* option, DWORD* result) override;

    static constexpr const WCHAR* kKeyPath =
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
};

// "FunctionSettings": the finishing functions in use, derived from the finishing features
// ("FS_Offset", "FS_Punch_Offset", "FS_ZFold_Punch_Offset", "FS_ZFold_Offset", "FS_Punch",
// "FS_Staple", "FS_SaddleStaple", "FS_BiFold", "FS_CFold", "FS_ZFold", "FS_Interposer",
// "FS_HCStacker" or "FS_Default"); always S_OK.
class CFeature_FunctionSettings : public CFeature_PlugIn
{
public:
    CFeature_FunctionSettings(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                              const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 17 */ HRESULT DoGetOption(const char** option) override;
};

// "TTOption", and "TrueTypeFont" on the Unidrv core, "DefaultOption" on a PCL model ("PDLKind"
// "PCL"): the administrator's default, else the administrator's enforced option, else the
// locale default: in the countries 7, 30 and 359 "Bitmap" ("UseTrueTypeFont" for
// "TrueTypeFont"), elsewhere "SubDev" ("UseTrueTypeFontReplacePrinterFont").
class CFeature_TrueTypeFont : public CFeature_PlugIn
{
public:
    CFeature_TrueTypeFont(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                          const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
    // The locale default (a static text).
    /* 33 */ virtual const char* GetLocaleDefault();

private:
    std::string m_default;
};

// "SpecifyZoomValue": while "ApplicationZoom" is "Off", the zoom in percent that fits the paper of
// "PaperSize" onto the paper of "OutputPaperSize" (CalcFitToPaperZoom), as decimal text of at most
// four digits (a larger zoom shows as 9999); E_FAIL when either paper cannot be read. Otherwise
// the plug-in form.
class CFeature_SpecifyZoomValue : public CFeature_PlugIn
{
public:
    CFeature_SpecifyZoomValue(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                              const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;

private:
    // The fitting zoom into m_zoom.
    HRESULT FitZoom(const char** option);

    char m_zoom[16] = {};
};

// "RegionalPaperSetting" and "SwitchPaperSize", "DefaultOption": the administrator's default,
// else the administrator's enforced option, else the user's country in the regional paper table
// (regional_paper.h; the table's regional setting, respectively its switch paper), else
// "Legal13", respectively "Taiwan".
class CFeature_RegionalPaperSetting : public CFeature_PlugIn
{
public:
    CFeature_RegionalPaperSetting(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                  const char* keyword, const CDxdEntryHandle& entry);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

private:
    std::string m_default;
};

class CFeature_SwitchPaperSize : public CFeature_PlugIn
{
public:
    CFeature_SwitchPaperSize(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                             const CDxdEntryHandle& entry);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

private:
    std::string m_default;
};

// "IndependentScaling": the plug-in form while the administrator's pre-configuration shows the
// feature ("SHOW"); otherwise "Off".
class CFeature_IndependentScaling : public CFeature_PlugIn
{
public:
    CFeature_IndependentScaling(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                                const CDxdEntryHandle& entry, bool needOptionUpdate);
    // DoGetOptionFromDevmode without a DEVMODE.
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
};

// "wmPreviewInColor", "DefaultOption": "Off" when "ColorSwitch" is "Mono" or "OutputColor" is
// "Gray", else "On".
class CFeature_PreviewInColor : public CFeature_PlugIn
{
public:
    CFeature_PreviewInColor(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                            const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
};

// "Units" and "PerfectBindingUnits", "DefaultOption": "Millimeter" when the user's locale measures
// in metric units ("0"), else "Inches".
class CFeature_Units : public CFeature_PlugIn
{
public:
    CFeature_Units(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                   const CDxdEntryHandle& entry);
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

private:
    std::string m_default;
};

// "MarginShiftPosition": reads and writes without the customisation's fixed option (operations 3
// and 7 go straight to the plug-in form).
class CFeature_MarginShiftPosition : public CFeature_PlugIn
{
public:
    CFeature_MarginShiftPosition(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                 const char* keyword, const CDxdEntryHandle& entry, bool needOptionUpdate);
    /* 3 */ HRESULT GetOption(const char** option) override;
    /* 7 */ HRESULT SetOption(const char* option, DWORD* result) override;
};

} // namespace Zqpf
