#pragma once
// CPrintCoreHelperPS: the host's stand-in for the PostScript core's helper, over the printer's
// PPD read with libcups (ppd_file.h).
//
// Features are the PPD's options in file order (an option without choices is left out), then
// the core's own features, which no PPD holds and whose keywords start with "%":
// "%PagePerSheet" (pages on one sheet: "1", "2", "4", "6", "8", "9", "16"; default "1") and
// "%MetafileSpooling" ("True", "False"; default "True"). A feature's options are its choices;
// its default is the PPD's default choice (the first choice when that is not one of them).
// Constraints are the PPD's "*UIConstraints:" (a constraint without a choice covers every
// choice but "None", "Off" and "False"), and after SetOptions libcups itself checks the marked
// choices (ppdMarkOption, ppdConflicts): a conflict it finds is reported as remaining. Options
// live in the PostScript part of a DEVMODE (CCoreSettings: the part's size word at offset 114).
//
// Attributes (type, data, size; the data stays the helper's while it lives):
// - GetBaseAttribute: the value of the PPD's main keyword of that name: kADT_DWORD when it is
//   a decimal number that fits 32 bits, otherwise kADT_ASCII.
// - GetFeatureAttribute: "DisplayName" (kADT_UNICODE: the option's text, else its keyword),
//   "DefaultOption" (kADT_ASCII), "OpenGroupType" (kADT_ASCII: the name of its group, such as
//   "InstallableOptions"), "OpenUIType" (kADT_ASCII: "PickOne", "PickMany", "Boolean"). A "%"
//   feature has only "DefaultOption": no display name.
// - GetOptionAttribute: "DisplayName" (kADT_UNICODE: the choice's text, else its keyword); for
//   the options of "PageSize" and "PageRegion" also "PaperDimension" (kADT_SIZE: width and
//   length) and "ImageableArea" (kADT_RECT: left, top, right, bottom, top and bottom measured
//   upward from the lower edge), in micrometres. A "%" feature's options have none.
// Anything else, and unknown keywords, answer E_INVALIDARG.
//
// The custom page size. A PPD that allows one ("*CustomPageSize") gives "PageSize" the option
// "CustomPageSize" (libcups's choice "Custom"). Its size is the core's value "%CustomPageSize",
// kept in the DEVMODE's core part beside the options: the text "width height width-offset
// height-offset direction", four numbers of points (at most two decimals) and one of
// "LongEdge", "ShortEdge", "LongEdgeFlip", "ShortEdgeFlip"; GetOption reads it, SetOptions
// writes it (a text that is not of that form, or whose numbers lie outside the PPD's
// "*ParamCustomPageSize" ranges, is refused and nothing is set); it starts as the PPD's default
// page size. It is not one of the features EnumFeatures lists. "CustomPageSize" answers
// "ParamCustomPageSize" (kADT_CUSTOMSIZEPARAMS: CUSTOMSIZEPARAM records of width, height, the
// offsets in micrometres and the orientation's range), "HWMargins" (kADT_RECT: the PPD's
// hardware margins left, top, right, bottom), "MaxMediaWidth" and "MaxMediaHeight" (kADT_DWORD),
// and "PaperDimension" and "ImageableArea" of the current settings' custom size (the area is the
// size less the hardware margins), all in micrometres.
//
// When a write changes "PageSize", or writes while it is "CustomPageSize", the public DEVMODE's
// paper fields follow it (paper_fields.h): a standard paper's code and form name (another PPD
// page size: DMPAPER_USER and its text; the custom page size: code 32767), and its size in
// tenths of a millimetre.
//
// Font substitution starts empty; the device fonts are the PPD's "*Font" entries.
//
// What the stand-in does not do: custom values of options other than the page size, several
// choices of a PickMany option at once (each is a one-choice feature), the rest of the core's
// "%" features, persistent substitutions, and the other public DEVMODE fields, which it leaves
// alone.
//
// A COM object: Open hands out the first reference, the last Release frees it. One thread at a
// time; no method throws.

#include "host/printcore/CCoreSettings.h"
#include "host/printcore/ppd_file.h"

#include "platform/printcore.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plvcore {

// Pairs of options that the PPD's constraints may expand into, at most.
inline constexpr size_t kPpdMaxConstraintPairs = 1u << 18;

class CPrintCoreHelperPS final : public IPrintCoreHelperPS
{
public:
    // A helper over the PPD file at the host path `path`, or over PPD bytes. Null, with the
    // reason in *error (the file's name, the line and libcups's message), when the file is
    // missing or does not read as a PPD.
    static CPrintCoreHelperPS* Open(const std::string& path, std::string* error);
    static CPrintCoreHelperPS* FromBytes(std::span<const BYTE> bytes, std::string* error);

    // IUnknown: IID_IUnknown, IID_IPrintCoreHelper and IID_IPrintCoreHelperPS.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IPrintCoreHelper (platform/printcore.h and CCoreSettings.h).
    HRESULT GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                       const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                       DWORD* result) override;
    HRESULT EnumFeatures(LPCSTR** features, DWORD* count) override;
    HRESULT EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count) override;
    HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) override;
    HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) override;
    // The documents and namespace managers of the platform's XML library (MsxmlCreateInstance).
    HRESULT CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                        void** object) override;

    // IPrintCoreHelperPS.
    HRESULT GetBaseAttribute(LPCSTR attribute, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT GetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override;
    HRESULT GetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type, PBYTE* data,
                               DWORD* size) override;

    // What the host needs as the owner of the DEVMODE buffers (CCoreSettings).
    CCoreSettings& Settings() { return *m_settings; }

private:
    explicit CPrintCoreHelperPS(std::unique_ptr<CPpdFile> ppd);
    ~CPrintCoreHelperPS();
    static CPrintCoreHelperPS* Create(std::unique_ptr<CPpdFile> ppd, std::string* error);
    bool Build(std::string& error);

    HRESULT DoGetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data, DWORD* size);
    HRESULT DoGetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type, PBYTE* data,
                                 DWORD* size);
    // The custom page size: its text as the values of the core part (false when it is not of the
    // form above or outside the PPD's ranges), and back.
    bool EncodeCustomSize(std::string_view text, std::vector<BYTE>& values) const;
    std::string DecodeCustomSize(std::span<const BYTE> values) const;
    bool CheckCustomValues(std::span<const BYTE> values) const;
    // The size held by the values, in micrometres.
    void CustomSizeMicrometres(std::span<const BYTE> values, LONG& width, LONG& length) const;
    HRESULT GetCustomOption(const DEVMODEW* devmode, DWORD size, LPCSTR* option);
    HRESULT SetOptionsWithCustomSize(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                     const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                     DWORD* result);
    HRESULT GetCustomSizeAttribute(const std::string& key, std::string_view name, DWORD* type, PBYTE* data,
                                   DWORD* size);
    // The write hook of the settings: the paper fields after a change of "PageSize".
    void FollowPaper(DEVMODEW* devmode, DWORD size, const CSelection& before, const CSelection& after,
                     std::span<const BYTE> values) const;

    // Keeps an answer under `key` (made once) and hands it out.
    HRESULT Answer(const std::string& key, DWORD type, std::vector<BYTE> bytes, DWORD* outType, PBYTE* data,
                   DWORD* size);
    HRESULT AnswerText(const std::string& key, const std::string& text, DWORD* type, PBYTE* data,
                       DWORD* size);
    HRESULT AnswerWide(const std::string& key, const std::string& text, DWORD* type, PBYTE* data,
                       DWORD* size);

    std::atomic<ULONG> m_references{1};
    std::unique_ptr<CPpdFile> m_ppd;
    // For each feature of the table, its option in the PPD (-1 for the core's own features).
    std::vector<int> m_ppdOption;
    std::unique_ptr<CCoreSettings> m_settings;
    std::map<std::string, std::vector<BYTE>> m_answers;
    std::set<std::string, std::less<>> m_texts; // the custom size texts GetOption answered
};

} // namespace plvcore
