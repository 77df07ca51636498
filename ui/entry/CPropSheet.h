#pragma once
// The property-sheet objects of the UI plug-in: the sheet (CPropSheet, with CDocumentPropSheet
// for printing preferences and CDevicePropSheet for the printer properties), driven by the common
// UI through PropSheetUICallback. What a sheet knows of the printer and of how it was opened
// (CSystemUIInfo) lies below, with the controls that read it.
//
// A sheet keeps the tabs its layout names for its kind ("DOCPROP" or "DEVPROP"). The tab objects
// and their controls come with the sheets' own subsystem; until then the sheet keeps the tabs'
// layout names, and confirming it writes the settings back: the public DEVMODE fields
// (CModifyDevmode), the settings transfer of the sheet's invocation type, and for the printing
// defaults and preferences the capability cache when it is stale.
//
// One UI thread; the plug-in object owns the sheet and lends it its data manager.

#include "ui/controls/sheet/CSystemUIInfo.h"

#include "platform/compstui.h"
#include "platform/types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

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
