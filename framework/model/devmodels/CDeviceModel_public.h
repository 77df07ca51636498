#pragma once
// CDeviceModel_public: the device model over the public DEVMODE fields (model kind 2 of the
// device model container).
//
// Eighteen pseudo-features map onto fields of DEVMODEW, in this order (keyword, field, kind,
// size, default):
//   "DMFields"     dmFields          32-bit       4   "0"
//   "dmPaperSize"  dmPaperSize       16-bit       2   "A4"
//   "PaperLength"  dmPaperLength     16-bit       2   "210"
//   "PaperWidth"   dmPaperWidth      16-bit       2   "297"
//   "dmFormName"   dmFormName        wide text    32  "A4"
//   "InputBin"     dmDefaultSource   16-bit       2   "Auto"
//   "AppZoomValue" dmScale           16-bit       2   "100"
//   "Copies"       dmCopies          16-bit       2   "1"
//   "ColorMode"    dmColor           enumeration  2   "Color"     Mono 1, Color 2
//   "TTOption"     dmTTOption        enumeration  2   "SubDev"    Bitmap 1, SubDev 3, Download 2,
//                                                                 DownloadOutline 4
//   "ICMMethod"    dmICMMethod       enumeration  4   "None"      None 1, System 2, Driver 3,
//                                                                 Device 4
//   "ICMIntent"    dmICMIntent       enumeration  4   "Contrast"  Saturate 1, Contrast 2,
//                                                                 ColorIMetric 3, AbsColorIMetric 4
//   "Orientation"  dmOrientation     enumeration  2   "Portrait"  Portrait 1, Landscape 2
//   "Duplex"       dmDuplex          enumeration  2   "None"      None 1, DuplexLongEdge 2,
//                                                                 DuplexShortEdge 3
//   "Collate"      dmCollate         enumeration  2   "On"        On 1, Off 0
//   "PaperType"    dmMediaType       16-bit       2   "None"
//   "PrintQuality" dmPrintQuality    16-bit       2   "600"
//   "YResolution"  dmYResolution     16-bit       2   "600"
// The defaults are the answers of "DefaultOption" as they stand, "PaperLength" 210 and
// "PaperWidth" 297 among them. "PaperType" reads the low 16 bits of dmMediaType.
//
// Reading a field gives its value as decimal text (16-bit fields signed), the form name as UTF-8
// text, an enumeration value as its option keyword (a value not in the table answers S_OK and
// leaves the output as the caller set it). The text of a number or form name is kept per
// feature and stays valid until the next read of that feature or the model's end; option
// keywords of enumerations are static. Writing takes the same texts: a number must be a whole
// decimal number that fits its field, a form name at most 31 characters, an enumeration option
// one of its table; anything else is refused with E_INVALIDARG and the field is left as it was.
// dmFields is never changed by a write of another feature.
//
// A feature's field must lie within the DEVMODE's public part (dmSize) and, when the size of the
// buffer is given (non-zero), within it; otherwise the DEVMODE has no such field and the call
// answers E_INVALIDARG. Operations without a DEVMODE use the one given at construction or by
// RebindPublicData; with neither they answer E_INVALIDARG. Unknown features answer E_FAIL for
// reads and writes, E_INVALIDARG for attributes.
//
// Favourites: each of the 18 features, read from the stored DEVMODE, is one text value of the
// favourite's sub key of the printer's per-user key (see CDeviceModel_GpdPpd.h).
//
// The model never frees the DEVMODE. One thread at a time.

#include "framework/model/devmodels/CDeviceModel.h"

#include <list>
#include <map>
#include <set>
#include <span>
#include <string>

namespace Zqpf {

// The public model's feature keywords in table order.
std::span<const char* const> PublicFeatureKeywords();

class CDeviceModel_public : public CDeviceModel
{
public:
    // Over `devmode` (not owned; may be null).
    explicit CDeviceModel_public(DEVMODEW* devmode);
    // Frees the display names and the kept option texts.
    ~CDeviceModel_public() override;

    // The 18 keywords (a static array ending with null) and 18.
    /* 3 */ HRESULT EnumFeatures(const char*** features, DWORD* count) override;
    // An enumeration's option keywords in table order; any other feature: null, 0 and E_FAIL.
    /* 5 */ HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override;
    /* 8 */ HRESULT GetOption(const char* feature, const char** option) override;
    /* 9 */ HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                         const char** option) override;
    /* 12 */ HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    // Writes the pair's option; *result (when given) becomes 0 once the write is reached.
    /* 13 */ HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                                        DWORD* result) override;
    // Writes the first pair only: E_FAIL with the resolve flag and a count other than 1,
    // E_INVALIDARG without a pair; on success *result is 0 and *written 1 (each when given).
    /* 14 */ HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                         const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                         DWORD* result) override;
    // "DisplayName" (the keyword as wide text, type 6, kept by the model), "DefaultOption"
    // (type 5, static) and "OpenGroupType" (the empty text, type 5, size 2); E_FAIL for other
    // attributes, E_INVALIDARG for a null argument or an unknown feature.
    /* 16 */ HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                         DWORD* size) override;
    /* 17 */ HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data,
                                        DWORD* size) override;
    // "DisplayName" of an enumeration's option: the option keyword as wide text (type 6).
    /* 19 */ HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                        DWORD* type, PBYTE* data, DWORD* size) override;
    // Replaces the stored DEVMODE (the container's rebind).
    /* 28 */ void RebindPublicData(DEVMODEW* devmode) override;
    /* 32 */ void SaveFavoriteSettings(HANDLE printer, std::u16string name) override;
    /* 33 */ void LoadFavoriteSettings(HANDLE printer, std::u16string name) override;

private:
    // A wide copy of `text` kept until the model is destroyed; null when it converts to nothing.
    const WCHAR* KeepDisplayName(const char* text, DWORD* size);

    DEVMODEW* m_devmode;
    std::map<std::string, std::string> m_lastOptions;
    std::set<std::u16string> m_displayNames; // one per distinct name, however often asked
};

} // namespace Zqpf
