/*
 * Plays the print core for a UI plug-in inside the host process, for either the Unidrv or the
 * PostScript core. Start opens the core's helper, loads the plug-in, gives it the helper, makes
 * sure that the printer has a default DEVMODE, and registers document-event and capability entries
 * under the driver's name. The platform then calls those plain functions, which find the plug-in
 * object through one global pointer per core. Stop undoes this in an order that matters, and also
 * cleans up after a Start that failed halfway.
 */
#include "host/driver_in_process.h"

#include "host/error_text.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"

#include "models/sample_model.h"

#include "platform/compstui.h"
#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/printer_dc.h"
#include "platform/printoem.h"
#include "platform/spooler.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace plvhost {

namespace {

using namespace Zqpf;

// The plug-in objects that the entries of each core reach.
IPrintOemUI2* g_unidrvUi = nullptr;
// The entries are plain functions without a context argument, so the object has to be found
// through a global. Neither pointer holds a reference: the object belongs to m_ui, and Stop clears
// the pointer before releasing it.
IPrintOemUI2* g_postScriptUi = nullptr;

// The result starts as unsupported, which is the answer if the plug-in returns S_OK without
// setting it. A missing object or any other return code is answered as a failure.
int Deliver(IPrintOemUI2* ui, HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    INT result = DOCUMENTEVENT_UNSUPPORTED;
    if (!ui || ui->DocumentEvent(printer, dc, event, inSize, in, outSize, out, &result) != S_OK)
        return DOCUMENTEVENT_FAILURE;
    return result;
}

int UnidrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    return Deliver(g_unidrvUi, printer, dc, event, inSize, in, outSize, out);
}

int PostScriptDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    return Deliver(g_postScriptUi, printer, dc, event, inSize, in, outSize, out);
}

// The core's personality: one slot of 32 characters.
int Personality(const char16_t* name, WORD capability, LPWSTR output)
{
    // Any other capability is answered with -1, the usual sign for one that is not supported.
    if (capability != DC_PERSONALITY) return -1;
    // A null output only asks for the number of slots, which is 1. The slot is cleared first, so a
    // short name is ended by zeros: "PCLXL" fills 5 characters and leaves 27 zero.
    if (output) {
        std::memset(output, 0, 32 * sizeof(WCHAR));
        std::memcpy(output, name, std::char_traits<char16_t>::length(name) * sizeof(WCHAR));
    }
    return 1;
}

int UnidrvCapabilities(LPCWSTR, LPCWSTR, WORD capability, LPWSTR output)
{
    return Personality(u"PCLXL", capability, output);
}

int PostScriptCapabilities(LPCWSTR, LPCWSTR, WORD capability, LPWSTR output)
{
    return Personality(u"PostScript", capability, output);
}

// The printer's global default DEVMODE, built as the core builds one when the printer has none.
bool EnsureDefaultDevmode(const std::u16string& printerName, IPrintOemUI2* ui, plvcore::CCoreSettings& core,
                          std::u16string* driver)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Storing a default needs full access; the second attempt is enough for a printer that already
    // has one, as it is then only read.
    if (!OpenPrinterW(printerName.c_str(), &printer, &all) && !OpenPrinterW(printerName.c_str(), &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the printer cannot be opened: %s\n", ErrorText(GetLastError()).c_str());
        return false;
    }
    // Closes the handle on every return. It is declared before the printer-information objects, so
    // it is destroyed after them and they never outlive the handle they were given.
    struct CClose
    {
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{printer};
    CPrinterInfo printerInfo(printer, 2);
    // The driver's name is read before the early return below, because Start needs it even when
    // the default DEVMODE already exists.
    if (printerInfo.Update() && printerInfo.GetInfo2() && printerInfo.GetInfo2()->pDriverName)
        *driver = printerInfo.GetInfo2()->pDriverName;
    CPrinterInfo info(printer, 8);
    if (info.Update() && info.GetInfo8() && info.GetInfo8()->pDevMode) return true;

    OEMDMPARAM size{sizeof(OEMDMPARAM)};
    size.hPrinter = printer;
    // The plug-in is first asked for the size only. The buffer is built with a 16-bit size, so a
    // part above 65535 bytes is refused here and not cut short by the cast.
    if (ui->DevMode(OEMDM_SIZE, &size) != S_OK || size.cbBufSize > 0xFFFF) {
        std::fprintf(stderr, "plvhost: the UI plug-in does not size its DEVMODE part\n");
        return false;
    }
    const WORD coreSize = core.PartSize();
    // One block holds three parts in a row: the public DEVMODEW, the core's part, the plug-in's
    // part.
    std::vector<BYTE> devmode =
        plvcore::MakeDevmodeBuffer(printerName.c_str(), coreSize, static_cast<WORD>(size.cbBufSize));
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    (void)core.WriteDefaultPart(dm, static_cast<DWORD>(devmode.size()));
    OEMDMPARAM request{sizeof(OEMDMPARAM)};
    request.hPrinter = printer;
    // The plug-in reads the public part while it writes its own, so the core's defaults must have
    // been written before this request.
    request.pPublicDMIn = dm;
    // Skips the public and the core's part: with a core part of 500 bytes the plug-in's part
    // begins at sizeof(DEVMODEW) + 500.
    request.pOEMDMOut = devmode.data() + sizeof(DEVMODEW) + coreSize;
    request.cbBufSize = size.cbBufSize;
    if (ui->DevMode(OEMDM_DEFAULT, &request) != S_OK) {
        std::fprintf(stderr, "plvhost: the UI plug-in builds no default DEVMODE part\n");
        return false;
    }
    PRINTER_INFO_8W global{dm};
    if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&global), 0)) {
        std::fprintf(stderr, "plvhost: the printer has no default DEVMODE and it cannot be stored: %s\n",
                     ErrorText(GetLastError()).c_str());
        return false;
    }
    std::printf("The printer had no default DEVMODE: the core's default (%zu bytes) was stored\n", devmode.size());
    return true;
}

} // namespace

CDriverInProcess::~CDriverInProcess()
{
    Stop();
}

// May be called at any time, also twice or after a failed Start. The entries go first so that no
// new event arrives, then the object and the helper are released, and the plug-in's library goes
// last because the object's code lives in it.
void CDriverInProcess::Stop()
{
    if (m_started) {
        (void)PlvSetDocumentEventEntry(m_driver.c_str(), nullptr);
        (void)PlvSetDeviceCapabilitiesEntry(m_driver.c_str(), nullptr);
        IPrintOemUI2*& current = m_core == ECoreDriver::PostScript ? g_postScriptUi : g_unidrvUi;
        // Cleared only while it still points to this instance's object; another instance started
        // later on the same core keeps its own.
        if (current == m_ui.Get()) current = nullptr;
    }
    m_started = false;
    m_ui.Reset();
    if (m_helper) m_helper->Release();
    m_helper = nullptr;
    m_plugIn.reset();
}

// On failure the members keep what was already made; the next Start, Stop or the destructor
// releases it.
bool CDriverInProcess::Start(const std::u16string& printerName, ECoreDriver core)
{
    // Started again: what the earlier start held goes first.
    Stop();
    m_core = core;
    std::string error;
    plvcore::CCoreSettings* settings = nullptr;
    // The two helper classes are opened from different description files, and their settings are
    // fetched here through the concrete type. The settings belong to the helper and are valid only
    // as long as it is.
    if (core == ECoreDriver::PostScript) {
        plvcore::CPrintCoreHelperPS* helper =
            plvcore::CPrintCoreHelperPS::Open(InstalledDriverFile(u"AURC4530.PPD").host, &error);
        if (helper) settings = &helper->Settings();
        m_helper = helper;
    } else {
        plvcore::CPrintCoreHelperUni* helper =
            plvcore::CPrintCoreHelperUni::Open(InstalledDriverFile(u"AURC4530.GPD").host, &error);
        if (helper) settings = &helper->Settings();
        m_helper = helper;
    }
    if (!m_helper) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return false;
    }
    m_plugIn = std::make_unique<CUiPlugIn>();
    if (!m_plugIn->Load(nullptr)) return false;
    m_ui = m_plugIn->Create<IPrintOemUI2>(IID_IPrintOemUI2, "UI plug-in object");
    // The helper is published before the plug-in is asked for any DEVMODE part, so the object
    // already has the core's interface by then.
    if (!m_ui || m_ui->PublishDriverInterface(m_helper) != S_OK) {
        std::fprintf(stderr, "plvhost: the UI plug-in object does not take the core's helper\n");
        return false;
    }
    if (!EnsureDefaultDevmode(printerName, m_ui.Get(), *settings, &m_driver)) return false;
    // The entries are registered by driver name, so without one there is nothing to register them
    // under.
    if (m_driver.empty()) {
        std::fprintf(stderr, "plvhost: the printer names no driver\n");
        return false;
    }
    const bool postScript = core == ECoreDriver::PostScript;
    (postScript ? g_postScriptUi : g_unidrvUi) = m_ui.Get();
    // Set before the registration: if the second entry is refused, Stop still takes the first one
    // back and clears the global pointer.
    m_started = true;
    if (!PlvSetDocumentEventEntry(m_driver.c_str(), postScript ? &PostScriptDocumentEvent : &UnidrvDocumentEvent) ||
        !PlvSetDeviceCapabilitiesEntry(m_driver.c_str(), postScript ? &PostScriptCapabilities : &UnidrvCapabilities)) {
        std::fprintf(stderr, "plvhost: the platform takes no entries of the driver\n");
        return false;
    }
    return true;
}

// Installs the sample model a second time under its name with " PS" added. The name is written to
// the caller before the installation is tried, and the installer's result is returned unchanged.
DWORD InstallPostScriptSamplePrinter(std::u16string* printerName)
{
    *printerName = std::u16string(plvmodels::kSampleModelName) + u" PS";
    return plvmodels::InstallSampleModelAs(*printerName, plvmodels::StagedSampleModelFolder());
}

} // namespace plvhost
