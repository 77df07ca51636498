#pragma once
// IOemUI: the UI plug-in object that the Unidrv and PostScript UI cores load.
//
// The object routes each call of the core to the part that answers it: its identity (GetInfo),
// the core's helper interfaces (PublishDriverInterface), the four DEVMODE requests (DevMode,
// through its CDevmodeHandler, with the public fields brought in line after a merge), the
// property sheets (CDocumentPropSheet, CDevicePropSheet), device capabilities (CDevCaps_Handler),
// printer events (initialisation: stored defaults, the settings written to the printer's data,
// font substitution, customisation, the string library's name, the capability cache; deletion:
// the stored dialog answers), the printer upgrade, job attributes and document events. The
// methods without an implementation (DevQueryPrintEx, DriverEvent, QueryColorProfile,
// FontInstallerDlgProc, UpdateExternalFonts) answer E_NOTIMPL, so that the core does its own
// work there. It holds one settings model (a CDeviceModelMgr) and the data-manager facade over
// it with the layout, constraint and resource handlers, bound on demand to the printer of a
// request and its description.
//
// Tracing: the first DEVMODE handler of the process configures its log from the printer's log
// enabler and configuration file; with the mask's interface-time bit the DEVMODE, sheet and
// capability calls write their entry and exit lines to "DDI_UM_TRACE_LOG.txt", and the mask's
// DEVMODE bits add their markers and dumps (secrets hidden) to "DEBUG_LOG.txt".
//
// A COM object made by the class factory with one reference; the last Release frees it. It
// counts itself among the module's live objects. DevMode runs wholly under one process-wide
// critical section (no two DEVMODE requests of any object in the process overlap); nothing
// else locks. No method throws: a description that cannot be read, or memory that runs out,
// ends the call as a failure (E_FAIL, E_OUTOFMEMORY).

#include "framework/model/manager/CDataMgr.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/devmode/CDevmodeHandler.h"

#include "ui/entry/CPropSheet.h"

#include "platform/com_ptr.h"
#include "platform/printcore.h"
#include "platform/printoem.h"

#include <memory>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CCstHandler;
class CDevCaps_Handler;
class CLayoutHandler;
class CResourceHandler;

class IOemUI final : public IPrintOemUI2
{
public:
    IOemUI();
    IOemUI(const IOemUI&) = delete;
    IOemUI& operator=(const IOemUI&) = delete;

    // IUnknown, IPrintOemUI and IPrintOemUI2.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Requests 1 (signature 0x5A515046), 3 (version 0x69000000) and 5 (the core helper wanted,
    // 1) write 4 bytes; request 4 answers none (ERROR_NOT_SUPPORTED). A null `needed` or any
    // other request: ERROR_INVALID_PARAMETER and E_FAIL; a buffer of fewer than 4 bytes:
    // ERROR_INSUFFICIENT_BUFFER and E_FAIL (*needed is 4 then).
    HRESULT GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override;
    // OEMDM_SIZE, OEMDM_DEFAULT, OEMDM_CONVERT and OEMDM_MERGE through the DEVMODE handler made
    // for the first request's printer; a default that is neither cached nor stored is built
    // through the settings model bound to the printer (E_FAIL when it cannot be bound); a merge
    // that succeeds brings the public output in line with the private part (ModifyDevmode), and
    // every merge records the public output's paper size in the settings model. Other requests:
    // S_OK. E_INVALIDARG without a request block.
    HRESULT DevMode(DWORD mode, POEMDMPARAM param) override;
    // Keeps the core's helper (the PostScript one first, else the Unidrv one) while none is
    // kept, sets CoreDriverKind and hands it to the settings model; otherwise keeps the core's UI
    // helper while none is kept. E_FAIL for anything else (a second UI helper, or none found).
    HRESULT PublishDriverInterface(IUnknown* core) override;
    // OEMCUIP_DOCPROP and OEMCUIP_PRNPROP: no items of its own (a count asked for is 0); S_OK.
    // Other modes: ERROR_INVALID_PARAMETER and E_FAIL.
    HRESULT CommonUIProp(DWORD mode, OEMCUIPPARAM* param) override;
    // The first call binds the settings model to the request's printer, public DEVMODE and
    // private part, makes the handlers and the sheet; every call then runs the sheet protocol
    // (PropSheetUICallback) and answers its result. A bind that fails leaves no sheet (S_OK; the
    // next call tries again).
    HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) override;
    // As DocumentPropertySheets for the printer sheet: no public DEVMODE; the core's UI helper,
    // when kept, goes to the data manager with the request's core object.
    HRESULT DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) override;
    HRESULT DevQueryPrintEx(POEMUIOBJ object, DEVQUERYPRINT_INFO* info, DEVMODEW* publicDevmode,
                            PVOID privatePart) override;
    // The capabilities the plug-in answers under this core (IsDevCapHandled), first without
    // binding (the stored answers), then with the settings model bound to the request; E_NOTIMPL
    // for every other capability and whenever no answer could be given, so that the core answers.
    // A list answer is written only as far as the capability's size query says the caller's
    // buffer holds.
    HRESULT DeviceCapabilities(POEMUIOBJ object, HANDLE printer, PWSTR deviceName, WORD capability,
                               PVOID output, DEVMODEW* publicDevmode, PVOID privatePart, DWORD old,
                               DWORD* result) override;
    // After a settings transfer was made: the settings written to the upgraded printer's data,
    // "DeviceFontTable" removed, the capability cache refreshed. E_NOTIMPL in every case.
    HRESULT UpgradePrinter(DWORD level, PBYTE upgradeInfo) override;
    // PRINTER_EVENT_INITIALIZE: opens the printer with every right (S_OK, nothing done, when it
    // cannot be), writes "UserEntrySubPath", makes sure its stored default is current, binds the
    // settings model to the printer and that default, writes the description's defaults to the
    // printer's data, fills the font substitution table, stores the customisation state (and
    // under the PostScript core with a customised driver applies the customised PostScript
    // defaults), names the string library ("ResourseStringdll") and refreshes the capability
    // cache. PRINTER_EVENT_DELETE and PRINTER_EVENT_DELETE_CONNECTION: the printer's stored
    // dialog answers go; S_OK. Other events: E_NOTIMPL.
    HRESULT PrinterEvent(PWSTR printerName, INT event, DWORD flags, LPARAM lParam) override;
    HRESULT DriverEvent(DWORD event, DWORD level, LPBYTE driverInfo, LPARAM lParam) override;
    HRESULT QueryColorProfile(HANDLE printer, POEMUIOBJ object, DEVMODEW* publicDevmode, PVOID privatePart,
                              ULONG queryMode, PVOID profileData, ULONG* profileSize,
                              FLONG* profileFlags) override;
    HRESULT FontInstallerDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT UpdateExternalFonts(HANDLE printer, HANDLE heap, PWSTR cartridges) override;
    // Level 4 and above: no extra pages for duplex and no colour optimisation; under Unidrv from
    // level 2 no colour optimisation, S_OK. Under PostScript the settings of the request decide
    // whether the device collates its copies (one driver copy without a hard or RAM disk).
    HRESULT QueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE attributeInfo) override;
    // S_OK: the core's own pages never show; the plug-in's layout gives every page.
    HRESULT HideStandardUI(DWORD mode) override;
    // With a result pointer, the document-event layer's answer (HandleDocumentEvent) goes there;
    // S_OK.
    HRESULT DocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG outSize,
                          PVOID out, PINT result) override;

    // For tests and the host: the object's parts.
    CDeviceModelMgr& Manager() { return m_manager; }
    CDevmodeHandler* DevmodeHandler() const { return m_devmodeHandler.get(); }
    IPrintCoreHelper* CoreHelper() const
    {
        return m_coreHelperPS ? static_cast<IPrintCoreHelper*>(m_coreHelperPS.Get()) : m_coreHelperUni.Get();
    }
    bool IsPostScriptCore() const { return m_postScriptCore; }
    CPropSheet* Sheet() const { return m_sheet.get(); }
    // Test seam: the next DEVMODE request reads the trace switch again.
    static void ForgetTraceSwitchForTest();
    CDataMgr& DataManager() { return m_dataManager; }

private:
    // Lowers the module's object count; the helpers go after the settings model.
    ~IOemUI();

    HRESULT DoDevMode(DWORD mode, OEMDMPARAM* param);
    // The printer's description, taken once from the process's description (throws as
    // CDXDSingleton::Get when it cannot be read).
    void BindDescription(HANDLE printer);
    // Binds the settings model to the description and `privatePart` (may be null); E_FAIL
    // without a description or when the model cannot be built.
    HRESULT BindModel(PVOID privatePart);
    HRESULT Initialize(HANDLE printer);
    // Makes the layout, constraint and resource handlers once and hands them and the settings
    // model to the data manager.
    void CreateHandlers();
    HRESULT AnswerDeviceCapability(HANDLE printer, WORD capability, PVOID output, DEVMODEW* publicDevmode,
                                   PVOID privatePart, DWORD old, DWORD* result);
    // The stored capability answers of the printer recomputed (a handler made for this printer
    // handle, which the caller keeps open for the call).
    void RefreshCapabilityCache(HANDLE printer);
    void SubstituteFonts(HANDLE printer);
    // "LogEnablerFileName": the log enabler's base name of the printer's driver, when it can be
    // derived.
    void StoreLogEnablerFileName(HANDLE printer);
    HRESULT FillCollateAttribute(LPBYTE attributeInfo);
    template <typename Make> HRESULT PropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam, Make make);
    HRESULT DocumentSheets(PROPSHEETUI_INFO* info, LPARAM lParam);
    // The sheet's DEVMODE dumps of the trace mask (bit 0x4000000), with `marker` first.
    void TraceSheetDevmode(const char* marker);

    LONG volatile m_references = 1;
    // The core's helpers, released after every member that may hold them.
    CComPtr<IPrintCoreHelperPS> m_coreHelperPS;
    CComPtr<IPrintCoreHelperUni> m_coreHelperUni;
    CComPtr<IPrintCoreUI2> m_coreUI;
    CDeviceModelMgr m_manager;
    std::unique_ptr<CDevmodeHandler> m_devmodeHandler;
    CDeviceDescription_PlugIn* m_description = nullptr; // the process's, not owned
    CDataMgr m_dataManager;
    bool m_postScriptCore = false;
    // The stored default the settings model was bound to at the printer's initialisation.
    std::vector<BYTE> m_initialPart;
    // Made on first need, deleted before the data manager and the settings model.
    std::unique_ptr<CResourceHandler> m_resources;
    std::unique_ptr<CCstHandler> m_constraints;
    std::unique_ptr<CLayoutHandler> m_layout;
    std::unique_ptr<CDevCaps_Handler> m_caps;
    HANDLE m_capsPrinter = nullptr; // the printer handle m_caps was made for
    std::unique_ptr<CPropSheet> m_sheet;
};

} // namespace Zqpf
