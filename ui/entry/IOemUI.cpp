#include "ui/entry/IOemUI.h"

#include "ui/entry/ui_module.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCriticalSection2.h"
#include "framework/model/CDriverCustomizeInfo.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace Zqpf {

namespace {

// The lock of every DEVMODE request in the process.
CCriticalSection2 g_devModeLock;

// The transfer that loads the stored settings outside a sheet.
constexpr INT kTransferPrinterProperties = 0;

// Runs one method's body: no exception crosses a COM method.
template <typename Body> HRESULT Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        // A description that cannot be read (the parser's invalid argument), or anything else.
        return E_FAIL;
    }
}

bool PublicFieldFits(const DEVMODEW* devmode, size_t end)
{
    return devmode && devmode->dmSize >= end;
}

} // namespace

IOemUI::IOemUI()
{
    UiObjectCreated();
}

IOemUI::~IOemUI()
{
    UiObjectDestroyed();
}

HRESULT IOemUI::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPrintOemUI || iid == IID_IPrintOemUI2) {
        *object = static_cast<IPrintOemUI2*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG IOemUI::AddRef()
{
    return ULONG(InterlockedIncrement(&m_references));
}

ULONG IOemUI::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT IOemUI::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed)
{
    if (!needed || (mode != OEMGI_GETSIGNATURE && mode != OEMGI_GETVERSION &&
                    mode != OEMGI_GETPUBLISHERINFO && mode != OEMGI_GETREQUESTEDHELPERINTERFACES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    *needed = sizeof(DWORD);
    if (!buffer || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    DWORD answer = 0;
    switch (mode) {
    case OEMGI_GETSIGNATURE:
        answer = kPrivatePartSignature;
        break;
    case OEMGI_GETVERSION:
        answer = CurrentPartVersion();
        break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
        answer = OEMPUBLISH_IPRINTCOREHELPER;
        break;
    default: // OEMGI_GETPUBLISHERINFO
        *needed = 0;
        SetLastError(ERROR_NOT_SUPPORTED);
        return E_FAIL;
    }
    std::memcpy(buffer, &answer, sizeof(answer));
    return S_OK;
}

HRESULT IOemUI::PublishDriverInterface(IUnknown* core)
{
    if (!core) return E_FAIL;
    if (!m_coreHelperPS && !m_coreHelperUni) {
        if (SUCCEEDED(core->QueryInterface(IID_IPrintCoreHelperPS, m_coreHelperPS.ReceiveVoid())) &&
            m_coreHelperPS) {
            SetCoreDriverKind(kCoreDriverPostScript);
            m_manager.SetCoreHelperPS(m_coreHelperPS.Get());
            m_postScriptCore = true;
            return S_OK;
        }
        if (SUCCEEDED(core->QueryInterface(IID_IPrintCoreHelperUni, m_coreHelperUni.ReceiveVoid())) &&
            m_coreHelperUni) {
            SetCoreDriverKind(kCoreDriverUnidrv);
            m_manager.SetCoreHelperUni(m_coreHelperUni.Get());
            m_postScriptCore = false;
            return S_OK;
        }
    }
    if (!m_coreUI && SUCCEEDED(core->QueryInterface(IID_IPrintCoreUI2, m_coreUI.ReceiveVoid())) && m_coreUI)
        return S_OK;
    return E_FAIL;
}

void IOemUI::BindDescription(HANDLE printer)
{
    if (!m_description) m_description = CDXDSingleton::GetInstance()->Get(printer);
}

HRESULT IOemUI::BindModel(PVOID privatePart)
{
    if (!m_description) return E_FAIL;
    m_manager.SetPlugInParameter(privatePart);
    m_manager.SetPlugInDescription(m_description);
    return m_manager.Initialize(1, 0, 0);
}

HRESULT IOemUI::DevMode(DWORD mode, POEMDMPARAM param)
{
    CCriticalSection2Guard lock(g_devModeLock);
    return Guarded([&] { return DoDevMode(mode, param); });
}

HRESULT IOemUI::DoDevMode(DWORD mode, OEMDMPARAM* param)
{
    if (!param) return E_INVALIDARG;
    if (!m_devmodeHandler)
        m_devmodeHandler = std::make_unique<CDevmodeHandler>(param->hPrinter, CDevmodeHandler::kHostUiPlugIn);
    CDevmodeHandler& handler = *m_devmodeHandler;
    switch (mode) {
    case OEMDM_SIZE:
        param->cbBufSize = handler.GetDevmodeSize(param);
        return S_OK;
    case OEMDM_DEFAULT: {
        if (SUCCEEDED(handler.GetDefaultDevmode(param, true))) return S_OK;
        // Neither cached nor stored: built from the description through the settings model,
        // which must be bound to the printer first (a default of an unbound model would be
        // stored without its features' values).
        BindDescription(param->hPrinter);
        m_manager.SetContext(param->hPrinter);
        if (BindModel(nullptr) != S_OK) return E_FAIL;
        m_manager.TransferSettings(param->hPrinter, kTransferPrinterProperties, false, false);
        return handler.BuildDefaultDevmode(param, &m_manager);
    }
    case OEMDM_CONVERT:
        return handler.ConvertDevmode(param);
    case OEMDM_MERGE: {
        const HRESULT hr = handler.MergeDevmode(param);
        if (hr == S_OK) handler.ModifyDevmode(param->pPublicDMOut, param->pOEMDMOut, CoreHelper());
        const DEVMODEW* out = param->pPublicDMOut;
        if (PublicFieldFits(out, offsetof(DEVMODEW, dmPaperSize) + sizeof(SHORT)))
            m_manager.SetValuePair(WORD(out->dmPaperSize), out->dmFields & DM_PAPERSIZE);
        return hr;
    }
    default:
        return S_OK;
    }
}

HRESULT IOemUI::Initialize(HANDLE printer)
{
    // A handler of this printer handle only: the object's own handler keeps the handle of the
    // DEVMODE requests, which outlives this call.
    CDevmodeHandler handler(printer, CDevmodeHandler::kHostUiPlugIn);
    (void)handler.EnsureStoredDefault();
    const BYTE* part = handler.ReadStoredDefault();
    if (part) {
        DWORD size = 0;
        std::memcpy(&size, part, sizeof(size));
        m_initialPart.assign(part, part + size);
    } else {
        m_initialPart.clear();
    }
    BindDescription(printer);
    m_manager.SetContext(printer);
    if (BindModel(m_initialPart.empty() ? nullptr : m_initialPart.data()) != S_OK) return S_OK;
    if (m_postScriptCore && CDriverCustomizeInfo(&m_manager, printer).IsCustomized())
        (void)handler.ApplyCustomizedPSDefaults(&m_manager);
    return S_OK;
}

HRESULT IOemUI::PrinterEvent(PWSTR printerName, INT event, DWORD, LPARAM)
{
    if (event != PRINTER_EVENT_INITIALIZE) return E_NOTIMPL;
    return Guarded([&] {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!printerName || !OpenPrinterW(printerName, &printer, &all)) return S_OK;
        HRESULT hr = S_OK;
        try {
            hr = Initialize(printer);
        } catch (...) {
            ClosePrinter(printer);
            throw;
        }
        ClosePrinter(printer);
        return hr;
    });
}

HRESULT IOemUI::CommonUIProp(DWORD, OEMCUIPPARAM*)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DocumentPropertySheets(PROPSHEETUI_INFO*, LPARAM)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DevicePropertySheets(PROPSHEETUI_INFO*, LPARAM)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DevQueryPrintEx(POEMUIOBJ, DEVQUERYPRINT_INFO*, DEVMODEW*, PVOID)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD, PVOID, DEVMODEW*, PVOID, DWORD, DWORD*)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::UpgradePrinter(DWORD, PBYTE)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DriverEvent(DWORD, DWORD, LPBYTE, LPARAM)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::QueryColorProfile(HANDLE, POEMUIOBJ, DEVMODEW*, PVOID, ULONG, PVOID, ULONG*, FLONG*)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::UpdateExternalFonts(HANDLE, HANDLE, PWSTR)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::QueryJobAttributes(HANDLE, DEVMODEW*, DWORD, LPBYTE)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::HideStandardUI(DWORD)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID, PINT)
{
    return E_NOTIMPL;
}

} // namespace Zqpf
