/*
 * Implements the plug-in's COM object for the printer driver's user interface: it answers DEVMODE
 * requests, device capabilities, property sheets, and printer and document events. Calls that need
 * settings bind one model first: BindDescription finds the printer's description, SetContext names
 * the printer, and BindModel joins both with the private DEVMODE part; transfers, handlers or a
 * sheet follow. Description, model, handlers and sheet are members, so a later call on the same
 * object meets what an earlier one bound. PublishDriverInterface decides whether the core is
 * PostScript or Unidrv, and later calls branch on that choice. DEVMODE requests are serialised
 * over the whole process, and the first of them also settles whether calls are traced.
 */
#include "ui/entry/IOemUI.h"

#include "framework/constraints/constraint_engine.h"

#include "ui/docevent/entry/document_event.h"
#include "ui/entry/ui_module.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/description/resource_dlls.h"
#include "framework/foundation/CCriticalSection2.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/devcap_handled.h"
#include "framework/foundation/log_enabler.h"
#include "framework/foundation/printer_data.h"
#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/devcaps/CDevCaps_HandlerForDevice.h"
#include "framework/model/manager/CDriverCustomizeInfo.h"
#include "framework/model/fonts/CFontSubstitute.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/devmode/log_dumps.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "framework/settings/user_registry.h"

#include "platform/com_guard.h"
#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>

namespace Zqpf {

namespace {

// The lock of every DEVMODE request in the process.
CCriticalSection2 g_devModeLock;

// The transfer that loads the stored settings outside a sheet.
constexpr INT kTransferPrinterProperties = 0;
// The transfers of a printer's initialisation and of its upgrade, of the print-time pop-ups, and
// the kind a manager reports before its first transfer.
constexpr INT kTransferInitialize = 7;
constexpr INT kTransferUpgrade = 8;
// QueryJobAttributes loads the settings with this kind at print time.
constexpr INT kTransferPopups = 4;
constexpr INT kNoTransferYet = 10;

// The capabilities whose stored answers a refresh recomputes, in its order: DC_PAPERS, DC_BINS,
// DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE, DC_ENUMRESOLUTIONS, DC_COLORDEVICE.
constexpr WORD kRefreshedCapabilities[] = {2, 6, 5, 22, 7, 30, 13, 32};

// The Japanese faces that a JIS2004 PostScript printer never substitutes, the vertical-writing
// forms ("@" first) among them.
constexpr const char16_t* kJis2004Faces[] = {u"\uFF2D\uFF33 \u660E\u671D",
                                             u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
                                             u"@\uFF2D\uFF33 \u660E\u671D",
                                             u"@\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
                                             u"MS Mincho",
                                             u"MS Gothic",
                                             u"@MS Mincho",
                                             u"@MS Gothic"};

// The trace switch: the log's interface-time bit, read once per process at the first DEVMODE
// request, after the object's DEVMODE handler was made (the first handler of the process sets
// the log up from the printer's enabler and configuration file). The log is touched only when
// one of its switches exists: its process-wide settings live in this module and would be lost
// each time the module is unloaded.
std::mutex g_traceLock;
// Read and written under g_traceLock, while the two flags after it are atomic because the trace
// functions read them without the lock.
bool g_traceKnown = false;
std::atomic<bool> g_logSwitched{false};
std::atomic<bool> g_trace{false};

// Sets g_logSwitched when a log is configured at all, and g_trace when its mask also holds the
// interface-time bit. So g_trace implies g_logSwitched, but not the other way round.
void ReadTraceSwitch()
{
    std::lock_guard<std::mutex> guard(g_traceLock);
    if (g_traceKnown) return;
    // Set before the configuration test, so a process without a configured log asks once and not
    // at each request.
    g_traceKnown = true;
    if (!IsTraceLogConfigured()) return;
    g_logSwitched = true;
    g_trace = (CLog::GetTraceMask() & CLog::kTraceInterfaceTimes) != 0;
}

const char* DevModeName(DWORD mode)
{
    switch (mode) {
    case OEMDM_SIZE:
        return "Mode = OEMDM_SIZE";
    case OEMDM_DEFAULT:
        return "Mode = OEMDM_DEFAULT";
    case OEMDM_CONVERT:
        return "Mode = OEMDM_CONVERT";
    case OEMDM_MERGE:
        return "Mode = OEMDM_MERGE";
    default:
        return "Mode = UNKNOWN, default branch.";
    }
}

// The names stand in the order of the DC_ numbers, which start at 1, so the index is the number
// less one: 2 gives kNames[1], "DC_PAPERS", and 30 gives kNames[29], "DC_STAPLE". 0 and numbers
// above 35 give "UNKNOWN".
std::string CapabilityName(WORD capability)
{
    static constexpr const char* kNames[] = {"DC_FIELDS",
                                             "DC_PAPERS",
                                             "DC_PAPERSIZE",
                                             "DC_MINEXTENT",
                                             "DC_MAXEXTENT",
                                             "DC_BINS",
                                             "DC_DUPLEX",
                                             "DC_SIZE",
                                             "DC_EXTRA",
                                             "DC_VERSION",
                                             "DC_DRIVER",
                                             "DC_BINNAMES",
                                             "DC_ENUMRESOLUTIONS",
                                             "DC_FILEDEPENDENCIES",
                                             "DC_TRUETYPE",
                                             "DC_PAPERNAMES",
                                             "DC_ORIENTATION",
                                             "DC_COPIES",
                                             "DC_BINADJUST",
                                             "DC_EMF_COMPLIANT",
                                             "DC_DATATYPE_PRODUCED",
                                             "DC_COLLATE",
                                             "DC_MANUFACTURER",
                                             "DC_MODEL",
                                             "DC_PERSONALITY",
                                             "DC_PRINTRATE",
                                             "DC_PRINTRATEUNIT",
                                             "DC_PRINTERMEM",
                                             "DC_MEDIAREADY",
                                             "DC_STAPLE",
                                             "DC_PRINTRATEPPM",
                                             "DC_COLORDEVICE",
                                             "DC_NUP",
                                             "DC_MEDIATYPENAMES",
                                             "DC_MEDIATYPES"};
    // A dropped or doubled entry would shift the names after it; the fixed count stops the build
    // in that case.
    static_assert(std::size(kNames) == 35);
    return std::string("Capability = ") +
           (capability >= 1 && capability <= std::size(kNames) ? kNames[capability - 1] : "UNKNOWN");
}

// The entry lines of a traced method: its name and what it was asked.
void TraceEntry(const char* name, const std::string& detail)
{
    if (!g_trace) return;
    CLog log(CLog::kInterfaceTraceFile, FALSE);
    log << name << '\n';
    if (!detail.empty()) log << detail << '\n';
    log << std::flush;
}

// The exit lines: the result and the time since the entry.
void TraceExit(const char* name, const std::string& result)
{
    if (!g_trace) return;
    CLog log(CLog::kInterfaceTraceFile, TRUE);
    // The elapsed time is scaled from seconds to microseconds: 0.002 is written as 2000.
    log << result << '\n'
        << name << " -> Calling Time is " << CLog::GetElapsedTime() * 1e6f << " microseconds.\n"
        << std::flush;
}

// A dump marker of the trace mask's DEVMODE bits, written whether or not the switch is on.
void TraceMarker(DWORD bit, const char* marker)
{
    // The flag is tested first, so that without a configured log the mask, and with it the log's
    // own state, is not touched.
    if (!g_logSwitched || (CLog::GetTraceMask() & bit) == 0) return;
    CLog log;
    log << marker << '\n' << "for AR191888 : Can't output Logs." << '\n' << std::flush;
}

// Tells whether a DEVMODE reaches as far as the byte offset end by its own dmSize, since a shorter
// structure does not hold the later fields. For dmPaperSize, two bytes at offset 78, end is 80: a
// dmSize of 80 passes and 78 does not. Null fails.
bool PublicFieldFits(const DEVMODEW* devmode, size_t end)
{
    return devmode && devmode->dmSize >= end;
}

} // namespace

IOemUI::IOemUI()
{
    // Paired with UiObjectDestroyed in the destructor, so the module hears of both ends of the
    // object's life.
    UiObjectCreated();
    // The plug-in holds its own copy of the framework: its settings models reach the constraint
    // engine (macros, handlers, hidden options) only once this copy lends it to them.
    InstallConstraintEngine();
}

IOemUI::~IOemUI()
{
    UiObjectDestroyed();
}

// All three interface ids get the same pointer, which keeps the COM rule that an object has one
// IUnknown identity. An unknown id sets the output to null, as COM asks.
HRESULT IOemUI::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPrintOemUI || iid == IID_IPrintOemUI2) {
        *object = static_cast<IPrintOemUI2*>(this);
        // The reference belongs to the caller, who gives it back with Release.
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
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return ULONG(left);
}

// A caller may ask for the size first: a null or short buffer gives E_FAIL with
// ERROR_INSUFFICIENT_BUFFER and 4 in needed. A mode outside the four listed is refused before
// needed is written.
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
    // Publisher information is a known mode without an answer, so it passes the first check and is
    // refused here, with the size set back to 0.
    default: // OEMGI_GETPUBLISHERINFO
        *needed = 0;
        SetLastError(ERROR_NOT_SUPPORTED);
        return E_FAIL;
    }
    std::memcpy(buffer, &answer, sizeof(answer));
    return S_OK;
}

// Takes from the core the interfaces the plug-in uses: one core helper, PostScript asked for
// before Unidrv, and the core UI interface. S_OK means that something was taken from this object,
// E_FAIL that nothing was. An object offering both helpers therefore counts as PostScript.
HRESULT IOemUI::PublishDriverInterface(IUnknown* core)
{
    if (!core) return E_FAIL;
    if (!m_coreHelperPS && !m_coreHelperUni) {
        if (SUCCEEDED(core->QueryInterface(IID_IPrintCoreHelperPS, m_coreHelperPS.ReceiveVoid())) &&
            m_coreHelperPS) {
            // The kind goes to the settings framework, the manager and this object together;
            // m_postScriptCore later decides on fonts, capabilities, job attributes and document
            // events.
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
    // Reached when a helper is already held or when this object offers none, so the core UI
    // interface can come before or after the helper.
    if (!m_coreUI && SUCCEEDED(core->QueryInterface(IID_IPrintCoreUI2, m_coreUI.ReceiveVoid())) && m_coreUI)
        return S_OK;
    return E_FAIL;
}

// The first description found stays with the object, and a later call with another handle does not
// replace it. A lookup that gave null is tried again at the next call.
void IOemUI::BindDescription(HANDLE printer)
{
    if (!m_description) m_description = CDXDSingleton::GetInstance()->Get(printer);
}

// Requires a description, so BindDescription has to come first. The parameter and the description
// are set before Initialize, which works from them. Callers compare the result with S_OK, so
// another success code also counts as not bound.
HRESULT IOemUI::BindModel(PVOID privatePart)
{
    if (!m_description) return E_FAIL;
    m_manager.SetPlugInParameter(privatePart);
    m_manager.SetPlugInDescription(m_description);
    return m_manager.Initialize(1, 0, 0);
}

// Clears all three flags under the lock, so the next DEVMODE request reads the switch again.
void IOemUI::ForgetTraceSwitchForTest()
{
    std::lock_guard<std::mutex> guard(g_traceLock);
    g_traceKnown = false;
    g_logSwitched = false;
    g_trace = false;
    ForgetTraceLogSetUpForTest();
}

HRESULT IOemUI::DevMode(DWORD mode, POEMDMPARAM param)
{
    // Held until the result has been traced, so DEVMODE requests of different plug-in objects in
    // the process run one after the other.
    CCriticalSection2Guard lock(g_devModeLock);
    if (param) {
        // The handler is made first: the first one of the process sets the trace log up.
        (void)PlvGuardHresult([&] {
            // A failure to make the handler is dropped at this point; DoDevMode tries again under
            // its own guard, and there the failure becomes the result.
            if (!m_devmodeHandler)
                m_devmodeHandler =
                    std::make_unique<CDevmodeHandler>(param->hPrinter, CDevmodeHandler::kHostUiPlugIn);
            return S_OK;
        });
        ReadTraceSwitch();
    }
    TraceEntry("IOemUI::DevMode", DevModeName(mode));
    if (mode == OEMDM_CONVERT) TraceMarker(CLog::kTraceConvertStart, "<IOemUI::DevMode OEMDM_CONVERT> in");
    const HRESULT hr = PlvGuardHresult([&] { return DoDevMode(mode, param); });
    if (mode == OEMDM_MERGE) TraceMarker(CLog::kTraceMergeEnd, "<IOemUI::DevMode OEMDM_MERGE> out");
    // The trace knows two outcomes, so an E_FAIL is also logged as S_FALSE. The caller gets the
    // real value.
    TraceExit("IOemUI::DevMode",
              hr == S_OK ? "IOemUI::DevMode RetValue = S_OK" : "IOemUI::DevMode RetValue = S_FALSE");
    return hr;
}

HRESULT IOemUI::DoDevMode(DWORD mode, OEMDMPARAM* param)
{
    if (!param) return E_INVALIDARG;
    // Needed when the attempt in DevMode left no handler; otherwise that one is used.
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
        // Loads the stored settings into the model, from which the default is then built; the
        // order of these two calls matters.
        m_manager.TransferSettings(param->hPrinter, kTransferPrinterProperties, false, false);
        return handler.BuildDefaultDevmode(param, &m_manager);
    }
    case OEMDM_CONVERT:
        return handler.ConvertDevmode(param);
    case OEMDM_MERGE: {
        const HRESULT hr = handler.MergeDevmode(param);
        // The output is adjusted after a successful merge only, and the call's answer remains that
        // of the merge.
        if (hr == S_OK) handler.ModifyDevmode(param->pPublicDMOut, param->pOEMDMOut, CoreHelper());
        const DEVMODEW* out = param->pPublicDMOut;
        // dmPaperSize is read only when the output DEVMODE is long enough to hold it. The model
        // receives the value together with its DM_PAPERSIZE bit, so it can tell a size that was
        // set from one that was not.
        if (PublicFieldFits(out, offsetof(DEVMODEW, dmPaperSize) + sizeof(SHORT)))
            m_manager.SetValuePair(WORD(out->dmPaperSize), out->dmFields & DM_PAPERSIZE);
        return hr;
    }
    default:
        return S_OK;
    }
}

// Sets a printer up at installation: the stored default DEVMODE, the printer's settings, font
// substitutes, customised defaults, the resource library name and the capability cache. The steps
// build on each other, and those after the bind need the model.
HRESULT IOemUI::Initialize(HANDLE printer)
{
    // A handler of this printer handle only: the object's own handler keeps the handle of the
    // DEVMODE requests, which outlives this call.
    CDevmodeHandler handler(printer, CDevmodeHandler::kHostUiPlugIn);
    (void)handler.EnsureStoredDefault();
    StoreLogEnablerFileName(printer);
    const BYTE* part = handler.ReadStoredDefault();
    if (part) {
        // The private part begins with its own length in bytes, which says how much to copy;
        // memcpy reads it without assuming alignment.
        DWORD size = 0;
        std::memcpy(&size, part, sizeof(size));
        // The bytes come from a handler that ends with this call, while the manager lives on, so
        // the part is copied into a member.
        m_initialPart.assign(part, part + size);
    } else {
        m_initialPart.clear();
    }
    BindDescription(printer);
    m_manager.SetContext(printer);
    // A model that cannot be bound ends the work here, yet the caller is told S_OK. With no stored
    // default the model is bound to a null private part.
    if (BindModel(m_initialPart.empty() ? nullptr : m_initialPart.data()) != S_OK) return S_OK;
    // Every store but the DEVMODE's and the temporary one takes the description's defaults and
    // writes them to the printer's data.
    m_manager.TransferSettings(printer, kTransferInitialize, false, false);
    (void)m_manager.TransferSettings(printer, kTransferInitialize);
    // Comes before the fonts, because they work through the data manager, which gets its model and
    // handlers here.
    CreateHandlers();
    SubstituteFonts(printer);
    CDriverCustomizeInfo customize(&m_manager, printer);
    (void)customize.Store();
    // The customised defaults concern a PostScript core, and they are applied only if the printer
    // really is customised.
    if (m_postScriptCore && customize.IsCustomized()) (void)handler.ApplyCustomizedPSDefaults(&m_manager);
    std::u16string libraries;
    // The description may name several libraries, and the last one is stored: "a.dll, b.dll" is
    // cut after the comma to " b.dll" and then stripped to "b.dll". Without a comma the whole text
    // is taken.
    if (GetDefaultResourceDLLFromDescription(m_manager.GetPlugInDescription(), "String", libraries)) {
        const size_t comma = libraries.rfind(u',');
        std::u16string last = comma == std::u16string::npos ? libraries : libraries.substr(comma + 1);
        while (!last.empty() && last.front() == u' ') last.erase(0, 1);
        (void)SetPrinterDataString(printer, u"", u"ResourseStringdll", last);
    }
    // Done last, so that the cached answers are computed from the settings written above.
    RefreshCapabilityCache(printer);
    return S_OK;
}

void IOemUI::StoreLogEnablerFileName(HANDLE printer)
{
    const std::u16string name = DeriveLogEnablerName(GetDriverName(printer));
    // When no name can be derived from the driver's name, the stored value stays as it is.
    if (!name.empty()) (void)SetPrinterDataString(printer, u"", kLogEnablerNameValue, name);
}

// A Unidrv core gets its substitution table reset to the defaults. For a PostScript core the table
// is changed only when the JIS2004 option reads "On"; a missing option or another value leaves it
// alone.
void IOemUI::SubstituteFonts(HANDLE printer)
{
    const std::unique_ptr<CFontSubstitute> fonts = CFontSubstitute::Create(&m_dataManager, printer);
    if (!fonts) return;
    if (!m_postScriptCore) {
        fonts->ResetToDefaults();
        return;
    }
    std::string jis;
    if (m_manager.GetOptionString("pfsst_RQ6931_JIS2004", jis) != S_OK || jis != "On") return;
    std::u16string none;
    // The entry's display name is what marks a face as not substituted; if it cannot be found, an
    // empty name is used.
    if (!m_manager.GetFeatureDisplayNameW("DontSubstiture", none)) none.clear();
    for (const char16_t* face : kJis2004Faces) (void)fonts->SetSubstitute(face, none);
    // The eight faces are set first and then saved in one go.
    fonts->Save();
}

// Makes the layout, constraint and resource handlers once and lends them to the data manager,
// while this object keeps ownership. The callers bind the model first, which fails without a
// description, so m_description is set by the time this runs.
void IOemUI::CreateHandlers()
{
    if (!m_layout) {
        m_layout = std::make_unique<CLayoutHandler>();
        (void)m_layout->Initialize(m_description, &m_manager);
    }
    if (!m_constraints && m_description)
        m_constraints = CCstHandler::CreateInstance(m_description, &m_manager);
    if (!m_resources && m_description)
        m_resources = std::make_unique<CResourceHandler>(m_description->GetDescriptionFolder());
    // Handed over again at each call, so the data manager also learns of a handler that was made
    // only now.
    m_dataManager.SetDeviceModelMgr(&m_manager);
    m_dataManager.SetLayoutHandler(m_layout.get());
    m_dataManager.SetCstHandler(m_constraints.get());
    m_dataManager.SetResourceHandler(m_resources.get());
}

void IOemUI::RefreshCapabilityCache(HANDLE printer)
{
    // A handler of its own: the printer handle of this call closes when the call ends, so the
    // one that answers DeviceCapabilities must not keep it.
    CDevCaps_HandlerForDevice handler(&m_manager, m_postScriptCore, printer);
    // The handler answers from the model, so the printer's stored settings have to be loaded
    // before the refresh.
    m_manager.TransferSettings(printer, kTransferPrinterProperties, false, false);
    handler.Refresh(kRefreshedCapabilities, DWORD(std::size(kRefreshedCapabilities)),
                    CDevCaps::kPrinterTarget, false);
}

// Handles installation and deletion of a printer and answers E_NOTIMPL to other events. A printer
// that cannot be opened still gives S_OK, so the event itself does not fail.
HRESULT IOemUI::PrinterEvent(PWSTR printerName, INT event, DWORD, LPARAM)
{
    if (event == PRINTER_EVENT_DELETE || event == PRINTER_EVENT_DELETE_CONNECTION) {
        return PlvGuardHresult([&] {
            HANDLE printer = nullptr;
            // Opened with default access here, unlike at installation, where printer data is
            // written.
            if (printerName && OpenPrinterW(printerName, &printer, nullptr)) {
                (void)ClearDontShowAgain(printer);
                ClosePrinter(printer);
            }
            return S_OK;
        });
    }
    if (event != PRINTER_EVENT_INITIALIZE) return E_NOTIMPL;
    return PlvGuardHresult([&] {
        // Initialize writes printer data, which takes more than the default access right.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!printerName || !OpenPrinterW(printerName, &printer, &all)) return S_OK;
        HRESULT hr = S_OK;
        try {
            std::u16string id;
            // Stores where the user's entries for this printer lie: the driver's registry path, a
            // backslash and the printer's identifier. Without an identifier nothing is written,
            // and the initialisation still goes on.
            if (GetPrinterID(printer, &id))
                (void)SetPrinterDataString(printer, u"", u"UserEntrySubPath",
                                           GetDriverRegistryPath(printer) + u"\\" + id);
            hr = Initialize(printer);
        } catch (...) {
            // The handle has no owner that would close it, so the exception path closes it too
            // before the guard receives the exception.
            ClosePrinter(printer);
            throw;
        }
        ClosePrinter(printer);
        return hr;
    });
}

HRESULT IOemUI::CommonUIProp(DWORD mode, OEMCUIPPARAM* param)
{
    if (mode != OEMCUIP_DOCPROP && mode != OEMCUIP_PRNPROP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    // The core calls first with a null item array to learn how many option items the plug-in adds;
    // the answer is none. When an array is given, nothing is changed.
    if (param && !param->pOEMOptItems) param->cOEMOptItems = 0;
    return S_OK;
}

// Shared path of both kinds of sheet. The first request carries the parameter block in lParamInit,
// and make binds the model and sets m_sheet. Later requests find the sheet and go straight to the
// callback, so binding is not repeated between INIT and DESTROY.
template <typename Make> HRESULT IOemUI::PropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam, Make make)
{
    return PlvGuardHresult([&]() -> HRESULT {
        // The first call binds and makes the sheet; a bind that fails leaves none.
        if (!m_sheet && info) {
            if (const auto* block = reinterpret_cast<const OEMUIPSPARAM*>(info->lParamInit))
                (void)make(*block);
        }
        // The result of make is dropped and the sheet itself is the test: without one the plug-in
        // adds no pages and still answers S_OK.
        if (!m_sheet) return S_OK;
        // The callback widened its 32-bit result with its sign, so narrowing it gives the same
        // HRESULT back.
        return HRESULT(PropSheetUICallback(m_sheet.get(), info, lParam));
    });
}

// The property-sheet bit of the mask opens the dump, and the other bits choose its parts: public
// DEVMODE, dmFields, private part.
void IOemUI::TraceSheetDevmode(const char* marker)
{
    if (!g_logSwitched) return;
    const DWORD mask = CLog::GetTraceMask();
    if ((mask & CLog::kTracePropertySheets) == 0) return;
    CLog log;
    log << marker << '\n';
    // May be null, for instance at the "in" marker of a first call, which comes before
    // DocumentSheets hands the public DEVMODE over.
    const DEVMODEW* devmode = m_manager.GetPublicData();
    if (!devmode) {
        log << "lpDevmode = NULL" << '\n';
    } else {
        if (mask & CLog::kTracePublicDevmode) CLog::DumpPublicDevmode(log, devmode);
        if (mask & CLog::kTraceDmFields) CLog::DumpDmFields(log, devmode);
    }
    if (mask & CLog::kTracePrivateDevmode) DumpPrivateDevmode(log, &m_manager);
    log << std::flush;
}

HRESULT IOemUI::DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    TraceEntry("IOemUI::DocumentPropertySheets", "");
    TraceSheetDevmode("<IOemUI::DocumentPropertySheets> in");
    const HRESULT hr = DocumentSheets(info, lParam);
    // Together with the dump before the call this shows what the request changed in the DEVMODE.
    TraceSheetDevmode("<IOemUI::DocumentPropertySheets> out");
    TraceExit("IOemUI::DocumentPropertySheets", hr == S_OK ? "IOemUI::DocumentPropertySheets = S_OK"
                                                           : "IOemUI::DocumentPropertySheets = S_FALSE");
    return hr;
}

HRESULT IOemUI::DocumentSheets(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    return PropertySheets(info, lParam, [&](const OEMUIPSPARAM& block) -> HRESULT {
        BindDescription(block.hPrinter);
        // The document sheet edits the caller's DEVMODE, so the public part is handed over too;
        // the device sheet below does without it.
        m_manager.SetPublicData(block.pPublicDM);
        m_manager.SetContext(block.hPrinter);
        const HRESULT hr = BindModel(block.pOEMDM);
        if (hr != S_OK) return hr;
        CreateHandlers();
        // Made last: a return before this leaves m_sheet empty, and the next request tries the
        // whole bind again.
        m_sheet = std::make_unique<CDocumentPropSheet>(
            CSystemUIInfo(info->hComPropSheet, &block, info->pfnComPropSheet, CSystemUIInfo::kDocumentSheet),
            &m_dataManager, m_postScriptCore);
        return S_OK;
    });
}

HRESULT IOemUI::DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    return PropertySheets(info, lParam, [&](const OEMUIPSPARAM& block) -> HRESULT {
        BindDescription(block.hPrinter);
        // The core UI interface is lent only if the core published it, together with the object
        // handle that belongs to this request.
        if (m_coreUI) m_dataManager.SetCoreUI(m_coreUI.Get(), block.poemuiobj);
        m_manager.SetContext(block.hPrinter);
        const HRESULT hr = BindModel(block.pOEMDM);
        if (hr != S_OK) return hr;
        CreateHandlers();
        m_sheet = std::make_unique<CDevicePropSheet>(
            CSystemUIInfo(info->hComPropSheet, &block, info->pfnComPropSheet, CSystemUIInfo::kDeviceSheet),
            &m_dataManager, m_postScriptCore);
        return S_OK;
    });
}

// E_NOTIMPL leaves the matter to the core driver; the other methods below that return just this
// work the same way.
HRESULT IOemUI::DevQueryPrintEx(POEMUIOBJ, DEVQUERYPRINT_INFO*, DEVMODEW*, PVOID)
{
    return E_NOTIMPL;
}

// Answers the capabilities the plug-in handles and leaves the others to the core with E_NOTIMPL.
// The value goes to *result, while the HRESULT says whether the plug-in answered.
HRESULT IOemUI::DeviceCapabilities(POEMUIOBJ, HANDLE printer, PWSTR, WORD capability, PVOID output,
                                   DEVMODEW* publicDevmode, PVOID privatePart, DWORD old, DWORD* result)
{
    TraceEntry("IOemUI::DeviceCapabilities", CapabilityName(capability));
    HRESULT hr = E_NOTIMPL;
    if (IsDevCapHandled(capability, m_postScriptCore)) {
        hr = PlvGuardHresult([&] {
            return AnswerDeviceCapability(printer, capability, output, publicDevmode, privatePart, old,
                                          result);
        });
        // Every failure is folded into E_NOTIMPL, so the core supplies its own answer instead of
        // reporting an error.
        if (FAILED(hr)) hr = E_NOTIMPL;
    }
    char text[64];
    // The text takes at most 48 characters and the terminator, so 64 bytes suffice; E_NOTIMPL
    // appears as 0X80004001.
    std::snprintf(text, sizeof text, "IOemUI::DeviceCapabilities RetValue = 0X%X", unsigned(hr));
    TraceExit("IOemUI::DeviceCapabilities", text);
    return hr;
}

// Asks in two passes. The unbound pass runs before any binding and saves that work when it can
// answer; otherwise the model is bound, the stored settings are loaded and the same question is
// put again.
HRESULT IOemUI::AnswerDeviceCapability(HANDLE printer, WORD capability, PVOID output, DEVMODEW* publicDevmode,
                                       PVOID privatePart, DWORD old, DWORD* result)
{
    // One handler per printer handle: it keeps the handle it was made for.
    if (!m_caps || m_capsPrinter != printer) {
        m_caps = std::make_unique<CDevCaps_Handler>(&m_manager, m_postScriptCore, printer, 1);
        m_capsPrinter = printer;
    }
    CDevCaps* object = m_caps->GetDevCap(capability);
    if (!object) return E_NOTIMPL;
    // Taken before the passes and returned once one of them answers; the capability's value itself
    // travels through out.
    const HRESULT pre = HRESULT(object->GetReturnCode());
    DWORD answer = 0;
    DWORD* out = result ? result : &answer;
    // A list is written only as far as the count the caller sized its buffer by.
    const auto ask = [&](INT32 pass) {
        DWORD size = 0;
        if (output) {
            // With an output buffer the capability is first asked without one, just for its count,
            // and GetDataSize turns that count into the size limit for the real call. If the count
            // cannot be had, the pass has no answer.
            DWORD count = 0;
            if (!m_caps->Answer(pass, capability, nullptr, 0, old, &count)) return false;
            size = object->GetDataSize(capability, count);
        }
        return m_caps->Answer(pass, capability, output, size, old, out);
    };
    if (ask(CDevCaps::kUnboundPass)) return pre;
    // Without a printer handle the description and context from earlier calls stay in use; with no
    // description, BindModel then fails.
    if (printer) {
        BindDescription(printer);
        m_manager.SetContext(printer);
    }
    if (publicDevmode) m_manager.SetPublicData(publicDevmode);
    if (BindModel(privatePart) != S_OK) return E_NOTIMPL;
    m_manager.TransferSettings(printer, kTransferPrinterProperties, false, false);
    return ask(CDevCaps::kBoundPass) ? pre : E_NOTIMPL;
}

// Carries the settings over when the driver is upgraded. The caller gets E_NOTIMPL whatever
// happens inside, so the guard's result is dropped.
HRESULT IOemUI::UpgradePrinter(DWORD, PBYTE upgradeInfo)
{
    (void)PlvGuardHresult([&]() -> HRESULT {
        // A manager that has made no transfer yet has no settings to carry over.
        if (m_manager.GetTransferKind() == kNoTransferYet || !upgradeInfo) return E_NOTIMPL;
        const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(upgradeInfo);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!info->pPrinterName || !OpenPrinterW(info->pPrinterName, &printer, &all)) return E_NOTIMPL;
        try {
            // The same pair of calls as in Initialize, with the upgrade kind; the capability cache
            // is refreshed after both, so it reflects the new state.
            m_manager.TransferSettings(printer, kTransferUpgrade, false, false);
            (void)m_manager.TransferSettings(printer, kTransferUpgrade);
            (void)DeletePrinterDataValue(printer, u"", u"DeviceFontTable");
            RefreshCapabilityCache(printer);
        } catch (...) {
            ClosePrinter(printer);
            throw;
        }
        ClosePrinter(printer);
        return E_NOTIMPL;
    });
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

HRESULT IOemUI::QueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE attributeInfo)
{
    auto* attributes = reinterpret_cast<ATTRIBUTE_INFO_4*>(attributeInfo);
    // The ATTRIBUTE_INFO structures grow with the level and share their beginning, so the level 4
    // type can be used for all of them as long as the level is checked before a later field is
    // touched. The duplex flags exist from level 4.
    if (attributes && level >= 4) {
        attributes->dwDuplexFlags |= DONT_SEND_EXTRA_PAGES_FOR_DUPLEX;
        attributes->dwColorOptimization = 0;
    }
    if (!m_postScriptCore) {
        // dwColorOptimization exists from level 2, so levels 2 and 3 are covered here; level 4 was
        // dealt with above.
        if (attributes && level >= 2) attributes->dwColorOptimization = 0;
        return S_OK;
    }
    return PlvGuardHresult([&]() -> HRESULT {
        BindDescription(printer);
        m_manager.SetContext(printer);
        m_manager.SetPublicData(devmode);
        if (BindModel(nullptr) != S_OK) return E_FAIL;
        CreateHandlers();
        // The pop-up settings are loaded only while the manager's state flag is not set.
        if (!m_manager.GetStateFlag()) m_dataManager.TransferSettings(printer, kTransferPopups, true, false);
        return FillCollateAttribute(attributeInfo);
    });
}

// Tells the print system that the driver makes one copy per pass when collating is on and the
// printer has neither a hard disk nor a RAM disk to hold the job. If either disk option cannot be
// read, the copy count stays as it was.
HRESULT IOemUI::FillCollateAttribute(LPBYTE attributeInfo)
{
    std::string collate;
    // Without a "Collate" option the plug-in has nothing to say, and the caller gets E_NOTIMPL.
    if (m_dataManager.GetOptionString("Collate", collate) != S_OK) return E_NOTIMPL;
    if (collate != "Off") {
        std::string hardDisk, ramDisk;
        if (m_dataManager.GetOptionString("HardDisk", hardDisk) == S_OK &&
            m_dataManager.GetOptionString("RamDisk", ramDisk) == S_OK && hardDisk == "False" &&
            ramDisk == "False" && attributeInfo)
            reinterpret_cast<ATTRIBUTE_INFO_4*>(attributeInfo)->dwDrvNumberOfCopies = 1;
    }
    return S_OK;
}

HRESULT IOemUI::HideStandardUI(DWORD)
{
    return S_OK;
}

HRESULT IOemUI::DocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG outSize,
                              PVOID out, PINT result)
{
    // The event's real answer goes through result, so without that pointer the event is not
    // handled at all.
    if (!result) return S_OK;
    return PlvGuardHresult([&] {
        *result =
            HandleDocumentEvent(printer, dc, escape, inSize, in, outSize, out, CoreHelper(),
                                m_postScriptCore ? kDocumentEventPostScriptCore : kDocumentEventUnidrvCore);
        return S_OK;
    });
}

} // namespace Zqpf
