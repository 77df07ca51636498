#pragma once
// The property-sheet objects of the UI plug-in: what a sheet knows of the printer and of how it
// was opened (CSystemUIInfo; CPrintingUIInfo for dialogs opened outside a sheet), and the sheet
// itself (CPropSheet, with CDocumentPropSheet for printing preferences and CDevicePropSheet for
// the printer properties), driven by the common UI through PropSheetUICallback.
//
// A sheet keeps the tabs its layout names for its kind ("DOCPROP" or "DEVPROP"). The tab objects
// and their controls come with the sheets' own subsystem; until then the sheet keeps the tabs'
// layout names, and confirming it writes the settings back: the public DEVMODE fields
// (CModifyDevmode), the settings transfer of the sheet's invocation type, and for the printing
// defaults and preferences the capability cache when it is stale.
//
// One UI thread; the plug-in object owns the sheet and lends it its data manager.

#include "platform/compstui.h"
#include "platform/types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

class CSystemUIInfo
{
public:
    static constexpr INT kDocumentSheet = 1;
    static constexpr INT kDeviceSheet = 2;
    static constexpr INT kUnknownInvocation = 10;

    // A sheet's: the printer, its name and the right to change from the parameter block (may be
    // null: no printer, may change).
    CSystemUIInfo(HANDLE sheet, const OEMUIPSPARAM* block, PFNCOMPROPSHEET function, INT kind);
    virtual ~CSystemUIInfo();

    // The printer driver's first dependent ".chm" file; false without one.
    virtual bool GetHelpFile(std::u16string& path);
    // How the sheet was opened, classified once (see GetUIInvocationType): 0 printer properties,
    // 1 printing defaults, 2 printing preferences, 3 document properties of an application, 4 no
    // parameter block. `detail` (may be null) receives the classification's second answer.
    INT GetInvocationType(HWND window, INT* detail);

    HANDLE printer = nullptr;
    std::u16string printerName;
    bool canChange = true;
    INT invocationType = kUnknownInvocation;
    INT invocationDetail = 0;
    INT sheetKind;
    HANDLE sheetHandle;
    OEMUIPSPARAM block{};
    PFNCOMPROPSHEET sheetFunction;
    bool hasBlock;
};

// For a dialog opened outside a sheet: document kind, no parameter block, the printer's name
// from its level-4 information, may change.
class CPrintingUIInfo : public CSystemUIInfo
{
public:
    explicit CPrintingUIInfo(HANDLE printer);
};

class CPropSheet
{
public:
    // Called when a confirmed printing-defaults or preferences sheet finds the capability cache
    // stale, with the printer.
    using CRefreshCache = std::function<void(HANDLE printer)>;

    CPropSheet(CSystemUIInfo info, IDataMgr* dataMgr, bool postScriptCore, CRefreshCache refresh);
    virtual ~CPropSheet();
    CPropSheet(const CPropSheet&) = delete;
    CPropSheet& operator=(const CPropSheet&) = delete;

    // PROPSHEETUI_REASON_INIT: AddPages. 1 when the sheet may open.
    virtual LONG_PTR OnInit(PROPSHEETUI_INFO* info, LPARAM lParam);
    // PROPSHEETUI_REASON_SET_RESULT with a SETRESULT_INFO: when confirmed (CPSUI_OK) the settings
    // are written back (see above). 1.
    virtual LONG_PTR OnSetResult(PROPSHEETUI_INFO* info, LPARAM lParam);
    // PROPSHEETUI_REASON_DESTROY: the tabs go. 1.
    virtual LONG_PTR OnDestroy(PROPSHEETUI_INFO* info, LPARAM lParam);
    // Keeps the tabs the layout names for the sheet's kind; false when the layout names none.
    virtual bool AddPages();

    CSystemUIInfo& Info() { return m_info; }
    const std::vector<std::string>& Tabs() const { return m_tabs; }

protected:
    CSystemUIInfo m_info;
    IDataMgr* m_dataMgr;
    bool m_postScriptCore;
    CRefreshCache m_refresh;
    std::vector<std::string> m_tabs;
};

// Printing preferences and document properties: also records whether the process is a protected
// browser process (the setting "IsIEProtectedProcess"), and in one clears the printer's stored
// dialog answers and the user's watermarks and custom forms.
class CDocumentPropSheet : public CPropSheet
{
public:
    using CPropSheet::CPropSheet;
    LONG_PTR OnInit(PROPSHEETUI_INFO* info, LPARAM lParam) override;
};

class CDevicePropSheet : public CPropSheet
{
public:
    using CPropSheet::CPropSheet;
};

// The common UI's sheet protocol: the request must be of version 0x100 (else
// ERROR_INVALID_PARAMETER and 0); reason 0 runs OnInit, 1 sets the header title "OEM UI Page"
// and gives 0, 2 OnDestroy, 3 OnSetResult, others 0. The answer is also stored in Result.
LONG_PTR PropSheetUICallback(CPropSheet* sheet, PROPSHEETUI_INFO* info, LPARAM lParam);

} // namespace Zqpf
