#pragma once
// CPrintCoreHelperUni: the host's stand-in for the Unidrv core's helper, over the printer's GPD.
//
// It answers IPrintCoreHelperUni from a GPD file (gpd_reader.h): the features and options in
// file order, each option's constraints, the default options, the TrueType fonts the printer
// substitutes with its own (the "*TTFS:" entries, whose device fonts are the ones
// SetFontSubstitution takes). Options live in the Unidrv part of a DEVMODE (CCoreSettings: the
// part's size word at offset 8).
//
// When a write changes the option of "PaperSize", the public DEVMODE's paper fields follow it
// (paper_fields.h): a standard paper's code and form name (another paper: DMPAPER_USER and the
// option's name), and the option's "*PageDimensions:" converted from the GPD's "*MasterUnits:"
// (each axis with its own units) into tenths of a millimetre. Without the master units or the
// dimension the size fields are left alone.
//
// What the stand-in does not do: it evaluates no conditional block of the GPD, answers no
// attribute (the Unidrv helper offers none), keeps substitutions only while it lives, and leaves
// the other public DEVMODE fields alone when an option changes.
//
// A COM object: Open hands out the first reference, the last Release frees it. One thread at a
// time; no method throws.

#include "host/printcore/CCoreSettings.h"
#include "host/printcore/gpd_reader.h"

#include "platform/printcore.h"

#include <atomic>
#include <string>
#include <string_view>

namespace plvcore {

class CPrintCoreHelperUni final : public IPrintCoreHelperUni
{
public:
    // A helper over the GPD file at the host path `path`, or over GPD text. Null, with the
    // reader's message in *error (the file's name and line), when the file is missing or does
    // not read as a GPD.
    static CPrintCoreHelperUni* Open(const std::string& path, std::string* error);
    static CPrintCoreHelperUni* FromText(std::string_view text, std::string* error);

    // IUnknown: IID_IUnknown, IID_IPrintCoreHelper and IID_IPrintCoreHelperUni.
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

    // What the host needs as the owner of the DEVMODE buffers (CCoreSettings).
    CCoreSettings& Settings() { return m_settings; }
    // The GPD as read, for the display names of features and options.
    const CGpdFile& Gpd() const { return m_gpd; }

private:
    CPrintCoreHelperUni(CGpdFile gpd, std::unique_ptr<CCoreOptionTable> table,
                        std::vector<CFontSubstitution> substitutions, std::set<std::u16string> deviceFonts);
    ~CPrintCoreHelperUni();
    static CPrintCoreHelperUni* Create(CGpdFile gpd);
    // The write hook of the settings: the paper fields after a change of "PaperSize".
    void FollowPaper(DEVMODEW* devmode, DWORD size, const CSelection& before, const CSelection& after) const;

    std::atomic<ULONG> m_references{1};
    CGpdFile m_gpd;
    CCoreSettings m_settings;
};

} // namespace plvcore
