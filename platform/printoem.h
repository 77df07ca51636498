#pragma once
// The interfaces by which the Unidrv and PostScript UI cores drive a UI plug-in and a
// PrintTicket provider, with the records and codes they pass.
//
// The core loads the plug-in's module, asks its class factory for an object and calls it on its
// own threads. Every method answers an HRESULT (E_NOTIMPL for a method the plug-in leaves to
// the core) and never throws. Structures the core owns (the DEVMODE request block, the
// DEVMODEs, the property-sheet records) are only borrowed for the call.

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/unknwn.h"

struct IXMLDOMDocument2;
struct OEMUIOBJ;         // the core's object of the current UI call, passed back to its helper
struct OEMCUIPPARAM;     // the common UI's option-item request
struct PROPSHEETUI_INFO; // the common UI's property-sheet request
struct DEVQUERYPRINT_INFO;
using POEMUIOBJ = OEMUIOBJ*;
using FLONG = ULONG;

// The head of every plug-in's private DEVMODE part, as the core reads it: the part's size in
// bytes (this head included), the plug-in's signature and its version.
struct OEM_DMEXTRAHEADER
{
    DWORD dwSize;
    DWORD dwSignature;
    DWORD dwVersion;
};
static_assert(sizeof(OEM_DMEXTRAHEADER) == 12);

// The DEVMODE request of IPrintOemUI::DevMode: the block's own size, the core's driver object,
// the printer, the plug-in's module, the public DEVMODE in and out, the plug-in's private part
// in and out, and the size of the private part's buffer (written by OEMDM_SIZE, read by the
// others).
struct OEMDMPARAM
{
    DWORD cbSize;
    PVOID pdriverobj;
    HANDLE hPrinter;
    HANDLE hModule;
    DEVMODEW* pPublicDMIn;
    DEVMODEW* pPublicDMOut;
    PVOID pOEMDMIn;
    PVOID pOEMDMOut;
    DWORD cbBufSize;
};
static_assert(offsetof(OEMDMPARAM, pdriverobj) == 8 && offsetof(OEMDMPARAM, hPrinter) == 16 &&
              offsetof(OEMDMPARAM, pPublicDMIn) == 32 && offsetof(OEMDMPARAM, pOEMDMOut) == 56 &&
              offsetof(OEMDMPARAM, cbBufSize) == 64 && sizeof(OEMDMPARAM) == 72);
using POEMDMPARAM = OEMDMPARAM*;

// Requests of IPrintOemUI::DevMode.
inline constexpr DWORD OEMDM_SIZE = 1;
inline constexpr DWORD OEMDM_DEFAULT = 2;
inline constexpr DWORD OEMDM_CONVERT = 3;
inline constexpr DWORD OEMDM_MERGE = 4;

// Requests of IPrintOemUI::GetInfo.
inline constexpr DWORD OEMGI_GETSIGNATURE = 1;
inline constexpr DWORD OEMGI_GETINTERFACEVERSION = 2;
inline constexpr DWORD OEMGI_GETVERSION = 3;
inline constexpr DWORD OEMGI_GETPUBLISHERINFO = 4;
inline constexpr DWORD OEMGI_GETREQUESTEDHELPERINTERFACES = 5;
// The helper interfaces a plug-in asks for (OEMGI_GETREQUESTEDHELPERINTERFACES).
inline constexpr DWORD OEMPUBLISH_DEFAULT = 0;
inline constexpr DWORD OEMPUBLISH_IPRINTCOREHELPER = 1;

// Printer events of IPrintOemUI::PrinterEvent.
inline constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr INT PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr INT PRINTER_EVENT_INITIALIZE = 3;
inline constexpr INT PRINTER_EVENT_DELETE = 4;

// The namespaces of the Print Schema that PrintTicket and PrintCapabilities documents use: its
// framework (the elements "PrintTicket", "Feature", "Option", ...) and its public keywords.
inline constexpr const WCHAR* kPrintSchemaFrameworkNamespace =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr const WCHAR* kPrintSchemaKeywordsNamespace =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

// Answers of the PrintTicket provider.
inline constexpr HRESULT E_VERSION_NOT_SUPPORTED = static_cast<HRESULT>(0x80040001u);
inline constexpr HRESULT S_NO_CONFLICT = 0x00040001;

// The UI plug-in's interface: the methods in the order the core's table has them.
struct IPrintOemUI : IUnknown
{
    virtual HRESULT GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) = 0;
    virtual HRESULT DevMode(DWORD mode, POEMDMPARAM param) = 0;
    virtual HRESULT PublishDriverInterface(IUnknown* core) = 0;
    virtual HRESULT CommonUIProp(DWORD mode, OEMCUIPPARAM* param) = 0;
    virtual HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) = 0;
    virtual HRESULT DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) = 0;
    virtual HRESULT DevQueryPrintEx(POEMUIOBJ object, DEVQUERYPRINT_INFO* info, DEVMODEW* publicDevmode,
                                    PVOID privatePart) = 0;
    virtual HRESULT DeviceCapabilities(POEMUIOBJ object, HANDLE printer, PWSTR deviceName, WORD capability,
                                       PVOID output, DEVMODEW* publicDevmode, PVOID privatePart, DWORD old,
                                       DWORD* result) = 0;
    virtual HRESULT UpgradePrinter(DWORD level, PBYTE upgradeInfo) = 0;
    virtual HRESULT PrinterEvent(PWSTR printerName, INT event, DWORD flags, LPARAM lParam) = 0;
    virtual HRESULT DriverEvent(DWORD event, DWORD level, LPBYTE driverInfo, LPARAM lParam) = 0;
    virtual HRESULT QueryColorProfile(HANDLE printer, POEMUIOBJ object, DEVMODEW* publicDevmode,
                                      PVOID privatePart, ULONG queryMode, PVOID profileData,
                                      ULONG* profileSize, FLONG* profileFlags) = 0;
    virtual HRESULT FontInstallerDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual HRESULT UpdateExternalFonts(HANDLE printer, HANDLE heap, PWSTR cartridges) = 0;

protected:
    ~IPrintOemUI() = default;
};

struct IPrintOemUI2 : IPrintOemUI
{
    virtual HRESULT QueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level,
                                       LPBYTE attributeInfo) = 0;
    virtual HRESULT HideStandardUI(DWORD mode) = 0;
    virtual HRESULT DocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG outSize,
                                  PVOID out, PINT result) = 0;

protected:
    ~IPrintOemUI2() = default;
};

// The PrintTicket provider's interface: the methods in the order the core's table has them.
// Tickets and capabilities are XML documents of the system's XML library (platform/msxml.h).
struct IPrintOemPrintTicketProvider : IUnknown
{
    virtual HRESULT GetSupportedVersions(HANDLE printer, INT* versions[], INT* count) = 0;
    virtual HRESULT BindPrinter(HANDLE printer, INT version, DWORD* options, INT* namespaceCount,
                                BSTR** namespaces) = 0;
    virtual HRESULT PublishPrintTicketHelperInterface(IUnknown* helper) = 0;
    virtual HRESULT QueryDeviceDefaultNamespace(BSTR* uri) = 0;
    virtual HRESULT ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize,
                                                DEVMODEW* devmode, ULONG privateSize, PVOID privatePart) = 0;
    virtual HRESULT ConvertDevModeToPrintTicket(ULONG devmodeSize, DEVMODEW* devmode, ULONG privateSize,
                                                PVOID privatePart, IXMLDOMDocument2* ticket) = 0;
    virtual HRESULT CompletePrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2* capabilities) = 0;
    virtual HRESULT ExpandIntentOptions(IXMLDOMDocument2* ticket) = 0;
    virtual HRESULT ValidatePrintTicket(IXMLDOMDocument2* ticket) = 0;

protected:
    ~IPrintOemPrintTicketProvider() = default;
};

inline constexpr IID IID_IPrintOemUI = {
    0xC6A7A9D0, 0x774C, 0x11D1, {0x94, 0x7F, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr IID IID_IPrintOemUI2 = {
    0x292515F9, 0xB54B, 0x489B, {0x92, 0x75, 0xBA, 0xB5, 0x68, 0x21, 0x39, 0x5E}};
inline constexpr IID IID_IPrintOemPrintTicketProvider = {
    0xBCF5E011, 0xF60A, 0x49FF, {0xAB, 0x2F, 0xE0, 0x6F, 0x4A, 0xBD, 0xF2, 0x81}};
