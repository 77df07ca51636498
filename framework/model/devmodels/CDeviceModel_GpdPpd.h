#pragma once
// CDeviceModel_GpdPpd: the common base of the device models over the print core's helper,
// CDeviceModel_Gpd (the Unidrv core's IPrintCoreHelperUni, the printer's GPD) and
// CDeviceModel_Ppd (the PostScript core's IPrintCoreHelperPS, the printer's PPD). The device
// model container holds one of them as model kind 1.
//
// They pass their calls on to the helper with the helper's own argument lists and hand its
// answers back unchanged; the texts, arrays and attribute data they answer belong to the core.
// What they answer themselves:
// - GetOption and SetOption work on the core's current settings: GetOption asks the helper
//   with no DEVMODE (null, size 0); SetOption sets its one pair with no DEVMODE and with
//   conflict resolution on, passes the helper's result word back and discards its count of
//   pairs written. GetOptionFromDevmode and SetOptionsInDevmode pass the DEVMODE (and every
//   argument) on as given.
// - Attributes: the GPD model has none (E_FAIL). The PPD model asks the helper
//   (GetFeatureAttribute, GetOptionAttribute, and GetBaseAttribute for the global ones), except
//   that a feature whose keyword starts with "%" (one of the core's own, which the PPD gives no
//   display name) answers "DisplayName" itself: the feature's keyword, or for an option the
//   option's keyword, as wide text in a buffer the model keeps until it is destroyed. Only the
//   data is set then: the type and size outputs are left as they are.
// - Favourites: SaveFavoriteSettings writes the current option of every feature of
//   GetFavoriteFeatures as a text value (value name the feature, data the option) into the
//   favourite's sub key of the printer's per-user key; LoadFavoriteSettings sets each value it
//   finds there with SetOption. A null printer or an empty name does nothing; features whose
//   read fails and values that are missing are skipped, and nothing is reported.
// - Every other operation answers as CDeviceModel does.
// With a null helper every operation that needs it answers E_FAIL and calls nothing.
//
// A fault inside the core's helper is not caught: a helper never lets an exception out, and an
// access fault inside another module cannot be recovered from safely here.
//
// The models never release the helper; it must outlive them or be replaced by the rebind
// operations. One thread at a time.

#include "framework/model/devmodels/CDeviceModel.h"

#include "platform/printcore.h"

#include <list>
#include <set>
#include <string>

namespace Zqpf {

class CDeviceModel_GpdPpd : public CDeviceModel
{
public:
    // Over `helper` (not owned; may be null).
    explicit CDeviceModel_GpdPpd(IPrintCoreHelper* helper);
    // Frees the display-name buffers; the helper is left alone.
    ~CDeviceModel_GpdPpd() override;

    /* 3 */ HRESULT EnumFeatures(const char*** features, DWORD* count) override;
    /* 5 */ HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override;
    /* 6 */ HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) override;
    /* 8 */ HRESULT GetOption(const char* feature, const char** option) override;
    /* 9 */ HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                         const char** option) override;
    /* 10 */ HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) override;
    /* 12 */ HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    /* 14 */ HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                         const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                         DWORD* result) override;
    // The core's attributes; E_FAIL here, answered by the PPD model.
    /* 16 */ HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                         DWORD* size) override;
    /* 17 */ HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data,
                                        DWORD* size) override;
    /* 19 */ HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                        DWORD* type, PBYTE* data, DWORD* size) override;
    /* 32 */ void SaveFavoriteSettings(HANDLE printer, std::u16string name) override;
    /* 33 */ void LoadFavoriteSettings(HANDLE printer, std::u16string name) override;

    // The features a favourite keeps, in the core's order: every feature of EnumFeatures, less
    // the first one named like each of the public model's 18 features (the public model saves
    // those) and less every feature whose "OpenGroupType" attribute is "InstallableOptions"
    // (the device's installed options belong to the printer, not to a favourite). Clears `out`
    // first; false (with `out` empty) when EnumFeatures fails.
    /* 39 */ virtual bool GetFavoriteFeatures(std::list<std::string>* out);

protected:
    // Keeps `text` until the model is destroyed and answers its characters: one copy per
    // distinct text, however often it is asked for.
    const WCHAR* KeepDisplayName(std::u16string text);

    IPrintCoreHelper* m_helper;

private:
    std::set<std::u16string> m_displayNames;
};

} // namespace Zqpf
