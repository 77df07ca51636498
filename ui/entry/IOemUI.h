#pragma once
// IOemUI: the UI plug-in object that the Unidrv and PostScript UI cores load.
//
// This object answers the calls of the core that reach the driver's settings storage: its
// identity (GetInfo), the core's helper interfaces (PublishDriverInterface), the four DEVMODE
// requests (DevMode, through its CDevmodeHandler) and the printer's initialisation
// (PrinterEvent). Every other method answers E_NOTIMPL, so that the core does its own work
// there. It holds one settings model (a CDeviceModelMgr) and the data-manager facade over it,
// bound on demand to the printer of a request and its description.
//
// A COM object made by the class factory with one reference; the last Release frees it. It
// counts itself among the module's live objects. DevMode runs wholly under one process-wide
// critical section (no two DEVMODE requests of any object in the process overlap); nothing
// else locks. No method throws: a description that cannot be read, or memory that runs out,
// ends the call as a failure (E_FAIL, E_OUTOFMEMORY).

#include "framework/model/CDataMgr.h"
#include "framework/model/CDeviceModelMgr.h"
#include "framework/model/CDevmodeHandler.h"

#include "platform/com_ptr.h"
#include "platform/printcore.h"
#include "platform/printoem.h"

#include <memory>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;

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
    HRESULT CommonUIProp(DWORD mode, OEMCUIPPARAM* param) override;
    HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) override;
    HRESULT DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) override;
    HRESULT DevQueryPrintEx(POEMUIOBJ object, DEVQUERYPRINT_INFO* info, DEVMODEW* publicDevmode,
                            PVOID privatePart) override;
    HRESULT DeviceCapabilities(POEMUIOBJ object, HANDLE printer, PWSTR deviceName, WORD capability,
                               PVOID output, DEVMODEW* publicDevmode, PVOID privatePart, DWORD old,
                               DWORD* result) override;
    HRESULT UpgradePrinter(DWORD level, PBYTE upgradeInfo) override;
    // PRINTER_EVENT_INITIALIZE: opens the printer with every right (S_OK, nothing done, when it
    // cannot be), makes sure its stored default is current (EnsureStoredDefault), binds the
    // settings model to the printer and that default, and under the PostScript core with a
    // customised driver applies the customised PostScript defaults. Other events: E_NOTIMPL.
    HRESULT PrinterEvent(PWSTR printerName, INT event, DWORD flags, LPARAM lParam) override;
    HRESULT DriverEvent(DWORD event, DWORD level, LPBYTE driverInfo, LPARAM lParam) override;
    HRESULT QueryColorProfile(HANDLE printer, POEMUIOBJ object, DEVMODEW* publicDevmode, PVOID privatePart,
                              ULONG queryMode, PVOID profileData, ULONG* profileSize,
                              FLONG* profileFlags) override;
    HRESULT FontInstallerDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT UpdateExternalFonts(HANDLE printer, HANDLE heap, PWSTR cartridges) override;
    HRESULT QueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE attributeInfo) override;
    HRESULT HideStandardUI(DWORD mode) override;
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
};

} // namespace Zqpf
