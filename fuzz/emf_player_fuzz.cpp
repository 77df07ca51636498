// The host's metafile walker and player over arbitrary bytes, as users hand it their files: they
// must never read past them or loop, and an accepted file's records must account for all of it.
// The player draws on a printer DC of a printer installed in a machine root of the run's own,
// whose print core takes every drawing and keeps none of it, so that the DC's handling of what
// the records ask (mapping, objects, clips, paths, text, bitmaps) is exercised at speed. The DC
// is used again for every input: the player must leave it as it found it.

#include "host/emf_drawing.h"
#include "host/emf_player.h"
#include "fuzz/fuzz_support.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi_paths.h"
#include "platform/gdi/print_core.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/printer_setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>

namespace {

// A core that takes everything a printer DC hands it.
class CQuietCore : public IPlvPrintCore
{
public:
    bool CreateDc(HDC, const CPlvPrinterDcInfo&, GDIINFO* gdi) override
    {
        gdi->ulHorzRes = 4800;
        gdi->ulVertRes = 6600;
        gdi->ulLogPixelsX = gdi->ulLogPixelsY = 600;
        return true;
    }
    bool ResetDc(HDC, const DEVMODEW*, GDIINFO*) override { return true; }
    bool StartDoc(HDC, const CPlvDocument&) override { return true; }
    bool StartPage(HDC) override { return true; }
    bool EndPage(HDC) override { return true; }
    bool EndDoc(HDC, bool) override { return true; }
    int Escape(HDC, int, int, const void*, int, void*) override { return 0; }
    bool Draw(HDC, const CPlvDrawing&) override { return true; }
    void DeleteDc(HDC) override {}
};

CQuietCore g_core;
HDC g_dc = nullptr;
std::string g_root;

void RemoveRoot()
{
    std::error_code ignored;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

// A printer of a driver whose files are placeholders: the core stands for the driver.
HDC MakePrinterDc()
{
    char folder[] = "/tmp/emf_player_fuzz.XXXXXX";
    if (!mkdtemp(folder)) return nullptr;
    g_root = folder;
    std::atexit(RemoveRoot);
    setenv("PLV_ROOT", folder, 1);
    const std::string source = g_root + "/src";
    if (!PlvCreateHostFolders(source)) return nullptr;
    for (const char* file : {"render.dll", "fuzz.gpd", "ui.dll"}) std::ofstream(source + "/" + file) << file;
    PlvPrinterSetup setup;
    setup.sourceFolder = source;
    setup.driverName = u"Fuzz Driver";
    setup.driverFile = u"render.dll";
    setup.dataFile = u"fuzz.gpd";
    setup.configFile = u"ui.dll";
    setup.port = PlvPortSetup{u"FILE:"};
    setup.printerName = u"Fuzz Printer";
    if (PlvInstallPrinter(setup) != ERROR_SUCCESS || !PlvSetPrintCore(u"Fuzz Driver", &g_core)) return nullptr;
    return CreateDCW(u"WINSPOOL", u"Fuzz Printer", nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dc = MakePrinterDc();
    plvfuzz::Check(g_dc != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plvhost::CEmfSummary summary;
    std::string error;
    const bool accepted = plvhost::WalkEmf(std::span<const BYTE>(data, size), &summary, &error);
    plvfuzz::Check(accepted == error.empty());
    if (accepted) plvfuzz::Check(summary.records >= 2 && summary.drawingRecords + 2 == summary.records &&
                                 static_cast<size_t>(summary.records) * 8 <= size);
    if (accepted) {
        std::set<DWORD> named;
        plvhost::CEmfPlayback playback;
        std::string playError;
        const int depth = SaveDC(g_dc);
        const bool played = plvhost::PlayEmf(std::span<const BYTE>(data, size), g_dc, 600, POINTL{100, 100}, &named,
                                             &playback, &playError);
        plvfuzz::Check(played == playError.empty() && playback.failed <= playback.played);
        // The page left the DC's state as it was: the next save is at the same depth.
        plvfuzz::Check(SaveDC(g_dc) == depth + 1);
        RestoreDC(g_dc, depth);
    }
    return 0;
}
