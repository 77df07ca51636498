#pragma once
// The property-sheet objects of the UI plug-in: the sheet (CPropSheet, with CDocumentPropSheet
// for printing preferences and CDevicePropSheet for the printer properties), driven by the common
// UI through PropSheetUICallback. What a sheet knows of the printer and of how it was opened
// (CSystemUIInfo) lies below, with the controls that read it.
//
// INIT makes the tabs that the layout lists for the sheet's kind ("DOCPROP" or "DEVPROP"), each
// through the display factory with the sheet's permission, and each tab adds its page at once;
// a name the factory refuses is skipped. DESTROY destroys the tabs in order, so the sheet can be
// shown again. SET_RESULT writes the settings back only when the sheet was confirmed
// (CPSUI_OK); a cancelled sheet writes nothing. The steps, over the invocation type the sheet's
// first page computed:
//   1 type 3 (an application's document properties): a temporary document-property file,
//     named in "DocPropFileName" (kept while the name it holds is an existing file);
//   2 type 2 (printing preferences): "PrinterPreference" "True";
//   3 the output bin the bin rules choose;
//   4 the public DEVMODE fields (CModifyDevmode);
//   5 the settings transfer of the type, then the document-marking block;
//   6 the capability cache (DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX,
//     DC_STAPLE): type 0 from the printer's defaults with permission and a stale cache only,
//     type 1 from the live model into the printer's copies, type 2 into the user's.
// A transfer or marking write that fails makes the result a failure (and is traced).
//
// The results follow the common UI's convention: 0 for success, which the plug-in hands on as
// its HRESULT. One UI thread; the plug-in object owns the sheet and lends it its data manager.

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/sheets/bidi/printer_bidi.h"

#include "platform/compstui.h"
#include "platform/types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zqpf {

class CDspBase;
class IDataMgr;

class CPropSheet
{
public:
    CPropSheet(CSystemUIInfo info, IDataMgr* dataMgr, bool postScriptCore);
    virtual ~CPropSheet();
    CPropSheet(const CPropSheet&) = delete;
    CPropSheet& operator=(const CPropSheet&) = delete;

    // PROPSHEETUI_REASON_INIT: COM for the thread, then the tabs (CreateTabs).
    virtual LONG_PTR OnInit(PROPSHEETUI_INFO* info, LPARAM lParam);
    // PROPSHEETUI_REASON_SET_RESULT with a SETRESULT_INFO (see above).
    virtual LONG_PTR OnSetResult(PROPSHEETUI_INFO* info, LPARAM lParam);
    // PROPSHEETUI_REASON_DESTROY: the tabs go, then COM. 0.
    virtual LONG_PTR OnDestroy(PROPSHEETUI_INFO* info, LPARAM lParam);
    // The tabs of the sheet's kind, each made and its page added, kept in order. 0.
    virtual LONG_PTR CreateTabs();

    CSystemUIInfo& Info() { return m_info; }
    const std::vector<std::unique_ptr<CDspBase>>& Tabs() const { return m_tabs; }

protected:
    // Destroys the tabs in list order.
    void DestroyTabs();

    CSystemUIInfo m_info;
    IDataMgr* m_dataMgr;
    bool m_postScriptCore;
    std::vector<std::unique_ptr<CDspBase>> m_tabs;
};

// Printing preferences and document properties: records whether the process is a protected
// browser process (the setting "IsIEProtectedProcess", which keeps the status program and the
// "Previous" favourite out; nothing of the user's is deleted), and counts itself among the
// printer's open document sheets in "Printer Bidi" from INIT to DESTROY (or to its destruction
// when DESTROY never came).
class CDocumentPropSheet : public CPropSheet
{
public:
    using CPropSheet::CPropSheet;
    ~CDocumentPropSheet() override;
    LONG_PTR OnInit(PROPSHEETUI_INFO* info, LPARAM lParam) override;
    LONG_PTR OnDestroy(PROPSHEETUI_INFO* info, LPARAM lParam) override;

    bool IsCounted() const { return m_bidi.has_value(); }

private:
    void ReleaseCount();

    std::optional<PrinterUserSubKey> m_bidi;
};

class CDevicePropSheet : public CPropSheet
{
public:
    using CPropSheet::CPropSheet;
};

// The common UI's sheet protocol: the request must be of version 0x100 (else
// ERROR_INVALID_PARAMETER and 0, Result untouched); reason 0 runs OnInit, 1 sets the header
// title "OEM UI Page" and gives 0, 2 OnDestroy, 3 OnSetResult, others 0. An exception of the
// description layer (a layout name it does not hold) becomes E_FAIL. The answer is also stored,
// widened with its sign, in Result.
LONG_PTR PropSheetUICallback(CPropSheet* sheet, PROPSHEETUI_INFO* info, LPARAM lParam);

} // namespace Zqpf
