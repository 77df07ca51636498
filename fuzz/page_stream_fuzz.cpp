// Metafiles as users hand them to the print road, played on a printer DC of the sample printer
// whose drawing goes through the host's graphics engine into the real renderer, one job each:
// the page stream the renderer writes must be one a printer reads whole, whatever the records
// ask (every operator in its place, sessions, pages and downloads balanced, the values the
// printer checks within its range). The renderer's context is made once, and each input is a
// document of one page on it, as the pages of a long job are.

#include "fuzz/fuzz_support.h"
#include "host/emf_drawing.h"
#include "host/emf_player.h"
#include "host/testhelpers/engine_core.h"

#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/COemUni3.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "models/sample_model.h"

#include "platform/printer_dc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unistd.h>

namespace {

struct CRoad
{
    plvtest::CSampleDdm sample;
    std::unique_ptr<plvrendertest::CDeviceContext> dc;
    DRVENABLEDATA table{};
    DWORD hooks = 0;
};
CRoad* g_road = nullptr;
std::string g_root;

void RemoveRoot()
{
    std::error_code ignored;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The machine root is the run's own unless the runner gave one.
    if (!std::getenv("PLV_ROOT")) {
        char folder[] = "/tmp/page_stream_fuzz.XXXXXX";
        plvfuzz::Check(mkdtemp(folder) != nullptr);
        g_root = folder;
        std::atexit(RemoveRoot);
        setenv("PLV_ROOT", folder, 1);
    }
    g_road = new CRoad;
    plvfuzz::Check(static_cast<bool>(g_road->sample.Build()));
    g_road->dc = std::make_unique<plvrendertest::CDeviceContext>(&g_road->sample.Manager(), g_road->sample.Printer());
    plvfuzz::Check(g_road->dc->Context() != nullptr);
    // The hooks the plug-in gives the core for this context.
    Zqpf::COemUni3* plugin = new Zqpf::COemUni3;
    plvfuzz::Check(SUCCEEDED(plugin->EnableDriver(DDI_DRIVER_VERSION_NT5, sizeof g_road->table, &g_road->table)));
    DWORD needed = 0;
    DEVOBJ device{};
    device.dwSize = sizeof device;
    device.pdevOEM = g_road->dc->Plugin();
    plvfuzz::Check(SUCCEEDED(plugin->DriverDMS(&device, &g_road->hooks, sizeof g_road->hooks, &needed)));
    plugin->Release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const BYTE> emf(data, size);
    plvhost::CEmfSummary summary;
    std::string error;
    if (!plvhost::WalkEmf(emf, &summary, &error)) return 0;
    plvrendertest::CDeviceContext& dc = *g_road->dc;
    const HANDLE printer = g_road->sample.Printer();
    plvrendertest::CSpoolJob job(printer, "page_stream_fuzz.prn");
    plvfuzz::Check(OEMStartDoc(dc.Surface(), u"Fuzz", job.Id()) != FALSE);
    plvfuzz::Check(OEMStartPage(dc.Surface()) != FALSE);
    {
        plvhosttest::CEngineCore core(dc.Surface(), dc.Gdi(), g_road->table, g_road->hooks);
        plvfuzz::Check(PlvSetPrintCore(plvmodels::kSampleModelName, &core));
        const HDC printerDc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
        plvfuzz::Check(printerDc != nullptr);
        std::set<DWORD> named;
        plvhost::CEmfPlayback playback;
        std::string playError;
        (void)plvhost::PlayEmf(emf, printerDc, 600, dc.Gdi().ptlPhysOffset, &named, &playback, &playError);
        DeleteDC(printerDc);
        PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
    }
    const BOOL sent = OEMSendPage(dc.Surface());
    const BOOL ended = OEMEndDoc(dc.Surface(), 0);
    const std::vector<BYTE> bytes = job.Finish();
    // A job the renderer ends as written is one the printer reads whole.
    if (sent && ended) {
        const std::string fault = plvrendertest::StreamFault(plvrendertest::DecodeJob(bytes));
        if (!fault.empty()) {
            std::fprintf(stderr, "page stream: %s\n", fault.c_str());
            std::abort();
        }
    }
    std::error_code ignored;
    std::filesystem::remove(job.Path(), ignored);
    return 0;
}
